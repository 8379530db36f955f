// Every text the program shows speaks this desktop: the literals of the messages headers and
// of the views, and everything the windows, the menu, the tooltip and the alerts show along
// the road of the user.
#include "demo/world.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/state_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <variant>

namespace tallowmere::testing {
namespace {

// The other desktop's words, each as a whole word: "option" inside a sentence is fine, the
// key "Option" is not.
const std::regex& otherDesktopWords() {
  static const std::regex words(
      R"((^|[^A-Za-z])(Finder|[Mm]ac ?OS|Option|[Mm]enu[ -]bar|tccutil|[Xx]-apple))"
      R"(($|[^A-Za-z]))");
  return words;
}

struct Seen {
  std::string where;
  std::string text;
};

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The string literals of a C++ or QML source, escapes decoded, comments left out, and
// literals that follow each other with only white space between read as one, as the
// compiler reads them.
std::vector<std::string> literals(const std::string& source) {
  std::vector<std::string> found;
  bool joinable = false;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < source.size() ? source[k] : '\0'; };
  while (i < source.size()) {
    const char c = source[i];
    if (c == '/' && at(i + 1) == '/') {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (c == '/' && at(i + 1) == '*') {
      const auto end = source.find("*/", i + 2);
      i = end == std::string::npos ? source.size() : end + 2;
      continue;
    }
    if (c == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(source[i - 1]))) {
      ++i; // a digit separator or an apostrophe of a word
      continue;
    }
    if (c != '"' && c != '\'') {
      if (!std::isspace(static_cast<unsigned char>(c))) joinable = false;
      ++i;
      continue;
    }
    std::string text;
    for (++i; i < source.size() && source[i] != c; ++i) {
      if (source[i] != '\\') {
        text += source[i];
        continue;
      }
      const char e = at(++i);
      if (e == 'u' || e == 'x') {
        const std::size_t digits = e == 'u' ? 4 : 2;
        appendUtf8(text, static_cast<char32_t>(std::stoul(source.substr(i + 1, digits), 0, 16)));
        i += digits;
      } else {
        text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    ++i;
    if (c == '"' && joinable && !found.empty())
      found.back() += text;
    else
      found.push_back(text);
    joinable = c == '"';
  }
  return found;
}

class Texts : public ::testing::Test {
protected:
  Texts() : world(tmp.path()) {
    world.services.setResource("privacy.txt", (source / "resources/privacy.txt").string());
    world.services.setResource("terms.txt", (source / "resources/terms.txt").string());
  }

  void see(const std::string& where, const std::string& text) {
    if (!text.empty()) seen.push_back({where, text});
  }
  void see(const std::string& where, const ViewButton& button) { see(where, button.title); }
  void see(const std::string& where, const std::vector<ViewControl>& controls) {
    for (const auto& control : controls) {
      if (control.kind == ViewControl::Kind::button) see(where + ", button", control.button);
    }
  }
  void see(const std::string& where, const std::optional<Confirmation>& asked) {
    if (!asked) return;
    see(where + ", question", asked->title);
    see(where + ", question", asked->message);
    see(where + ", question", asked->cancel);
    see(where + ", question", asked->destructive);
  }
  void see(const std::string& where, const Menu& menu) {
    for (const auto& item : menu.items) {
      see(where, item->title);
      if (item->submenu) see(where + " \u203A " + item->title, *item->submenu);
    }
  }

  SimWindows::SimWindow* window() const {
    return static_cast<SimWindows::SimWindow*>(world.app->setup().window.get());
  }
  SetupFlow& flow() const { return *world.app->setup().flow; }

  // The window on the screen, and the question that its one asking button opens.
  void lookAtWindow(const std::string& where) {
    const auto shown = window()->content()->screen();
    see(where + ", window title", window()->title());
    std::vector<ViewControl> actions;
    if (const auto* setup = std::get_if<SetupScreen>(&shown)) {
      ++setupScreens;
      for (const auto* text : {&setup->product, &setup->header, &setup->title, &setup->body,
                               &setup->privacyNote, &setup->alwaysCopyLabel, &setup->readyNote})
        see(where, *text);
      for (const auto& row : setup->permissions) {
        see(where + ", permission", row.title);
        see(where + ", permission", row.statusText);
      }
      if (setup->privacy) see(where + ", privacy", *setup->privacy);
      see(where, setup->actions);
      see(where, setup->confirmation);
      actions = setup->actions;
    } else if (const auto* reconnect = std::get_if<ReconnectScreen>(&shown)) {
      ++reconnectScreens;
      see(where, reconnect->title);
      see(where, reconnect->body);
      see(where, reconnect->actions);
      see(where, reconnect->confirmation);
      actions = reconnect->actions;
    }
    for (const auto& control : actions) {
      const auto& button = control.button;
      if (control.kind != ViewControl::Kind::button || !button.enabled || !button.action ||
          !button.title.ends_with("\u2026"))
        continue;
      button.action(); // asks before it acts
      const auto asked = window()->content()->screen();
      std::visit(
          [&](const auto& screen) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(screen)>, NoticeScreen>) {
              if (screen.confirmation) ++questions;
              see(where + " after " + button.title, screen.confirmation);
              if (screen.confirmation) screen.confirmation->cancel.action();
            }
          },
          asked);
    }
  }

