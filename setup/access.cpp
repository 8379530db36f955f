#include "setup/access.h"

#include <string>
#include <utility>

namespace tallowmere {

void folderAccessTest(Loop& loop, Services& services, Queue& queue, UserFolder folder,
                      std::function<void(FolderAccess)> completion) {
  queue.async([&loop, &services, folder, completion = std::move(completion)]() mutable {
    const auto path = services.userFolder(folder);
    const FolderAccess answer = path ? services.folderAccess(*path) : FolderAccess::refused;
    loop.post([completion = std::move(completion), answer] { completion(answer); });
  });
}

void accessibilityReset(Loop& loop, Services& services, std::function<void(bool)> completion) {
  loop.global().async([&loop, &services, completion = std::move(completion)]() mutable {
    const bool done = services.resetAccessibility();
    loop.post([completion = std::move(completion), done] { completion(done); });
  });
}

void fileManagerLook(Loop& loop, Services& services,
                     std::function<void(std::vector<UnreadableFileManager>)> completion) {
  loop.global().async([&loop, &services, completion = std::move(completion)]() mutable {
    auto found = services.unreadableFileManagers();
    loop.post([completion = std::move(completion), found = std::move(found)]() mutable {
      completion(std::move(found));
    });
  });
}

void fileManagerRestart(Loop& loop, Services& services, std::string name,
                        std::function<void(bool)> completion) {
  loop.global().async(
      [&loop, &services, name = std::move(name), completion = std::move(completion)]() mutable {
        const bool started = services.restartFileManager(name);
        loop.post([completion = std::move(completion), started] { completion(started); });
      });
}

} // namespace tallowmere
