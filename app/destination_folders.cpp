#include "app/destination_folders.h"

#include "app/messages.h"
#include "platform/quoted_text.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tallowmere {
namespace {

constexpr const char* recentHeader = "tallowmere recent folders 1";

// A folder as the lists keep it: an absolute path that holds no NUL.
std::optional<Url> folderAt(const std::string& path) {
  if (!path.starts_with('/') || path.find('\0') != std::string::npos) return std::nullopt;
  return Url::file(path, true);
}

bool samePath(const Url& a, const Url& b) {
  return a.path() == b.path();
}

} // namespace

DestinationFolders::DestinationFolders(Services& services) : services_(services) {
  for (const auto& path : services.listDefault(pinnedKey)) {
    const auto folder = folderAt(path);
    if (folder && std::ranges::none_of(pinned_, [&](const Url& u) { return samePath(u, *folder); }))
      pinned_.push_back(*folder);
  }
  if (const auto text = services.readState(recentFile, recentLimit)) {
    try {
      recent_ = decodeRecent(*text);
    } catch (const std::runtime_error&) {
      std::fprintf(stderr, "%s: %s\n", message::commandName,
                   message::stateFileDamaged(recentFile).c_str());
    }
  }
}

std::string DestinationFolders::encodeRecent(const std::vector<Url>& folders) {
  std::string text = std::string(recentHeader) + '\n';
  for (const auto& folder : folders)
    text += quotedText(folder.path()) + '\n';
  return text;
}

std::vector<Url> DestinationFolders::decodeRecent(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != recentHeader)
    throw std::runtime_error("not a list of recent folders");
  std::vector<Url> folders;
  while (std::getline(in, line)) {
    const auto path = unquotedText(line);
    const auto folder = path ? folderAt(*path) : std::nullopt;
    if (!folder) throw std::runtime_error("a line that is no folder");
    if (folders.size() < recentCount &&
        std::ranges::none_of(folders, [&](const Url& u) { return samePath(u, *folder); }))
      folders.push_back(*folder);
  }
  if (!text.empty() && text.back() != '\n') throw std::runtime_error("cut short");
  return folders;
}

void DestinationFolders::pin(const Url& folder) {
  if (std::ranges::any_of(pinned_, [&](const Url& u) { return samePath(u, folder); })) return;
  pinned_.push_back(Url::file(folder.path(), true));
  storePinned();
}

void DestinationFolders::unpin(std::size_t index) {
  if (index >= pinned_.size()) return;
  pinned_.erase(pinned_.begin() + static_cast<std::ptrdiff_t>(index));
  storePinned();
}

void DestinationFolders::moveUp(std::size_t index) {
  if (index == 0 || index >= pinned_.size()) return;
  std::swap(pinned_[index - 1], pinned_[index]);
  storePinned();
}

void DestinationFolders::moveDown(std::size_t index) {
  if (index + 1 >= pinned_.size()) return;
  std::swap(pinned_[index], pinned_[index + 1]);
  storePinned();
}

void DestinationFolders::filedInto(const Url& folder) {
  std::erase_if(recent_, [&](const Url& u) { return samePath(u, folder); });
  recent_.insert(recent_.begin(), Url::file(folder.path(), true));
  if (recent_.size() > recentCount)
    recent_.erase(recent_.begin() + static_cast<std::ptrdiff_t>(recentCount), recent_.end());
  storeRecent();
}

void DestinationFolders::storePinned() {
  std::vector<std::string> paths;
  for (const auto& folder : pinned_)
    paths.push_back(folder.path());
  const auto change = [paths](Services& services) { services.setListDefault(pinnedKey, paths); };
  if (const auto storing = store) {
    storing(change);
    return;
  }
  try {
    change(services_);
  } catch (const std::system_error&) {
    // It holds for this run.
  }
}

void DestinationFolders::storeRecent() {
  try {
    services_.writeState(recentFile, encodeRecent(recent_));
  } catch (const std::system_error& error) {
    // The list holds for this run; a full or read-only disk is told once.
    if (!toldUnsaved_)
      std::fprintf(stderr, "%s: %s\n", message::commandName,
                   message::stateFileNotSaved(recentFile, error.what()).c_str());
    toldUnsaved_ = true;
  }
}

} // namespace tallowmere