  // Every step in every phase, and the Accessibility step through its re-check and resets.
  void walkFlow(const std::string& window) {
    for (const bool asks : {true, false}) {
      world.desktop.setTrustPromptAsks(asks);
      const std::string mode = window + (asks ? ", the desktop asks" : ", a desktop-wide switch");
      world.desktop.setTrusted(false);
      flow().trustChanged(false);
      flow().step = SetupStep::accessibility;
      flow().phase = SetupFlow::Phase::upcoming;
      flow().recoveryMessage = std::nullopt;
      lookAtWindow(mode + ", Accessibility");
      flow().request();
      lookAtWindow(mode + ", Accessibility asked");
      flow().request();
      lookAtWindow(mode + ", Accessibility asked again");

      std::function<void(bool)> answer;
      const auto reset = flow().resetAccessibility;
      flow().resetAccessibility = [&answer](std::function<void(bool)> done) {
        answer = std::move(done);
      };
      for (const bool done : {false, true}) {
        flow().resetConfirmed();
        lookAtWindow(mode + ", resetting");
        if (answer) answer(done);
        answer = nullptr;
        lookAtWindow(mode + (done ? ", reset" : ", reset failed"));
      }
      flow().resetAccessibility = reset;

      for (const SetupStep step : SetupStep::allCases()) {
        for (const auto phase :
             {SetupFlow::Phase::upcoming, SetupFlow::Phase::waiting, SetupFlow::Phase::denied}) {
          flow().recoveryMessage = std::nullopt;
          flow().step = step;
          flow().phase = phase;
          lookAtWindow(mode + ", " + std::string(step.title()) + " in phase " +
                       std::to_string(static_cast<int>(phase)));
        }
      }
      flow().step = SetupStep::ready;
      for (const auto& skipped :
           {std::set<SetupStep>{SetupStep::documents},
            std::set<SetupStep>{SetupStep::desktop, SetupStep::documents, SetupStep::downloads}}) {
        flow().skipped = skipped;
        lookAtWindow(mode + ", ready with skipped folders");
      }
      flow().skipped = {};
      flow().practice = true;
      lookAtWindow(mode + ", ready while practising");
      flow().didDrop = true;
      lookAtWindow(mode + ", ready after the practice drop");
      flow().practice = false;
      flow().didDrop = false;
    }
    world.desktop.setTrusted(true);
    world.desktop.setTrustPromptAsks(true);
  }

  void lookAtMenu(const std::string& where) {
    ++menus;
    see("menu, " + where, world.bar.item()->open());
  }

  // Where the cascade of the file manager's "Clients" leads, down to Invoices, released.
  bool dropIntoInvoices(const std::string& item) {
    world.files->refresh();
    world.dragOnto(item, "Clients");
    if (world.app->cascade().views().size() != 1) return false;
    world.rest(0, "Juniper Studio", 0.25);
    world.rest(1, "2026", 0.25);
    world.rest(2, "Invoices", 0.1);
    const bool taken = world.release();
    world.settle();
    world.wait(0.7);
    return taken;
  }

  const std::filesystem::path source = TALLOWMERE_SOURCE_DIR;
  StateFolder state;
  TemporaryFolder tmp;
  World world;
  std::vector<Seen> seen;
  int setupScreens = 0;
  int reconnectScreens = 0;
  int questions = 0;
  int menus = 0;
};

TEST_F(Texts, NoOtherDesktopWords) {
  // What the sources spell: every messages header and every view.
  std::size_t headers = 0;
  std::size_t views = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    const auto relative = std::filesystem::relative(entry.path(), source).generic_string();
    if (relative.starts_with("build") || relative.starts_with(".") ||
        relative.starts_with("tests/") || !entry.is_regular_file())
      continue;
    const auto name = entry.path().filename().string();
    const bool header = name == "messages.h";
    const bool view = relative.starts_with("platform/qt/qml/") && name.ends_with(".qml");
    const bool resource = relative.starts_with("resources/") &&
                          (name.ends_with(".txt") || name.ends_with(".desktop"));
    if (resource) see(relative, readWhole(entry.path()));
    if (!header && !view) continue;
    ++(header ? headers : views);
    for (const auto& text : literals(readWhole(entry.path())))
      see(relative, text);
  }
  EXPECT_GE(headers, 5u) << "the messages headers of the subsystems";
  EXPECT_GE(views, 4u) << "the views of the windows";

