#include "platform/sim/sim_services.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tallowmere {
namespace {

template <typename Map, typename Value>
void setOrErase(Map& map, const typename Map::key_type& key, const std::optional<Value>& value) {
  if (value)
    map.insert_or_assign(key, *value);
  else
    map.erase(key);
}

template <typename Map>
auto lookUp(const Map& map, const typename Map::key_type& key)
    -> std::optional<typename Map::mapped_type> {
  const auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

} // namespace

std::optional<std::string> SimServices::userFolder(UserFolder folder) {
  return lookUp(folders_, folder);
}

bool SimServices::readable(const std::string& folder) {
  reads_.push_back(folder);
  return readable_.contains(folder);
}

FolderAccess SimServices::folderAccess(const std::string& folder) {
  reads_.push_back(folder);
  if (absent_.contains(folder)) return FolderAccess::absent;
  if (readable_.contains(folder) && !readOnlyFolders_.contains(folder))
    return FolderAccess::granted;
  return FolderAccess::refused;
}

std::optional<int> SimServices::run(const std::string& tool,
                                    const std::vector<std::string>& arguments) {
  runs_.push_back({tool, arguments});
  return lookUp(tools_, tool);
}

bool SimServices::open(const std::string& address) {
  opened_.push_back(address);
  return opens_;
}

std::optional<std::string> SimServices::resource(const std::string& name,
                                                 const std::string& extension) {
  return lookUp(resources_, name + "." + extension);
}

void SimServices::alert(const std::string& title, const std::string& text) {
  alerts_.push_back({title, text});
  if (const auto reading = onAlert) reading(alerts_.back());
}

bool SimServices::boolDefault(const std::string& key) {
  const auto found = defaults_.find(key);
  return found != defaults_.end() && found->second;
}

void SimServices::setBoolDefault(const std::string& key, bool value) {
  defaults_[key] = value;
  if (!storable_) throw std::system_error(EROFS, std::generic_category(), "settings");
}

void SimServices::removeDefault(const std::string& key) {
  const bool removed = defaults_.erase(key) + texts_.erase(key) + lists_.erase(key) != 0;
  if (removed && !storable_) throw std::system_error(EROFS, std::generic_category(), "settings");
}

std::optional<std::string> SimServices::textDefault(const std::string& key) {
  const auto found = texts_.find(key);
  if (found == texts_.end()) return std::nullopt;
  return found->second;
}

void SimServices::setTextDefault(const std::string& key, const std::string& value) {
  texts_[key] = value;
  if (!storable_) throw std::system_error(EROFS, std::generic_category(), "settings");
}

std::vector<std::string> SimServices::listDefault(const std::string& key) {
  const auto found = lists_.find(key);
  if (found == lists_.end()) return {};
  return found->second;
}

void SimServices::setListDefault(const std::string& key, const std::vector<std::string>& values) {
  if (values.empty())
    lists_.erase(key);
  else
    lists_[key] = values;
  if (!storable_) throw std::system_error(EROFS, std::generic_category(), "settings");
}

std::optional<std::string> SimServices::readState(const std::string& name, std::size_t limit) {
  const auto found = states_.find(name);
  if (found == states_.end() || found->second.size() > limit) return std::nullopt;
  return found->second;
}

void SimServices::writeState(const std::string& name, const std::string& contents) {
  if (!storable_) throw std::system_error(EROFS, std::generic_category(), name);
  states_[name] = contents;
  ++stateWrites_;
}

std::optional<std::string> SimServices::stateFile(const std::string& name) const {
  const auto found = states_.find(name);
  if (found == states_.end()) return std::nullopt;
  return found->second;
}

void SimServices::setStateFile(const std::string& name, std::optional<std::string> contents) {
  if (contents)
    states_[name] = std::move(*contents);
  else
    states_.erase(name);
}

void SimServices::setStartsAtLogin(bool start) {
  loginChanges_.push_back(start);
  if (!storable_) throw std::system_error(EROFS, std::generic_category(), "autostart entry");
  startsAtLogin_ = start;
}

std::optional<bool> SimServices::readOnlyVolume(const std::string&) {
  return readOnly_;
}

bool SimServices::reveal(const std::vector<std::string>& paths) {
  revealed_.push_back(paths);
  return reveals_;
}

void SimServices::setUserFolder(UserFolder folder, std::optional<std::string> path) {
  setOrErase(folders_, folder, path);
}

void SimServices::setReadable(const std::string& folder, bool readable) {
  if (readable)
    readable_.insert(folder);
  else
    readable_.erase(folder);
}

void SimServices::setAbsent(const std::string& folder, bool absent) {
  if (absent)
    absent_.insert(folder);
  else
    absent_.erase(folder);
}

void SimServices::setReadOnlyFolder(const std::string& folder, bool readOnly) {
  if (readOnly)
    readOnlyFolders_.insert(folder);
  else
    readOnlyFolders_.erase(folder);
}

bool SimServices::resetAccessibility() {
  ++resets_;
  return resettable_ && resetSucceeds_;
}

void SimServices::setSettings(SettingsPage page, bool present) {
  if (present)
    pages_.insert(page);
  else
    pages_.erase(page);
}

bool SimServices::openSettings(SettingsPage page) {
  settingsOpened_.push_back(page);
  return pages_.contains(page) && opens_;
}

std::vector<UnreadableFileManager> SimServices::unreadableFileManagers() {
  ++looks_;
  return unreadable_;
}

bool SimServices::restartFileManager(const std::string& name) {
  restarted_.push_back(name);
  const auto found = std::find_if(unreadable_.begin(), unreadable_.end(),
                                  [&](const auto& manager) { return manager.name == name; });
  if (found == unreadable_.end() || !found->restartable) return false;
  unreadable_.erase(found);
  return true;
}

void SimServices::setTool(const std::string& tool, std::optional<int> status) {
  setOrErase(tools_, tool, status);
}

void SimServices::setResource(const std::string& file, std::optional<std::string> path) {
  setOrErase(resources_, file, path);
}

} // namespace tallowmere
