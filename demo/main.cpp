// The road of one drop, headless: the real program on the simulated desktop files the
// practice folder's Sample.txt into Clients/Juniper Studio/2026/Invoices by dragging it down
// a cascade of cards, then undoes it. Each status text is printed with its virtual time and
// each change of the cards is drawn into a PNG frame. Then the same file, dragged from another
// application into the edge zone, is filed through the Destinations card, and the drop history
// is printed as the status menu shows it.
#include "app/messages.h"
#include "demo/frames.h"
#include "demo/world.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

using namespace tallowmere;

namespace {

void printTree(const std::string& title, const std::string& root) {
  std::printf("\n%s\n", title.c_str());
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    const auto relative = std::filesystem::relative(entry, root);
    const auto depth = std::distance(relative.begin(), relative.end()) - 1;
    std::printf("  %s%s%s\n", std::string(static_cast<std::size_t>(depth) * 2, ' ').c_str(),
                entry.filename().c_str(), std::filesystem::is_directory(entry) ? "/" : "");
  }
}

// The drops of the history as "Recent Drops" in the status menu shows them, newest first, each
// with what its own submenu says of it.
void printHistory(World& world) {
  std::printf("\n%s:\n", message::recentDrops);
  const Menu& menu = world.bar.item()->open();
  const auto drops = std::find_if(menu.items.begin(), menu.items.end(), [](const auto& item) {
    return !item->separator && item->title == message::recentDrops;
  });
  if (drops == menu.items.end() || !(*drops)->submenu) return;
  for (const auto& drop : (*drops)->submenu->items) {
    std::string standing;
    bool undoable = false;
    if (drop->submenu)
      for (const auto& part : drop->submenu->items) {
        if (part->title == message::undoDrop)
          undoable = part->enabled;
        else if (part->title != message::revealDrop)
          standing = part->title;
      }
    if (drop->submenu && standing.empty())
      standing = undoable ? "can be undone" : "cannot be undone";
    std::printf("  %s%s\n", drop->title.c_str(),
                standing.empty() ? "" : ("  [" + standing + "]").c_str());
  }
}

std::string freshFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/tallowmere-demo-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return std::filesystem::canonical(pattern).string();
}

int run() {
  const std::string folder = freshFolder();
  World world(folder);
  Frames frames(world, folder + "/frames");
  world.onStatus = [](double at, const std::string& text) {
    std::printf("[%7.3f s] %s\n", at, text.c_str());
  };
  std::printf("[%7.3f s] %s\n", world.loop.uptime(), world.status().c_str());

  world.app->openTest();
  std::string practice;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("Tallowmere Test ")) practice = entry.path();
  }
  std::printf("Practice folder: %s\n", practice.c_str());
  printTree("Before the drop:", practice);
  std::printf("\n");

  world.showFolder(Url::file(practice, true));
  const auto play = [&](double seconds) {
    for (double passed = 0; passed < seconds - 1e-9; passed += 0.05) {
      world.wait(0.05);
      frames.capture();
    }
  };
  world.dragOnto("Sample.txt", "Clients");
  frames.capture();
  for (const auto& [depth, row] :
       {std::pair<std::size_t, const char*>{0, "Juniper Studio"}, {1, "2026"}, {2, "Invoices"}}) {
    world.rest(depth, row, 0);
    frames.capture();
    play(depth == 2 ? 0.1 : 0.25);
  }
  if (!world.release()) {
    std::fprintf(stderr, "demo: the drop was not taken (status: %s)\n", world.status().c_str());
    return 1;
  }
  frames.capture();
  play(0.7);
  printTree("\nAfter the drop:", practice);

  std::printf("\nUndo, from the status menu:\n");
  world.bar.item()->choose("Undo Last Move");
  world.settle();
  printTree("\nAfter the undo:", practice);
  if (world.status() != "Move undone") return 1;

  // The same file from an editor's window, through the edge zone on the right edge: the
  // Destinations card of the pinned folder, the recent one and the file manager's window.
  std::printf("\nThrough the edge zone, from another application:\n");
  world.app->destinations().pin(Url::file(practice + "/Clients", true));
  world.services.setFoldersInFileManagers({practice});
  frames.showZone = true;
  world.hand->pressOn(Url::file(practice + "/Sample.txt"), {1000, 800},
                      Application{"org.example.Editor", 77});
  world.hand->glide({1200, 600}, 0.2, 8);
  world.settle();
  frames.capture();
  const Rect zone = world.app->zone().frame().value_or(Rect{});
  world.hand->glide({zone.midX(), zone.midY()}, 0.1, 4);
  world.settle();
  frames.capture();
  play(0.1);
  for (const auto& [depth, row] :
       {std::pair<std::size_t, const char*>{0, "Clients"}, {1, "Juniper Studio"}, {2, "2026"}}) {
    world.rest(depth, row, 0);
    frames.capture();
    play(depth == 2 ? 0.1 : 0.25);
  }
  if (!world.release()) {
    std::fprintf(stderr, "demo: the zone's drop was not taken (status: %s)\n",
                 world.status().c_str());
    return 1;
  }
  frames.capture();
  play(0.7);
  printTree("\nAfter the drop through the edge zone:", practice);
  std::printf("Recent destinations:");
  for (const auto& recent : world.app->destinations().recent())
    std::printf(" %s", std::filesystem::relative(recent.path(), practice).c_str());
  std::printf("\n");

  printHistory(world);

  std::printf("\n%zu frames of the cards in %s\n", frames.count(), frames.folder().c_str());
  return std::filesystem::exists(practice + "/Clients/Juniper Studio/2026/Sample.txt") ? 0 : 1;
}

} // namespace

int main() {
  // Drawing needs no display: the cards are drawn offscreen, and Qt wants a private runtime
  // folder even so.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    std::string runtime =
        std::filesystem::temp_directory_path().string() + "/tallowmere-run-XXXXXX";
    if (::mkdtemp(runtime.data()) != nullptr) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  try {
    return run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo: %s\n", error.what());
    return 1;
  }
}
