// The toolkit's folder chooser: one at a time, its answer handed back once the user chose or
// cancelled.
#include "platform/qt/windows_host.h"
#include "tests/qt/wait.h"
#include "tests/support/temporary_folder.h"

#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

QFileDialog* shownChooser() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
      return dialog;
  }
  return nullptr;
}

TEST(QtFolderChooser, HandsBackTheFolderChosenOrNoneWhenCancelled) {
  TemporaryFolder tmp;
  makeFolders(tmp / "Pick me");
  QtWindows windows;
  std::vector<std::optional<std::string>> answers;
  const auto hear = [&](std::optional<std::string> folder) {
    answers.push_back(std::move(folder));
  };

  windows.chooseFolder("Choose a Folder to Pin", hear);
  ASSERT_TRUE(waitUntil([] { return shownChooser() != nullptr; }));
  QFileDialog* dialog = shownChooser();
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Choose a Folder to Pin");
  // A second request while one is up is answered none at once.
  windows.chooseFolder("Again", hear);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::nullopt);

  dialog->setDirectory(QString::fromStdString(tmp / "Pick me"));
  dialog->selectFile(QString::fromStdString(tmp / "Pick me"));
  static_cast<QDialog*>(dialog)->accept(); // the chooser's Choose button
  ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[1], tmp / "Pick me");
  ASSERT_TRUE(waitUntil([] { return shownChooser() == nullptr; }));

  windows.chooseFolder("Choose a Folder to Pin", hear);
  ASSERT_TRUE(waitUntil([] { return shownChooser() != nullptr; }));
  shownChooser()->reject();
  ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers[2], std::nullopt);
}

} // namespace
} // namespace tallowmere::testing
