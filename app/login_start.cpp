#include "app/login_start.h"

#include "app/messages.h"

#include <system_error>

namespace tallowmere {

std::shared_ptr<LoginStart> LoginStart::create(Services& services) {
  return std::make_shared<LoginStart>(Key(), services);
}

void LoginStart::read() {
  on_ = services_.startsAtLogin();
  if (const auto tell = changed) tell(on_);
}

void LoginStart::set(bool on) {
  try {
    services_.setStartsAtLogin(on);
    on_ = on;
  } catch (const std::system_error&) {
    if (const auto tell = note) tell(message::startAtLoginNotChanged);
  }
  if (const auto tell = changed) tell(on_);
}

} // namespace tallowmere
