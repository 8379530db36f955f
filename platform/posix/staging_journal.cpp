#include "platform/posix/staging_journal.h"

#include "platform/posix/file_contents.h"
#include "platform/posix/file_descriptor.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

namespace tallowmere {
namespace {

constexpr const char* journalName = "staging";
constexpr const char* lockName = "staging.lock";
constexpr const char* newName = "staging.new";
constexpr std::string_view header = "tallowmere staging 1\n";

FileDescriptor openAt(int folder, const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::openat(folder, name, flags | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return FileDescriptor(fd);
    if (errno != EINTR) throwErrno();
  }
}

// Every missing folder of the absolute path, owner-only.
void makeFolders(const std::string& path) {
  if (path.empty() || path.front() != '/') throwErrno(EINVAL);
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) throwErrno();
    if (end == std::string::npos) return;
  }
}

std::string escaped(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

bool unescape(std::string_view text, std::string& out) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    if (++at == text.size()) return false;
    if (text[at] == '\\')
      out += '\\';
    else if (text[at] == 'n')
      out += '\n';
    else
      return false;
  }
  return true;
}

template <typename Number> bool field(std::string_view& line, Number& value) {
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

std::string line(const StagingRecord& record) {
  return std::to_string(record.device) + ' ' + std::to_string(record.node) + ' ' +
         std::to_string(record.birth.seconds) + ' ' + std::to_string(record.birth.nanos) + ' ' +
         escaped(record.path) + '\n';
}

std::vector<StagingRecord> parsed(std::string_view text) {
  std::vector<StagingRecord> records;
  if (!text.starts_with(header)) return {};
  text.remove_prefix(header.size());
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) return {};
    std::string_view rest = text.substr(0, end);
    text.remove_prefix(end + 1);
    StagingRecord record;
    if (!field(rest, record.device) || !field(rest, record.node) ||
        !field(rest, record.birth.seconds) || !field(rest, record.birth.nanos) ||
        !unescape(rest, record.path) || !record.path.starts_with('/'))
      return {};
    records.push_back(std::move(record));
  }
  return records;
}

std::string serialised(std::vector<StagingRecord>& records) {
  for (;;) {
    std::string text(header);
    for (const auto& record : records)
      text += line(record);
    if (text.size() <= journalLimit || records.empty()) return text;
    records.erase(records.begin());
  }
}

std::vector<StagingRecord> readIn(int folder) {
  try {
    const auto file = openAt(folder, journalName, O_RDONLY);
    return parsed(readUpTo(file.get(), journalLimit + 1));
  } catch (const std::system_error&) {
    return {};
  }
}

} // namespace

std::string stateFolder(const std::string& home) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const std::string base =
      state != nullptr && *state == '/' ? std::string(state) : home + "/.local/state";
  return base + "/tallowmere";
}

std::vector<StagingRecord> readJournal(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  const FileDescriptor held(fd);
  return readIn(held.get());
}

void updateJournal(const std::string& folder,
                   const std::function<void(std::vector<StagingRecord>&)>& change) {
  makeFolders(folder);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno();
  const FileDescriptor held(fd);
  // A lock file of its own: the journal itself is replaced, and a lock on it with it.
  const auto lock = openAt(held.get(), lockName, O_RDWR | O_CREAT, 0600);
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) throwErrno();
  }
  std::vector<StagingRecord> records = readIn(held.get());
  change(records);
  const std::string text = serialised(records);
  {
    const auto file = openAt(held.get(), newName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    writeAll(file.get(), text);
    if (::fsync(file.get()) != 0) throwErrno();
  }
  if (::renameat(held.get(), newName, held.get(), journalName) != 0) throwErrno();
  // The rename itself must reach the disk before the records are relied on.
  ::fsync(held.get());
}

} // namespace tallowmere
