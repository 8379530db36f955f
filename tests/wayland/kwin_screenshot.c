// Writes KWin's whole screen as a binary PPM, through its ScreenShot2 interface on the session
// bus (open to any client where KWin is told to check no permissions for it).
//   kwin_screenshot FILE
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int fail(const char* what) {
  fprintf(stderr, "kwin_screenshot: %s\n", what);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: kwin_screenshot FILE");
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) return fail(error->message);
  int pipes[2];
  if (pipe(pipes) != 0) return fail("no pipe");
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&pipes[1], 1);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
      "CaptureActiveScreen", g_variant_new("(a{sv}h)", &options, 0), G_VARIANT_TYPE("(a{sv})"),
      G_DBUS_CALL_FLAGS_NONE, 10000, fds, NULL, NULL, &error);
  g_object_unref(fds);
  if (!reply) return fail(error->message);
  guint width = 0, height = 0, stride = 0, format = 0;
  GVariant* results = g_variant_get_child_value(reply, 0);
  g_variant_lookup(results, "width", "u", &width);
  g_variant_lookup(results, "height", "u", &height);
  g_variant_lookup(results, "stride", "u", &stride);
  g_variant_lookup(results, "format", "u", &format);
  if (!width || !height || stride < width * 4) return fail("an image of no known size");
  size_t size = (size_t)stride * height;
  unsigned char* data = malloc(size);
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(pipes[0], data + got, size - got);
    if (n <= 0) return fail("the image was cut short");
    got += (size_t)n;
  }
  FILE* out = fopen(argv[1], "wb");
  if (!out) return fail("cannot write the file");
  fprintf(out, "P6\n%u %u\n255\n", width, height);
  // QImage's 32-bit formats hold each pixel as 0xAARRGGBB in native order: B, G, R, A here.
  for (guint y = 0; y < height; ++y)
    for (guint x = 0; x < width; ++x) {
      const unsigned char* p = data + (size_t)y * stride + x * 4;
      const unsigned char rgb[3] = {p[2], p[1], p[0]};
      fwrite(rgb, 1, 3, out);
    }
  fclose(out);
  free(data);
  g_variant_unref(results);
  g_variant_unref(reply);
  (void)format;
  return 0;
}