  // The menu and the tooltip in each state of watching.
  lookAtMenu("listening");
  world.app->togglePause();
  lookAtMenu("paused");
  world.app->togglePause();
  world.desktop.setTrusted(false);
  world.wait(1.3);
  lookAtMenu("without trust");
  world.desktop.setTrusted(true);
  world.wait(1.3);

  // A move, its undo, a copy, a refused copy and the copy's undo, from the file manager.
  const ScopedEnvironment dataHome("XDG_DATA_HOME", tmp / "data");
  makeFolders(tmp / "data");
  world.app->openTest();
  std::string practice;
  for (const auto& name : entryNames(tmp.path())) {
    if (name.starts_with("Tallowmere Test ")) practice = tmp / name;
  }
  ASSERT_FALSE(practice.empty());
  world.showFolder(Url::file(practice, true));
  EXPECT_TRUE(dropIntoInvoices("Sample.txt"));
  lookAtMenu("after a move");
  world.app->filer().undo();
  world.settle();
  world.app->saveCopy(true);
  EXPECT_TRUE(dropIntoInvoices("Sample.txt"));
  lookAtMenu("after a copy");
  EXPECT_FALSE(dropIntoInvoices("Sample.txt") && world.services.alerts().empty())
      << "a second copy of the same name is refused";
  world.app->filer().undo();
  world.settle();
  world.app->saveCopy(false);
  // Over a file, which is no folder to open.
  world.files->refresh();
  world.dragOnto("Sample Folder", "Sample.txt", 0.5);
  world.release();
  world.settle();
  world.services.setStorable(false);
  world.app->toggleCopy();
  world.app->toggleCopy();
  world.services.setStorable(true);

  // The notices, as the menu opens them, and one that this copy lacks.
  const auto notices = world.bar.item()->open().items;
  for (const auto& item : notices) {
    if (!item->submenu || item->title != message::privacyAndTerms) continue;
    for (const auto& notice : item->submenu->items) {
      notice->action();
      const auto& shown = *world.windows.windows().back();
      see("notice window title", shown.title());
      const auto screen = std::get<NoticeScreen>(shown.content()->screen());
      see("notice", screen.title);
      for (const auto& paragraph : screen.paragraphs)
        see("notice", paragraph.text);
    }
    world.services.setResource("terms.txt", std::nullopt);
    item->submenu->items.back()->action();
  }

  // The setup window and the reconnect window through all their screens.
  world.app->setup().show(false);
  walkFlow("setup");
  world.app->setup().dismiss();
  world.app->setup().show(true);
  walkFlow("reconnect");
  world.app->setup().dismiss();

  // A copy started from a read-only removable disk.
  SimServices removable;
  SimStatusBar removableBar;
  SimWindows removableWindows;
  removable.setProgramPath("/media/user/disk/tallowmere");
  removable.setReadOnly(true);
  App::create({world.loop, world.desktop, world.tree, world.fs, world.panels, removableBar,
               removable, removableWindows})
      ->applicationDidFinishLaunching();
  for (const auto& alert : removable.alerts()) {
    see("alert title", alert.title);
    see("alert", alert.text);
  }

  for (const auto& tooltip : world.bar.item()->tooltips())
    see("tooltip", tooltip);
  for (const auto& alert : world.services.alerts()) {
    see("alert title", alert.title);
    see("alert", alert.text);
  }

  EXPECT_GE(menus, 5);
  EXPECT_GE(setupScreens, 50);
  EXPECT_GE(reconnectScreens, 50);
  EXPECT_GE(questions, 1) << "the question before a reset";
  EXPECT_GE(world.bar.item()->tooltips().size(), 15u);
  EXPECT_GE(world.services.alerts().size(), 2u) << "the refused copy and the missing notice";
  EXPECT_EQ(removable.alerts().size(), 1u);

  for (const auto& [where, text] : seen) {
    EXPECT_FALSE(std::regex_search(text, otherDesktopWords()))
        << where << " says the other desktop's words: \u201C" << text << "\u201D";
  }
}

} // namespace
} // namespace tallowmere::testing
