#include "platform/qt/qt_status_item.h"

#include "platform/qt/icons.h"
#include "tests/qt/wait.h"

#include <gtest/gtest.h>

#include <QAction>

namespace tallowmere::testing {
namespace {

QStringList titles(const QMenu& menu) {
  QStringList all;
  for (const QAction* action : menu.actions())
    all << (action->isSeparator() ? QStringLiteral("---") : action->iconText());
  return all;
}

const QAction* find(const QMenu& menu, const QString& title) {
  for (const QAction* action : menu.actions()) {
    if (action->iconText() == title) return action;
  }
  return nullptr;
}

TEST(QtStatusItem, KnowsTheProgramsSymbolsAndNoOthers) {
  QtStatusItem item;
  for (const char* name :
       {"folder", "folder.badge.questionmark", "folder.badge.plus", "pause.circle"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(item.setSymbol(name, "Tallowmere")) << name;
  }
  EXPECT_FALSE(item.setSymbol("no.such.symbol", "Tallowmere"));
  EXPECT_FALSE(symbolIcon("folder.badge.plus").pixmap(22, 22).isNull());
}

TEST(QtStatusItem, TheMenuIsRebuiltFromTheModelJustBeforeItOpens) {
  QtStatusItem item;
  item.setTooltip("Tallowmere \u00B7 Paused");
  EXPECT_EQ(item.icon().toolTip(), QString::fromUtf8("Tallowmere \u00B7 Paused"));

  auto model = std::make_shared<Menu>();
  auto status = model->add("Waiting");
  status->enabled = false;
  model->addSeparator();
  auto copy = model->add("Always Copy");
  model->add("Privacy & Terms");
  int quits = 0;
  model->add(
      "Quit Tallowmere", [&] { ++quits; }, "q");
  model->willOpen = [&] {
    status->title = "Accessibility needed";
    copy->checked = true;
  };
  item.setMenu(model);
  // An ampersand is shown as itself, not taken for a shortcut letter.
  EXPECT_EQ(titles(item.menu()),
            (QStringList{"Waiting", "---", "Always Copy", "Privacy & Terms", "Quit Tallowmere"}));

  item.performClick();
  ASSERT_TRUE(waitUntil([&] { return item.menu().isVisible(); }));
  EXPECT_EQ(titles(item.menu()), (QStringList{"Accessibility needed", "---", "Always Copy",
                                              "Privacy & Terms", "Quit Tallowmere"}));
  EXPECT_FALSE(find(item.menu(), "Accessibility needed")->isEnabled());
  EXPECT_TRUE(find(item.menu(), "Always Copy")->isChecked());
  EXPECT_EQ(find(item.menu(), "Quit Tallowmere")->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+Q")));

  const_cast<QAction*>(find(item.menu(), "Quit Tallowmere"))->trigger();
  item.menu().close();
  ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
}

} // namespace
} // namespace tallowmere::testing
