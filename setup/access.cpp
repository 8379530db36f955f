#include "setup/access.h"

#include <string>
#include <vector>

namespace tallowmere {

void folderAccessTest(Loop& loop, Services& services, Queue& queue, UserFolder folder,
                      std::function<void(bool)> completion) {
  queue.async([&loop, &services, folder, completion = std::move(completion)]() mutable {
    const auto path = services.userFolder(folder);
    const bool answer = path && services.readable(*path);
    loop.post([completion = std::move(completion), answer] { completion(answer); });
  });
}

void accessibilityReset(Loop& loop, Services& services, std::function<void(bool)> completion) {
  loop.global().async([&loop, &services, completion = std::move(completion)]() mutable {
    const auto status = services.run(
        resetTool, std::vector<std::string>(resetArguments.begin(), resetArguments.end()));
    loop.post([completion = std::move(completion), done = status == 0] { completion(done); });
  });
}

} // namespace tallowmere
