// The program on the user's desktop: a tray icon and its cards, no window of its own and no
// taskbar entry, until "Quit Tallowmere". One runs in a session: a later launch hands its
// request to it and ends.
#include "app/app.h"
#include "app/command_line.h"
#include "finder/served.h"
#include "platform/linux/bus_launch_channel.h"
#include "platform/linux/file_manager_processes.h"
#include "platform/linux/untrusted_element_tree.h"
#include "platform/linux/wayland/display_route.h"
#include "platform/linux/x11/atspi_element_tree.h"
#include "platform/linux/x11/x_desktop.h"
#include "platform/messages.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/termination_signals.h"
#include "platform/qt/icons.h"
#include "platform/qt/layer_shell_panels.h"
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

#include <cstdlib>

#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace tallowmere;

namespace {

// The route the session allows; TALLOWMERE_DISPLAY_ROUTE names one to take instead, or "auto",
// and then the route taken is told on standard error.
DisplayRoute displayRoute(const SessionOffer& offer) {
  const char* asked = std::getenv("TALLOWMERE_DISPLAY_ROUTE");
  if (asked == nullptr || *asked == '\0') return chooseRoute(offer);
  const DisplayRoute route = routeNamed(asked).value_or(chooseRoute(offer));
  std::cerr << "tallowmere: display route " << nameOf(route) << '\n';
  return route;
}

// Qt's own windows (the tray's menu, the setup) go through XWayland where it is there: Qt's
// panels must be X11 windows on that route, and its xcb platform is the one tested most.
void chooseQtPlatform(DisplayRoute route, const SessionOffer& offer) {
  if (route == DisplayRoute::x11) return;
  const bool x = route == DisplayRoute::xwayland || offer.xwayland;
  setenv("QT_QPA_PLATFORM", x ? "xcb" : "wayland", 0);
}

} // namespace

int main(int argc, char** argv) {
  // The options need neither the display nor the toolkit.
  const CommandLine line = readCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
  if (line.exitStatus) return *line.exitStatus;
  if (line.request) {
    BusLaunchChannel channel;
    return handOver(*line.request, channel, std::cout, std::cerr);
  }

  // Before the toolkit, which picks its platform from the environment.
  const SessionOffer offer = probeSession();
  const DisplayRoute route = displayRoute(offer);
  chooseQtPlatform(route, offer);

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
  // honestly asks for the trust it cannot use. In a Wayland session only the panels' own drags
  // are seen, and the tree tells no more than which folders windows show.
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<ElementTree> tree;
  const QScreen* primary = QGuiApplication::primaryScreen();
  // Qt speaks in device-independent points; the server and the accessibility bus in pixels.
  const double scale = primary != nullptr ? primary->devicePixelRatio() : 1.0;
  const auto homeFolder = [&services] { return services.homeFolder(); };
  const auto desktopFolder = [&services] { return services.userFolder(UserFolder::desktop); };
  if (route == DisplayRoute::x11 && QGuiApplication::platformName() == QStringLiteral("xcb")) {
    try {
      desktop = std::make_unique<XDesktop>(qtDescriptorWatch(), "", "", scale);
      tree = std::make_unique<AtspiElementTree>("", "", scale, desktopFolder, homeFolder);
    } catch (const std::system_error&) {
      desktop.reset();
    }
  }
  // Under XWayland the server's pointer stands still over Wayland windows: Qt's desktop,
  // which is asked for no pointer there.
  if (!desktop) {
    desktop = std::make_unique<QtDesktop>();
    if (route != DisplayRoute::x11 && offer.xwayland)
      tree = std::make_unique<AtspiElementTree>("", "", scale, desktopFolder, homeFolder);
    else
      tree = std::make_unique<UntrustedElementTree>();
  }
  std::unique_ptr<Panels> panels;
  if (route == DisplayRoute::layerShell) {
    try {
      panels = std::make_unique<LayerShellPanels>(qtDescriptorWatch());
    } catch (const std::system_error&) {
    }
  }
  // Where no panel of ours can take a drag, the cards still open from the menu's windows.
  if (!panels) panels = std::make_unique<QtPanels>(route != DisplayRoute::x11);
  DisplaySession session = sessionOf(route);
  if (route == DisplayRoute::layerShell && !dynamic_cast<LayerShellPanels*>(panels.get()))
    session = offer.xwayland ? DisplaySession::waylandEdge : DisplaySession::waylandNoRoute;
  QtStatusBar statusBar;
  QtWindows windows;
  const auto app = App::create(
      {loop, *desktop, *tree, fs, *panels, statusBar, services, windows, &launches, session});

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
