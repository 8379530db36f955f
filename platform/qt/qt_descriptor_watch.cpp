#include "platform/qt/qt_descriptor_watch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

namespace tallowmere {

DescriptorWatch qtDescriptorWatch() {
  return [](int fd, std::function<void()> readable) -> std::shared_ptr<void> {
    if (fd < 0) return nullptr;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [readable = std::move(readable)] { readable(); });
    // The handle may end inside the callback, while the notifier is still delivering.
    return std::shared_ptr<void>(notifier, [guard = QPointer<QSocketNotifier>(notifier)](void*) {
      if (!guard) return;
      guard->setEnabled(false);
      QObject::disconnect(guard, nullptr, nullptr, nullptr);
      guard->deleteLater();
    });
  };
}

} // namespace tallowmere
