#include "app/messages.h"
#include "cards/destination.h"
#include "cards/kit.h"
#include "platform/qt/backdrop.h"
#include "platform/qt/card_renderer.h"
#include "platform/qt/qt_canvas.h"
#include "platform/sim/sim_loop.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tallowmere::testing {
namespace {

int channel(std::uint32_t pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 0xFF);
}

// The 8-bit value a colour component takes.
int byte(double component) {
  return static_cast<int>(std::lround(component * 255));
}

bool near(std::uint32_t pixel, Color color, int tolerance = 2) {
  return std::abs(channel(pixel, 24) - byte(color.alpha)) <= tolerance &&
         std::abs(channel(pixel, 16) - byte(color.red)) <= tolerance &&
         std::abs(channel(pixel, 8) - byte(color.green)) <= tolerance &&
         std::abs(channel(pixel, 0) - byte(color.blue)) <= tolerance;
}

// Pixels markedly brighter than the backdrop: text or icon ink.
int ink(const Bitmap& bitmap, int x0, int x1, int y0, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = bitmap.at(x, y);
      if (channel(p, 16) + channel(p, 8) + channel(p, 0) > 3 * byte(backdropColor.red) + 150)
        ++count;
    }
  }
  return count;
}

std::string hex(std::uint32_t pixel) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", pixel);
  return text;
}

class Rendering : public ::testing::Test {
protected:
  void SetUp() override {
    card->folder = Url::file("/data", true);
    card->rows.clear();
    for (int i = 0; i < 30; ++i)
      card->rows.push_back({"Folder " + std::to_string(i),
                            Url::file("/data/" + std::to_string(i), true), false, std::nullopt,
                            std::nullopt});
    card->rows[2].title = longTitle;
    card->setSelected(1);
    const std::string png = folder / "card.png";
    writePng(renderCard(*card, {panelWidth, card->panelHeight()}, Backdrop{12}), png);
    bitmap = readPng(png);
  }

  // Wide ends around a long run of thin dots: shortened in the middle it keeps both ends.
  const std::string longTitle = "WW" + std::string(80, '.') + "WW";
  SimLoop loop;
  std::shared_ptr<Destination> card =
      std::make_shared<Destination>(std::weak_ptr<CardOwner>(), loop);
  TemporaryFolder folder;
  Bitmap bitmap;
};

TEST_F(Rendering, WritesTheWholeCardAsPng) {
  EXPECT_EQ(bitmap.width, 174);
  EXPECT_EQ(bitmap.height, 363);
  EXPECT_EQ(channel(bitmap.at(0, 0), 24), 0) << "outside the rounded corner";
  EXPECT_TRUE(near(bitmap.at(20, 352), backdropColor)) << hex(bitmap.at(20, 352));
}

TEST_F(Rendering, FillsTheSelectedRowInBlue) {
  const Rect row = card->rowFrame(1);
  for (const int x : {6, 31, 140}) {
    SCOPED_TRACE(::testing::Message() << "x " << x);
    const auto p = bitmap.at(x, static_cast<int>(row.midY()));
    EXPECT_TRUE(near(p, blue)) << "x " << x << ": " << hex(p);
  }
  const auto unselected = bitmap.at(6, static_cast<int>(card->rowFrame(3).midY()));
  EXPECT_TRUE(near(unselected, backdropColor)) << hex(unselected);
}

TEST_F(Rendering, PaintsNothingBetweenTheStripAndTheFirstRow) {
  // The hairline lies at 26 to 26.5; the first row starts at 44.
  ASSERT_EQ(card->rowFrame(0).minY(), 44);
  for (int y = 28; y < 44; ++y) {
    for (int x = 2; x < 172; ++x) {
      const auto p = bitmap.at(x, y);
      ASSERT_TRUE(near(p, backdropColor)) << "at " << x << ", " << y << ": " << hex(p);
    }
  }
  EXPECT_FALSE(near(bitmap.at(87, 26), backdropColor)) << "the hairline is there";
}

TEST_F(Rendering, ShortensALongTitleInTheMiddle) {
  const Rect row = card->rowFrame(2);
  const int top = static_cast<int>(row.minY());
  const int bottom = static_cast<int>(row.maxY());
  const int right = static_cast<int>(panelWidth) - 24; // the title's rectangle ends here
  const int start = ink(bitmap, 34, 64, top, bottom);
  const int middle = ink(bitmap, 77, 107, top, bottom);
  const int end = ink(bitmap, right - 30, right, top, bottom);
  EXPECT_GT(start, 2 * middle) << "the start is kept";
  EXPECT_GT(end, 2 * middle) << "the end is kept: shortened, not clipped";
  EXPECT_EQ(ink(bitmap, right, right + 3, top, bottom), 0) << "nothing past the rectangle";
}

TEST_F(Rendering, DrawsIconsEvenWithoutAnIconTheme) {
  const Rect row = card->rowFrame(3);
  const int top = static_cast<int>(row.midY()) - 8;
  int painted = 0;
  for (int y = top; y < top + 16; ++y)
    for (int x = 12; x < 28; ++x)
      painted += near(bitmap.at(x, y), backdropColor, 8) ? 0 : 1;
  EXPECT_GT(painted, 40) << "the folder icon";
  EXPECT_GT(ink(bitmap, 154, 164, top, top + 16), 0) << "the chevron";
}

// What a release would do, at the right end of the row under the pointer.
TEST_F(Rendering, TheOutcomeColumnHoldsEachTextWhole) {
  QImage scratch(4, 4, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&scratch);
  QtCanvas canvas(painter);
  for (const char* text : {message::outcomeMove, message::outcomeCopy, message::outcomeExists,
                           message::outcomeCopyOnly}) {
    EXPECT_LE(canvas.measure(text, 11, FontWeight::regular).width, Destination::outcomeWidth)
        << text;
  }
}

TEST_F(Rendering, DrawsTheOutcomeBeforeTheChevronAndDimsARefusedRow) {
  card->rows[1].outcome = RowOutcome{message::outcomeCopyOnly, false};
  card->rows[3].outcome = RowOutcome{message::outcomeExists, true};
  const Bitmap drawn = renderCard(*card, {panelWidth, card->panelHeight()}, Backdrop{12});
  const int width = static_cast<int>(panelWidth);
  const int column = width - 24 - static_cast<int>(Destination::outcomeWidth);
  const Rect selected = card->rowFrame(1);
  const int top = static_cast<int>(selected.minY()), bottom = static_cast<int>(selected.maxY());
  int text = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = column; x < width - 24; ++x)
      text += channel(drawn.at(x, y), 16) > 200 ? 1 : 0;
  EXPECT_GT(text, 20) << "white text on the blue row";
  EXPECT_GT(ink(drawn, width - 20, width - 10, top, bottom), 0) << "the chevron stays";

  // The refused row's title and icon are fainter than the same row unrefused.
  const Rect refused = card->rowFrame(3);
  const int rTop = static_cast<int>(refused.minY()), rBottom = static_cast<int>(refused.maxY());
  auto brightest = [&](const Bitmap& from, int x0, int x1) {
    int most = 0;
    for (int y = rTop; y < rBottom; ++y)
      for (int x = x0; x < x1; ++x)
        most = std::max(most, channel(from.at(x, y), 8));
    return most;
  };
  EXPECT_GT(brightest(bitmap, 34, 80), 220) << "a title in white";
  EXPECT_LT(brightest(drawn, 34, 80), 160) << "the refused title, dimmed";
  EXPECT_LT(brightest(drawn, 12, 28), brightest(bitmap, 12, 28)) << "its icon too";
}

} // namespace
} // namespace tallowmere::testing
