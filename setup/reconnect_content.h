#pragma once

#include "setup/flow_content.h"

#include <memory>

namespace tallowmere {

// The reconnect window's view, read from the flow on every call.
class ReconnectContent final : public FlowContent {
  struct Key {
    explicit Key() = default;
  };

public:
  static std::shared_ptr<ReconnectContent> create(Loop& loop, std::shared_ptr<SetupFlow> flow);
  ReconnectContent(Key, Loop& loop, std::shared_ptr<SetupFlow> shown)
      : FlowContent(loop, std::move(shown)) {}

  Screen screen() override { return reconnectScreen(); }
  ReconnectScreen reconnectScreen();
};

} // namespace tallowmere
