#include "platform/qt/icons.h"

#include "platform/qt/qt_canvas.h"
#include "platform/symbols.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

// Outside any namespace, as Qt's resource initialiser must be.
static void loadOwnPictures() {
  Q_INIT_RESOURCE(tallowmere_icons);
}

namespace tallowmere {
namespace {

// Each symbol by the icon theme's names for it, in the order tried, and the program's own
// picture in its icons.
struct Picture {
  const char* symbol;
  const char* theme[2];
  const char* own;
};

constexpr Picture pictures[] = {
    {Symbol::program, {"tallowmere", nullptr}, "tallowmere"},
    {Symbol::folder, {"folder", nullptr}, "folder"},
    {Symbol::folderQuestion, {"dialog-question", nullptr}, "folder-question"},
    {Symbol::folderPlus, {"folder-new", nullptr}, "folder-plus"},
    {Symbol::pauseCircle, {"media-playback-pause", nullptr}, "pause-circle"},
    {Symbol::chevronRight, {"go-next-symbolic", "go-next"}, "chevron-right"},
    {Symbol::accessibility,
     {"preferences-desktop-accessibility", "preferences-desktop-accessibility-symbolic"},
     "accessibility"},
    {Symbol::desktopComputer, {"user-desktop", "user-desktop-symbolic"}, "desktop-computer"},
    {Symbol::docOnDoc, {"edit-copy", "edit-copy-symbolic"}, "documents"},
    {Symbol::arrowDownCircle, {"folder-download", "folder-download-symbolic"}, "download"},
    {Symbol::checkmarkCircle, {"emblem-ok-symbolic", "object-select-symbolic"}, "checkmark-circle"},
    {Symbol::checkmarkCircleFill,
     {"emblem-ok-symbolic", "object-select-symbolic"},
     "checkmark-circle-fill"},
    {Symbol::lock, {"changes-prevent-symbolic", "system-lock-screen"}, "lock"},
    {Symbol::power, {"system-shutdown-symbolic", "system-shutdown"}, "power"},
};

constexpr const Picture* pictureOf(std::string_view symbol) {
  for (const Picture& picture : pictures) {
    if (symbol == picture.symbol) return &picture;
  }
  return nullptr;
}

static_assert(std::ranges::all_of(Symbol::all,
                                  [](const char* symbol) { return pictureOf(symbol) != nullptr; }),
              "every symbol has a picture");

QIcon own(const Picture& picture) {
  static const bool loaded = [] {
    loadOwnPictures();
    return true;
  }();
  (void)loaded;
  const QString path = QStringLiteral(":/tallowmere/icons/%1.svg").arg(picture.own);
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap blank(int pixels) {
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

enum class Drawn { folder, document };

QPixmap drawn(Drawn shape, int pixels) {
  QPixmap pixmap = blank(pixels);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(pixels, pixels);
  switch (shape) {
  case Drawn::folder: {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(62, 128, 204));
    painter.drawRoundedRect(QRectF(0.06, 0.16, 0.42, 0.2), 0.06, 0.06);
    painter.setBrush(QColor(94, 160, 234));
    painter.drawRoundedRect(QRectF(0.06, 0.26, 0.88, 0.6), 0.07, 0.07);
    break;
  }
  case Drawn::document: {
    QPainterPath page;
    page.moveTo(0.2, 0.06);
    page.lineTo(0.6, 0.06);
    page.lineTo(0.8, 0.26);
    page.lineTo(0.8, 0.94);
    page.lineTo(0.2, 0.94);
    page.closeSubpath();
    painter.setPen(QPen(QColor(150, 150, 150), 0.05));
    painter.setBrush(QColor(242, 242, 242));
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(0.6, 0.06);
    fold.lineTo(0.6, 0.26);
    fold.lineTo(0.8, 0.26);
    painter.setBrush(QColor(205, 205, 205));
    painter.drawPath(fold);
    break;
  }
  }
  return pixmap;
}

// The theme's icon by the first of these names it has; null when it has none.
QPixmap themed(const QStringList& names, int pixels) {
  for (const QString& name : names) {
    if (name.isEmpty() || !QIcon::hasThemeIcon(name)) continue;
    const QPixmap pixmap = QIcon::fromTheme(name).pixmap(QSize(pixels, pixels), 1.0);
    if (!pixmap.isNull()) return pixmap;
  }
  return {};
}

QPixmap tinted(QPixmap pixmap, QColor tint) {
  QPainter painter(&pixmap);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), tint);
  return pixmap;
}

QMimeType typeOf(const Image& image) {
  const QMimeDatabase database;
  if (image.kind() == Image::Kind::file) {
    if (image.directory()) return database.mimeTypeForName(QString::fromUtf8(ContentType::folder));
    return database.mimeTypeForFile(QString::fromStdString(image.name()),
                                    QMimeDatabase::MatchExtension);
  }
  return database.mimeTypeForName(QString::fromStdString(image.name()));
}

QPixmap typeIcon(const Image& image, int pixels) {
  const QMimeType type = typeOf(image);
  const bool folder = type.isValid() && type.inherits(QString::fromUtf8(ContentType::folder));
  QStringList names;
  if (type.isValid()) names << type.iconName() << type.genericIconName();
  if (folder) names << QStringLiteral("folder");
  const QPixmap pixmap = themed(names, pixels);
  if (!pixmap.isNull()) return pixmap;
  return drawn(folder ? Drawn::folder : Drawn::document, pixels);
}

QPixmap symbolPixmap(const Image& image, int pixels) {
  const QIcon icon = symbolIcon(image.name());
  if (icon.isNull()) return {};
  // The pixmap fills the square, as the caller draws it into one, however the icon is shaped.
  QPixmap pixmap = blank(pixels);
  {
    QPainter painter(&pixmap);
    icon.paint(&painter, pixmap.rect());
  }
  return image.tint() ? tinted(pixmap, qtColor(*image.tint())) : pixmap;
}

// The pixmaps made so far, on the application's thread, by a key that is cheap to make: a card
// draws two for each of its rows at every paint, and building QPixmapCache's text keys cost
// more than drawing them. Pixmaps belong to the application, so they go with it.
std::unordered_map<std::string, QPixmap>* madePixmaps = nullptr;

std::string cacheKey(const Image& image, int pixels) {
  std::string key;
  key.reserve(image.name().size() + 48);
  key += static_cast<char>('0' + static_cast<int>(image.kind()));
  key += image.directory() ? 'd' : 'f';
  key.append(reinterpret_cast<const char*>(&pixels), sizeof pixels);
  if (const auto tint = image.tint()) {
    for (const double part : {tint->red, tint->green, tint->blue, tint->alpha})
      key.append(reinterpret_cast<const char*>(&part), sizeof part);
  }
  key += '/';
  key += image.name();
  return key;
}

} // namespace

QIcon symbolIcon(std::string_view symbol) {
  const Picture* picture = pictureOf(symbol);
  if (picture == nullptr) return {};
  const QIcon fallback = own(*picture);
  for (const char* themeName : picture->theme) {
    if (themeName == nullptr) continue;
    const QString name = QString::fromLatin1(themeName);
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name, fallback);
  }
  return fallback;
}

QPixmap iconPixmap(const Image& image, int pixels) {
  if (!madePixmaps) {
    madePixmaps = new std::unordered_map<std::string, QPixmap>;
    qAddPostRoutine([] {
      delete madePixmaps;
      madePixmaps = nullptr;
    });
  }
  std::string key = cacheKey(image, pixels);
  if (const auto found = madePixmaps->find(key); found != madePixmaps->end()) return found->second;
  QPixmap pixmap =
      image.kind() == Image::Kind::symbol ? symbolPixmap(image, pixels) : typeIcon(image, pixels);
  // Icons are of a few kinds and sizes; a stream of files' own would only grow it.
  constexpr std::size_t kept = 512;
  if (madePixmaps->size() >= kept) madePixmaps->clear();
  if (!pixmap.isNull()) madePixmaps->emplace(std::move(key), pixmap);
  return pixmap;
}

} // namespace tallowmere
