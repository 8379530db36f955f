#include "platform/qt/qt_services.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>

namespace tallowmere {

void QtServices::alert(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(title),
                  QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.show();
  box.raise();
  box.activateWindow();
  box.exec();
}

void QtServices::terminate() {
  // Queued, so that it also ends a loop that has not started yet when this is called.
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}

std::uint64_t QtServices::modifierFlags() {
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return (held & Qt::AltModifier) ? Modifier::copy : 0;
}

} // namespace tallowmere
