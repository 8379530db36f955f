#include "platform/qt/icons.h"

#include "cards/destination.h"
#include "platform/sim/sim_loop.h"
#include "platform/symbols.h"
#include "setup/setup_step.h"
#include "tests/support/temporary_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmapCache>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace tallowmere::testing {
namespace {

bool known(const std::string& name) {
  return std::find(Symbol::all.begin(), Symbol::all.end(), name) != Symbol::all.end();
}

// Pixels that are not transparent.
int painted(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int found = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      found += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
  return found;
}

// The names of symbols that the windows' scenes ask for by name.
std::set<std::string> namedInScenes() {
  std::set<std::string> names;
  const QRegularExpression asked(QStringLiteral("image://tallowmere/symbol/([A-Za-z0-9.]+)\""));
  const QDir scenes(QStringLiteral(":/tallowmere/qml"));
  const QStringList files = scenes.entryList({QStringLiteral("*.qml")});
  EXPECT_FALSE(files.isEmpty()) << "the scenes are not among the program's resources";
  for (const QString& file : files) {
    QFile scene(scenes.filePath(file));
    EXPECT_TRUE(scene.open(QIODevice::ReadOnly)) << file.toStdString();
    const QString text = QString::fromUtf8(scene.readAll());
    for (auto it = asked.globalMatch(text); it.hasNext();)
      names.insert(it.next().captured(1).toStdString());
  }
  return names;
}

// The desktop without any icon theme, as on a machine that has none installed.
class WithoutATheme : public ::testing::Test {
protected:
  WithoutATheme()
      : name_(QIcon::themeName()), fallback_(QIcon::fallbackThemeName()),
        paths_(QIcon::themeSearchPaths()) {
    QIcon::setThemeSearchPaths({QString::fromStdString(empty_.path())});
    QIcon::setThemeName(QStringLiteral("none"));
    QIcon::setFallbackThemeName(QStringLiteral("none"));
    QPixmapCache::clear();
  }
  ~WithoutATheme() override {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setFallbackThemeName(fallback_);
    QIcon::setThemeName(name_);
    QPixmapCache::clear();
  }

private:
  TemporaryFolder empty_;
  QString name_;
  QString fallback_;
  QStringList paths_;
};

TEST_F(WithoutATheme, EverySymbolHasAPictureOfItsOwn) {
  for (const char* name : Symbol::all) {
    SCOPED_TRACE(name);
    const QIcon icon = symbolIcon(name);
    ASSERT_FALSE(icon.isNull()) << name;
    EXPECT_GT(painted(icon.pixmap(24, 24)), 20) << name << " in the tray's way";
    for (const int pixels : {12, 17, 24}) {
      const QPixmap pixmap = iconPixmap(Image::symbol(name), pixels);
      ASSERT_FALSE(pixmap.isNull()) << name;
      EXPECT_EQ(pixmap.width(), pixels) << name;
      EXPECT_GT(painted(pixmap), pixels) << name << " at " << pixels << " pixels";
    }
  }
}

TEST_F(WithoutATheme, ATintedSymbolIsDrawnInItsTint) {
  const QImage image =
      iconPixmap(Image::symbol(Symbol::chevronRight, Color::white()), 24).toImage();
  int white = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      white += qAlpha(p) > 200 && qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240 ? 1 : 0;
    }
  EXPECT_GT(white, 20);
}

TEST(Symbols, EveryNameThatIsShownIsInTheTable) {
  std::set<std::string> used = namedInScenes();
  for (const SetupStep step : SetupStep::allCases())
    used.insert(std::string(step.symbol()));
  SimLoop loop;
  const auto card = std::make_shared<Destination>(std::weak_ptr<CardOwner>(), loop);
  used.insert(card->nextArrow().name());
  EXPECT_GE(used.size(), 8u);
  for (const std::string& name : used) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(known(name)) << name;
    EXPECT_FALSE(symbolIcon(name).isNull()) << name;
  }
}

TEST(Symbols, AnUnknownSymbolHasNoPicture) {
  EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
  EXPECT_TRUE(iconPixmap(Image::symbol("no.such.symbol"), 16).isNull());
}

} // namespace
} // namespace tallowmere::testing
