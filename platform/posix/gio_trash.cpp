#include "platform/posix/gio_trash.h"

#include <gio/gio.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace tallowmere {
namespace {

int errnoFor(const GError* error) {
  if (error->domain != G_IO_ERROR) return EIO;
  switch (error->code) {
  case G_IO_ERROR_NOT_FOUND:
    return ENOENT;
  case G_IO_ERROR_PERMISSION_DENIED:
    return EACCES;
  case G_IO_ERROR_NOT_SUPPORTED:
    return ENOTSUP;
  case G_IO_ERROR_NO_SPACE:
    return ENOSPC;
  case G_IO_ERROR_READ_ONLY:
    return EROFS;
  case G_IO_ERROR_BUSY:
    return EBUSY;
  default:
    return EIO;
  }
}

} // namespace

void moveToTrash(const std::string& path) {
  const std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()),
                                                               g_object_unref);
  GError* error = nullptr;
  if (g_file_trash(file.get(), nullptr, &error)) return;
  const std::unique_ptr<GError, decltype(&g_error_free)> owned(error, g_error_free);
  // GIO's own sentence says what the Trash refused, which errno alone cannot.
  throw std::system_error(errnoFor(error), std::generic_category(), error->message);
}

} // namespace tallowmere
