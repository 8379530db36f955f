#pragma once

#include "setup/flow_content.h"

#include <memory>
#include <string>
#include <string_view>

namespace tallowmere {

// The first word of a full name split at spaces; empty when there is none.
std::string firstName(std::string_view fullName);

// The first-run setup window's view, read from the flow on every call.
class SetupContent final : public FlowContent {
  struct Key {
    explicit Key() = default;
  };

public:
  static std::shared_ptr<SetupContent> create(Loop& loop, std::shared_ptr<SetupFlow> flow,
                                              std::string firstName, bool reduceMotion);
  SetupContent(Key, Loop& loop, std::shared_ptr<SetupFlow> shown, std::string userName,
               bool withoutMotion);

  Screen screen() override { return setupScreen(); }
  SetupScreen setupScreen();

  const std::string firstName;
  const bool reduceMotion;

private:
  std::string title() const;
  std::string body() const;
  std::vector<PermissionRow> permissions() const;
  std::vector<ViewControl> actions();
};

} // namespace tallowmere
