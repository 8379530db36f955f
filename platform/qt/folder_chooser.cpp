#include "platform/qt/windows_host.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace tallowmere {
namespace {

// The chooser that is up; one at a time. A closed one may linger until its deletion.
QPointer<QFileDialog> shown;

} // namespace

void QtWindows::chooseFolder(const std::string& title,
                             std::function<void(std::optional<std::string>)> chosen) {
  if (shown && shown->isVisible()) {
    shown->raise();
    shown->activateWindow();
    if (chosen) chosen(std::nullopt);
    return;
  }
  auto* dialog = new QFileDialog(nullptr, QString::fromStdString(title), QDir::homePath());
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [dialog, chosen = std::move(chosen)](int result) {
                     std::optional<std::string> folder;
                     const QStringList files = dialog->selectedFiles();
                     if (result == QDialog::Accepted && !files.isEmpty())
                       folder = QFile::encodeName(files.first()).toStdString();
                     if (chosen) chosen(std::move(folder));
                   });
  shown = dialog;
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

} // namespace tallowmere
