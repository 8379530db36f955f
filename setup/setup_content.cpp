#include "setup/setup_content.h"

#include "setup/messages.h"

namespace tallowmere {
namespace {

using Phase = SetupFlow::Phase;

template <typename Slot, typename... Arguments>
void call(const Slot& slot, Arguments&&... arguments) {
  if (const auto copy = slot) copy(std::forward<Arguments>(arguments)...);
}

std::string skippedNote(const std::set<SetupStep>& skipped) {
  if (skipped.empty())
    return "Tallowmere lives in the menu bar. Click its folder icon for Reveal Last Drop and "
           "Undo.";
  std::string folders;
  for (const SetupStep step : skipped) { // a set of steps orders them by raw value
    if (!folders.empty()) folders += ", ";
    folders += step.title();
  }
  return "Skipped access to " + folders + ". Revisit Permissions in the menu bar at any time.";
}

} // namespace

std::string firstName(std::string_view fullName) {
  const auto start = fullName.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  const auto rest = fullName.substr(start);
  return std::string(rest.substr(0, rest.find(' ')));
}

std::shared_ptr<SetupContent> SetupContent::create(Loop& loop, std::shared_ptr<SetupFlow> flow,
                                                   std::string firstName, bool reduceMotion) {
  auto content = std::make_shared<SetupContent>(Key(), loop, std::move(flow), std::move(firstName),
                                                reduceMotion);
  content->follow();
  return content;
}

SetupContent::SetupContent(Key, Loop& loop, std::shared_ptr<SetupFlow> shown, std::string userName,
                           bool withoutMotion)
    : FlowContent(loop, std::move(shown)), firstName(std::move(userName)),
      reduceMotion(withoutMotion) {}

std::string SetupContent::title() const {
  switch (flow->step()) {
  case SetupStep::accessibility:
    return firstName.empty() ? "Welcome to Tallowmere." : "Hi, " + firstName + ".";
  case SetupStep::desktop:
    return "Start with your desktop.";
  case SetupStep::documents:
    return "Next, your documents.";
  case SetupStep::downloads:
    return "One last folder.";
  case SetupStep::ready:
    break;
  }
  if (flow->didDrop()) return "Nicely filed.";
  if (flow->practice()) return "Try a drop in Finder.";
  return "You're ready to file.";
}

std::string SetupContent::body() const {
  const SetupStep step = flow->step();
  if (step == SetupStep::accessibility && flow->recoveryMessage()) return *flow->recoveryMessage();
  if (step == SetupStep::ready && flow->didDrop())
    return "Your drop landed in Finder. Use the folder icon in the menu bar to reveal it or undo "
           "the last drop.";
  if (step == SetupStep::ready && flow->practice())
    return "Drag Sample.txt or Sample Folder over Clients. Follow Juniper Studio \u2192 2026 "
           "\u2192 Invoices and release.";
  if (step == SetupStep::accessibility && !flow->promptAsks())
    return message::desktopWideAccessibility;
  return std::string(step.explanation());
}

std::vector<PermissionRow> SetupContent::permissions() const {
  std::vector<PermissionRow> rows;
  const SetupStep current = flow->step();
  for (const SetupStep step : SetupStep::allCases()) {
    if (step == SetupStep::ready) continue;
    PermissionRow row;
    row.symbol = step.symbol();
    row.title = step.title();
    if (step.rawValue() < current.rawValue()) {
      row.position = PermissionRow::Position::before;
      if (flow->skipped().contains(step)) {
        row.status = PermissionRow::Status::skipped;
        row.statusText = "Skipped";
      } else {
        row.status = PermissionRow::Status::allowed;
        row.statusText = "Allowed";
      }
    } else if (step == current) {
      row.position = PermissionRow::Position::current;
      row.status = PermissionRow::Status::text;
      switch (flow->phase()) {
      case Phase::denied:
        row.statusText = "Needs access";
        break;
      case Phase::waiting:
        row.statusText = "Waiting for macOS";
        break;
      case Phase::upcoming:
        row.statusText = "Up next";
        break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ViewControl> SetupContent::actions() {
  const SetupStep step = flow->step();
  const Phase phase = flow->phase();
  if (step == SetupStep::ready) {
    const std::weak_ptr<SetupFlow> weak = flow;
    return {ViewControl::of({flow->practice() ? "Open another test" : "Try a drop", true, false,
                             [weak] {
                               const auto held = weak.lock();
                               if (!held) return;
                               held->practice = true;
                               call(held->startPractice);
                             }}),
            ViewControl::spacer(),
            ViewControl::of({"Finish setup", true, true, act(&SetupFlow::finish)})};
  }
  if (step.isFolder()) {
    const std::weak_ptr<SetupFlow> weak = flow;
    std::vector<ViewControl> row{
        ViewControl::of({"Skip this folder", phase != Phase::waiting, false,
                         [weak] {
                           if (const auto held = weak.lock()) held->advance(true);
                         }}),
        ViewControl::spacer()};
    if (phase == Phase::denied)
      row.push_back(ViewControl::of({"Open Settings", true, false, act(&SetupFlow::settings)}));
    row.push_back(ViewControl::of({phase == Phase::denied ? "Check again" : "Allow access",
                                   phase != Phase::waiting, true, act(&SetupFlow::request)}));
    return row;
  }
  if (phase == Phase::waiting) return accessibilityActions();
  return {ViewControl::spacer(),
          ViewControl::of({"Allow Accessibility", true, true, act(&SetupFlow::request)})};
}

SetupScreen SetupContent::setupScreen() {
  SetupScreen screen;
  const SetupStep step = flow->step();
  screen.step = step.rawValue();
  screen.ready = step == SetupStep::ready;
  screen.reduceMotion = reduceMotion;
  screen.header =
      screen.ready ? "Setup complete" : "Step " + std::to_string(step.rawValue() + 1) + " of 4";
  screen.title = title();
  screen.body = body();
  if (screen.ready) {
    screen.alwaysCopy = flow->alwaysCopy();
    screen.setAlwaysCopy = [weak = std::weak_ptr<SetupFlow>(flow)](bool value) {
      const auto held = weak.lock();
      if (!held) return;
      held->alwaysCopy = value;
      call(held->setCopy, value);
    };
    screen.startAtLoginTitle = message::startAtLogin;
    screen.startAtLogin = flow->startAtLogin();
    screen.setStartAtLogin = [weak = std::weak_ptr<SetupFlow>(flow)](bool value) {
      if (const auto held = weak.lock()) call(held->setLogin, value);
    };
    screen.readyNote = skippedNote(flow->skipped());
  } else {
    screen.permissions = permissions();
    screen.privacy =
        ViewButton{"Privacy Policy", true, false, [weak = std::weak_ptr<SetupFlow>(flow)] {
                     if (const auto held = weak.lock()) call(held->showPrivacy);
                   }};
  }
  screen.actions = actions();
  screen.confirmation =
      confirmation(step == SetupStep::accessibility && flow->phase() == Phase::waiting);
  return screen;
}

} // namespace tallowmere
