#include "platform/qt/qt_runtime.h"

#include <QGuiApplication>

namespace tallowmere {

struct QtRuntime::Owned {
  // Qt keeps references to argc and argv for the application's lifetime.
  int argc = 1;
  char name[11] = "tallowmere";
  char* argv[2] = {name, nullptr};
  QGuiApplication application{argc, argv};
};

QtRuntime::QtRuntime() {
  if (!QGuiApplication::instance()) owned_ = std::make_unique<Owned>();
}

QtRuntime::~QtRuntime() = default;

} // namespace tallowmere
