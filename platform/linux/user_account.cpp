#include "platform/linux/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <string_view>

namespace tallowmere {
namespace {

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

} // namespace

std::optional<UserAccount> userAccount() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
      result == nullptr)
    return std::nullopt;
  UserAccount account;
  if (result->pw_dir != nullptr) account.home = result->pw_dir;
  if (result->pw_gecos != nullptr) {
    const std::string_view gecos(result->pw_gecos);
    account.fullName = std::string(gecos.substr(0, gecos.find(',')));
  }
  return account;
}

std::optional<std::string> homeFolderOf(const std::optional<std::string>& variable) {
  if (variable && variable->starts_with('/')) return withoutTrailingSlashes(*variable);
  const auto account = userAccount();
  if (!account || !account->home.starts_with('/')) return std::nullopt;
  return withoutTrailingSlashes(account->home);
}

} // namespace tallowmere
