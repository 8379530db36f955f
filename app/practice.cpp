#include "app/app.h"

#include "filing/filing.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace tallowmere {
namespace {

// Makes the folder and the folders above it that are missing.
void makeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string prefix = path.substr(0, at);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
      throw std::system_error(errno, std::generic_category());
  }
}

void writeText(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category());
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) throw std::system_error(errno, std::generic_category());
}

} // namespace

void App::openTest() {
  auto& services = platform_.services;
  const Url base = Filing::canonical(platform_.fs, Url::file(services.temporaryFolder(), true));
  const Url root = base.appendingFolder("Tallowmere Test " + newUuid().substr(0, 5));
  try {
    for (const char* folder :
         {"Clients/Juniper Studio/2026/Invoices", "Clients/Juniper Studio/2026/Receipts",
          "Clients/Juniper Studio/2025", "Clients/Archive", "Clients/Northwind",
          "Sample Folder/Notes"})
      makeFolders(root.appending(folder, true).path());
    writeText(root.appendingFile("Sample.txt").path(), "Disposable drag test");
    writeText(root.appending("Sample Folder/Notes/Welcome.txt", false).path(),
              "A file inside a folder");
  } catch (const std::exception& failure) {
    alert(failure.what());
    return;
  }
  services.open(root.text());
}

} // namespace tallowmere
