// The program on the user's desktop: a tray icon and its cards, no window of its own and no
// taskbar entry, until "Quit Tallowmere". One runs in a session: a later launch hands its
// request to it and ends.
#include "app/app.h"
#include "app/command_line.h"
#include "finder/served.h"
#include "platform/linux/bus_launch_channel.h"
#include "platform/linux/file_manager_processes.h"
#include "platform/linux/untrusted_element_tree.h"
#include "platform/linux/x11/atspi_element_tree.h"
#include "platform/linux/x11/x_desktop.h"
#include "platform/messages.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/termination_signals.h"
#include "platform/qt/icons.h"
#include "platform/qt/qt_descriptor_watch.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_loop.h"
#include "platform/qt/qt_panels.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_status_item.h"
#include "platform/qt/windows_host.h"
#include "platform/symbols.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace tallowmere;

int main(int argc, char** argv) {
  // The options need neither the display nor the toolkit.
  const CommandLine line = readCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
  if (line.exitStatus) return *line.exitStatus;
  if (line.request) {
    BusLaunchChannel channel;
    return handOver(*line.request, channel, std::cout, std::cerr);
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tallowmere"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(message::productName));
  QGuiApplication::setDesktopFileName(QStringLiteral("tallowmere"));
  // Closing an alert or a setup window must not end a program that lives in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(symbolIcon(Symbol::program));

  // Before anything shows: a second tray icon must never appear.
  BusLaunchChannel launches({}, qtDescriptorWatch());
  if (const auto handed = startOrHandOver(launches, std::cout, std::cerr)) return *handed;

  // Before the loop, whose end waits for the queue work that still uses them. The home folder
  // that the filing engine refuses is the one that a location's "~" means.
  QtServices services;
  std::vector<FileManagerProcess> served;
  for (const auto& manager : fileManagers)
    if (manager.served) served.push_back({std::string(manager.name), std::string(manager.process)});
  services.readFileManagers(served);
  PosixFileSystem fs(services.homeFolder());
  QtLoop loop;
  // Other applications can be watched only on X11; elsewhere the program shows its cards and
  // honestly asks for the trust it cannot use.
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<ElementTree> tree;
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    try {
      // Qt speaks in device-independent points; the server and the accessibility bus in pixels.
      const QScreen* primary = QGuiApplication::primaryScreen();
      const double scale = primary != nullptr ? primary->devicePixelRatio() : 1.0;
      desktop = std::make_unique<XDesktop>(qtDescriptorWatch(), "", "", scale);
      tree = std::make_unique<AtspiElementTree>(
          "", "", scale, [&services] { return services.userFolder(UserFolder::desktop); },
          [&services] { return services.homeFolder(); });
    } catch (const std::system_error&) {
      desktop.reset();
    }
  }
  if (!desktop) {
    desktop = std::make_unique<QtDesktop>();
    tree = std::make_unique<UntrustedElementTree>();
  }
  QtPanels panels;
  QtStatusBar statusBar;
  QtWindows windows;
  const auto app =
      App::create({loop, *desktop, *tree, fs, panels, statusBar, services, windows, &launches});

  // The end of the session (SIGTERM) or Ctrl-C: a running copy is rolled back first, so that
  // nothing half-done stays behind. The handler only wakes the loop.
  std::shared_ptr<void> termination;
  try {
    const int wake = watchTerminationSignals();
    termination = qtDescriptorWatch()(wake, [&app, wake] {
      drainTerminationSignals(wake);
      app->terminateRequested();
    });
  } catch (const std::system_error&) {
  }
  // Unwatched, the signals must still end the program as they always did.
  if (!termination) restoreTerminationSignals();

  // Launching finishes once the loop runs, so that an alert and a quit at launch both work.
  QTimer::singleShot(0, &application, [&app] { app->applicationDidFinishLaunching(); });
  QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
                   [&app](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) app->applicationDidBecomeActive();
                   });
  return QApplication::exec();
}
