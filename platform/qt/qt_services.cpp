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

std::uint64_t modifierBits(Qt::KeyboardModifiers held) {
  std::uint64_t bits = 0;
  if (held & Qt::ControlModifier) bits |= Modifier::copy;
  if (held & Qt::ShiftModifier) bits |= Modifier::move;
  return bits;
}

std::uint64_t QtServices::modifierFlags() {
  return modifierBits(QGuiApplication::queryKeyboardModifiers());
}

} // namespace tallowmere
