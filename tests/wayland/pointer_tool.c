// Moves and presses a compositor's pointer as a person would, one line of standard input at a
// time: "move X Y" (screen points), "down", "up". Each line is answered with "ok" once the
// compositor has it, or with "error ..." and the tool ends.
//   pointer_tool wlr WIDTH HEIGHT   the wlroots virtual pointer (sway)
//   pointer_tool kde                KWin's fake input
//   pointer_tool mutter             mutter's remote desktop on the session bus
#include "fake-input-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <gio/gio.h>
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

struct tool {
  struct wl_display* display;
  struct wl_seat* seat;
  struct zwlr_virtual_pointer_manager_v1* wlr_manager;
  struct zwlr_virtual_pointer_v1* wlr;
  struct org_kde_kwin_fake_input* kde;
  unsigned width, height;
  GDBusConnection* bus;
  char* session;
  double x, y; // where mutter's pointer is, moved only relatively
};

static void fail(const char* what) {
  printf("error %s\n", what);
  fflush(stdout);
  exit(1);
}

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  struct tool* tool = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !tool->seat)
    tool->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    tool->wlr_manager =
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
    tool->kde = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
                                 version < 4 ? version : 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static void connect_wayland(struct tool* tool) {
  tool->display = wl_display_connect(NULL);
  if (!tool->display) fail("no Wayland display");
  struct wl_registry* registry = wl_display_get_registry(tool->display);
  wl_registry_add_listener(registry, &registry_listener, tool);
  wl_display_roundtrip(tool->display);
}

static GVariant* call(struct tool* tool, const char* path, const char* interface,
                      const char* method, GVariant* args) {
  GError* error = NULL;
  GVariant* reply =
      g_dbus_connection_call_sync(tool->bus, "org.gnome.Mutter.RemoteDesktop", path, interface,
                                  method, args, NULL, G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
  if (!reply) fail(error->message);
  return reply;
}

static void mutter_call(struct tool* tool, const char* method, GVariant* args) {
  g_variant_unref(
      call(tool, tool->session, "org.gnome.Mutter.RemoteDesktop.Session", method, args));
}

static void connect_mutter(struct tool* tool) {
  GError* error = NULL;
  tool->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!tool->bus) fail(error->message);
  GVariant* reply = call(tool, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                         "CreateSession", NULL);
  g_variant_get(reply, "(o)", &tool->session);
  g_variant_unref(reply);
  mutter_call(tool, "Start", NULL);
  // Absolute motion needs a screen cast stream, and so PipeWire: the pointer is moved
  // relatively from the top left corner, where a long move against the edges puts it.
  mutter_call(tool, "NotifyPointerMotionRelative", g_variant_new("(dd)", -100000.0, -100000.0));
}

static void move(struct tool* tool, double x, double y) {
  if (tool->wlr) {
    zwlr_virtual_pointer_v1_motion_absolute(tool->wlr, now_ms(), (uint32_t)x, (uint32_t)y,
                                            tool->width, tool->height);
    zwlr_virtual_pointer_v1_frame(tool->wlr);
  } else if (tool->kde) {
    org_kde_kwin_fake_input_pointer_motion_absolute(tool->kde, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
  } else {
    mutter_call(tool, "NotifyPointerMotionRelative",
                g_variant_new("(dd)", x - tool->x, y - tool->y));
    tool->x = x, tool->y = y;
  }
}

static void button(struct tool* tool, int pressed) {
  if (tool->wlr) {
    zwlr_virtual_pointer_v1_button(tool->wlr, now_ms(), BTN_LEFT,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(tool->wlr);
  } else if (tool->kde) {
    org_kde_kwin_fake_input_button(tool->kde, BTN_LEFT,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
  } else {
    mutter_call(tool, "NotifyPointerButton", g_variant_new("(ib)", BTN_LEFT, pressed));
  }
}

int main(int argc, char** argv) {
  struct tool tool = {0};
  setvbuf(stdout, NULL, _IOLBF, 0);
  const char* kind = argc > 1 ? argv[1] : "";
  if (strcmp(kind, "wlr") == 0 && argc == 4) {
    tool.width = (unsigned)atoi(argv[2]);
    tool.height = (unsigned)atoi(argv[3]);
    connect_wayland(&tool);
    if (!tool.wlr_manager) fail("no zwlr_virtual_pointer_manager_v1");
    tool.wlr = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(tool.wlr_manager, tool.seat);
  } else if (strcmp(kind, "kde") == 0) {
    connect_wayland(&tool);
    if (!tool.kde) fail("no org_kde_kwin_fake_input");
    org_kde_kwin_fake_input_authenticate(tool.kde, "tallowmere tests", "drives the pointer");
  } else if (strcmp(kind, "mutter") == 0) {
    connect_mutter(&tool);
  } else {
    fprintf(stderr, "usage: pointer_tool wlr WIDTH HEIGHT | kde | mutter\n");
    return 2;
  }
  if (tool.display && wl_display_roundtrip(tool.display) < 0) fail("the compositor went away");
  puts("ready");
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    double x, y;
    if (sscanf(line, "move %lf %lf", &x, &y) == 2)
      move(&tool, x, y);
    else if (strncmp(line, "down", 4) == 0)
      button(&tool, 1);
    else if (strncmp(line, "up", 2) == 0)
      button(&tool, 0);
    else
      fail("unknown command");
    if (tool.display && wl_display_roundtrip(tool.display) < 0) fail("the compositor went away");
    puts("ok");
  }
  return 0;
}
