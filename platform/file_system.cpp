#include "platform/file_system.h"

#include "platform/system_error.h"
#include "platform/walked_tree.h"

#include <unistd.h>

namespace tallowmere {

bool isStagingName(std::string_view name) {
  if (!name.starts_with(stagingPrefix)) return false;
  const std::string_view uuid = name.substr(stagingPrefix.size());
  if (uuid.size() != 36) return false;
  for (std::size_t at = 0; at < uuid.size(); ++at) {
    const char c = uuid[at];
    if (at == 8 || at == 13 || at == 18 || at == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

WalkedTree FileSystem::walk(const PinnedFolder& folder) {
  return walk(folder, {});
}

void FileSystem::scan(const std::string& path, EntrySink& sink) {
  constexpr std::size_t batch = 4096;
  if (sink.cancelled()) throwErrno(ECANCELED);
  const auto entries = list(path);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i % batch == batch - 1 && sink.cancelled()) throwErrno(ECANCELED);
    sink.take(entries[i].name, entries[i].kind);
  }
}

PinnedFolder::~PinnedFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

} // namespace tallowmere
