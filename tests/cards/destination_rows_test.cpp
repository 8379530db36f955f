#include "platform/sim/recording_canvas.h"
#include "tests/cards/card_fixture.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

// Folder rows "f0", "f1", ... made one at a time, each making counted.
class CountingRows final : public RowSource {
public:
  explicit CountingRows(std::size_t count) : count_(count) {}
  std::size_t count() const override { return count_; }
  Row row(std::size_t index) const override {
    ++made;
    const std::string name = "f" + std::to_string(index);
    return {name, Url::file("/data/" + name, true), false, std::nullopt, std::nullopt};
  }
  mutable std::size_t made = 0;

private:
  std::size_t count_;
};

class Windowed : public CardTest {
protected:
  std::shared_ptr<Destination> sourced(std::size_t count) {
    source = std::make_shared<CountingRows>(count);
    auto card = makeCard({});
    card->rows = Rows(source);
    card->setFrame({{0, 0}, {panelWidth, card->panelHeight()}});
    return card;
  }
  std::vector<RecordingCanvas::Command> drawn(Destination& card) {
    RecordingCanvas canvas;
    card.draw(canvas, card.bounds());
    return canvas.commands();
  }

  std::shared_ptr<CountingRows> source;
};

TEST_F(Windowed, ACardOfASourceDrawsAndScrollsAsOneOfHeldRows) {
  constexpr int count = 10'000;
  const auto held = makeCard(folderRows(count));
  const auto windowed = sourced(count);
  EXPECT_EQ(windowed->rows.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(windowed->panelHeight(), held->panelHeight());
  EXPECT_EQ(windowed->frame(), held->frame());
  EXPECT_LE(source->made, 1u) << "the size and height make no row but the first";

  const int page = held->page;
  for (const int step : {0, 1, page, 4'000, count}) {
    SCOPED_TRACE(::testing::Message() << "scrolled by " << step);
    held->scroll(step);
    windowed->scroll(step);
    EXPECT_EQ(windowed->offset(), held->offset());
    EXPECT_EQ(drawn(*windowed), drawn(*held)) << "rows, names, order and scroll marks";
    EXPECT_LE(windowed->rows.made(), static_cast<std::size_t>(3 * page));
  }
  EXPECT_EQ(windowed->offset(), count - page);
  EXPECT_LT(source->made, static_cast<std::size_t>(8 * page)) << "only what was shown was made";

  const Rect row = windowed->rowFrame(count - 1);
  const Point last{row.origin.x + 1, row.origin.y + 1};
  EXPECT_EQ(windowed->hit(last), Destination::Hit::row(count - 1));
  EXPECT_EQ(windowed->target(windowed->hit(last))->path(), "/data/f9999");
}

TEST_F(Windowed, RowsOfASourceAreMadeOnceWhileKeptAndChangesHoldThemAll) {
  source = std::make_shared<CountingRows>(5);
  Rows rows(source);
  EXPECT_EQ(rows[3].title, "f3");
  EXPECT_EQ(rows[3].title, "f3");
  EXPECT_EQ(source->made, 1u);
  rows[3].date = "Now";
  EXPECT_EQ(std::as_const(rows)[3].date, "Now") << "changed in place while kept";
  rows.keepOnly(0, 2);
  EXPECT_EQ(rows.made(), 0u);
  EXPECT_EQ(rows[3].date, std::nullopt) << "made again from the source";

  EXPECT_EQ(rows.find(Url::file("/data/f4", true)), 4u);
  EXPECT_EQ(rows.find(Url::file("/data/none", true)), std::nullopt);

  rows.insertFirst({"new", Url::file("/data", true), true, std::nullopt, "Now"});
  rows.pop_back();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].title, "new");
  EXPECT_EQ(rows[4].title, "f3");
  EXPECT_EQ(rows.release(), nullptr) << "the rows are held now";
  EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace tallowmere::testing
