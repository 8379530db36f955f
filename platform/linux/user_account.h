#pragma once

#include <optional>
#include <string>

namespace tallowmere {

// The process's user as the system's account database knows them.
struct UserAccount {
  std::string home;     // as the database gives it, which need not be absolute
  std::string fullName; // the first comma-separated part of the GECOS field; may be empty
};

// The entry of the process's real user; none when the database has none. Any thread.
std::optional<UserAccount> userAccount();

// The home folder that $HOME (`variable`) names when it is absolute, else the account's when
// that is; without trailing slashes. None when neither names one. Any thread.
std::optional<std::string> homeFolderOf(const std::optional<std::string>& variable);

} // namespace tallowmere
