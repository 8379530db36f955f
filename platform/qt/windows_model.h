#pragma once

#include "platform/window_content.h"

#include <QPointer>
#include <QQmlPropertyMap>

#include <memory>

namespace tallowmere {

// Publishes a window's content to its QML view as the properties of one object, each with
// its change signal, and runs the actions the view asks for by writing its "press"
// property: "action:{index}", "privacy", "copy:true" / "copy:false", "login:true" /
// "login:false", "cancel", "destructive". Main thread only.
class WindowsModel {
public:
  explicit WindowsModel(std::shared_ptr<WindowContent> content);
  WindowsModel(const WindowsModel&) = delete;
  WindowsModel& operator=(const WindowsModel&) = delete;
  ~WindowsModel();

  QQmlPropertyMap* properties() const { return properties_; }
  // "setup", "reconnect" or "notice": the QML view that shows the content.
  QString view() const;
  // Reads the content again and updates what changed.
  void update();

private:
  void pressed(const QString& what);

  std::shared_ptr<WindowContent> content_;
  std::shared_ptr<void> observing_;
  WindowContent::Screen screen_;
  QPointer<QQmlPropertyMap> properties_;
};

} // namespace tallowmere
