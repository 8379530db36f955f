#include "setup/setup_content.h"

#include "notices/messages.h"
#include "platform/messages.h"
#include "setup/messages.h"

namespace tallowmere {
namespace {

using Phase = SetupFlow::Phase;

template <typename Slot, typename... Arguments>
void call(const Slot& slot, Arguments&&... arguments) {
  if (const auto copy = slot) copy(std::forward<Arguments>(arguments)...);
}

std::string skippedNote(const std::set<SetupStep>& skipped) {
  if (skipped.empty()) return message::livesInThePanel;
  std::string folders;
  for (const SetupStep step : skipped) { // a set of steps orders them by raw value
    if (!folders.empty()) folders += ", ";
    folders += step.title();
  }
  return message::skippedAccess(folders);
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
    return firstName.empty() ? message::welcome : message::greeting(firstName);
  case SetupStep::desktop:
    return message::desktopGreeting;
  case SetupStep::documents:
    return message::documentsGreeting;
  case SetupStep::downloads:
    return message::downloadsGreeting;
  case SetupStep::ready:
    break;
  }
  if (flow->didDrop()) return message::nicelyFiled;
  if (flow->practice()) return message::tryADropTitle;
  return message::readyToFile;
}

std::string SetupContent::body() const {
  const SetupStep step = flow->step();
  if (step == SetupStep::accessibility && flow->recoveryMessage()) return *flow->recoveryMessage();
  if (step == SetupStep::ready && flow->didDrop()) return message::droppedBody;
  // A file manager that shows nothing would make the practice drop fail.
  if (step == SetupStep::ready && !flow->unreadableFileManagers().empty())
    return message::fileManagerNote(flow->unreadableFileManagers().front());
  if (step == SetupStep::ready && flow->practice())
    return flow->practiceRoad == SetupFlow::PracticeRoad::edgeZone ? message::practiceAtEdgeBody
                                                                   : message::practiceBody;
  if (step == SetupStep::accessibility && !flow->promptAsks())
    return message::desktopWideAccessibility;
  if (step.isFolder() && !flow->hasSettings(SettingsPage::folderAccess))
    return flow->phase() == Phase::denied ? message::folderRefused(step.title(), false)
                                          : message::folderExplanation(*step.directory());
  if (step == SetupStep::ready && flow->practiceRoad == SetupFlow::PracticeRoad::edgeZone)
    return message::readyAtEdgeExplanation;
  if (step == SetupStep::ready && flow->practiceRoad == SetupFlow::PracticeRoad::none)
    return message::readyWithoutDragsExplanation;
  return std::string(step.explanation());
}

std::vector<PermissionRow> SetupContent::permissions() const {
  std::vector<PermissionRow> rows;
  const SetupStep current = flow->step();
  for (const SetupStep step : SetupStep::allCases()) {
    if (step == SetupStep::ready) continue;
    if (step == SetupStep::accessibility && !flow->accessibilityStep) continue;
    PermissionRow row;
    row.symbol = step.symbol();
    row.title = step.title();
    if (step.rawValue() < current.rawValue()) {
      row.position = PermissionRow::Position::before;
      if (flow->skipped().contains(step)) {
        row.status = PermissionRow::Status::skipped;
        row.statusText = message::skippedStatus;
      } else if (flow->absent().contains(step)) {
        row.status = PermissionRow::Status::absent;
        row.statusText = message::noFolder;
      } else {
        row.status = PermissionRow::Status::allowed;
        row.statusText = message::allowedStatus;
      }
    } else if (step == current) {
      row.position = PermissionRow::Position::current;
      row.status = PermissionRow::Status::text;
      switch (flow->phase()) {
      case Phase::denied:
        row.statusText = message::needsAccess;
        break;
      case Phase::waiting:
        row.statusText = message::waitingForDesktop;
        break;
      case Phase::upcoming:
        row.statusText = message::upNext;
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
    std::vector<ViewControl> row{
        ViewControl::of({flow->practice() ? message::openAnotherTest : message::tryADrop, true,
                         false,
                         [weak] {
                           const auto held = weak.lock();
                           if (!held) return;
                           held->practice = true;
                           call(held->startPractice);
                         }}),
        ViewControl::spacer()};
    // A practice drop that no drag could reach would only fail.
    if (flow->practiceRoad == SetupFlow::PracticeRoad::none) row.erase(row.begin());
    const auto& unreadable = flow->unreadableFileManagers();
    if (!unreadable.empty() && unreadable.front().restartable &&
        unreadable.front().missingSetting.empty())
      row.push_back(
          ViewControl::of({message::restartButton(unreadable.front().name), !flow->restarting(),
                           false, [weak, name = unreadable.front().name] {
                             if (const auto held = weak.lock()) held->restartFileManager(name);
                           }}));
    row.push_back(ViewControl::of({message::finishSetup, true, true, act(&SetupFlow::finish)}));
    return row;
  }
  if (step.isFolder()) {
    const std::weak_ptr<SetupFlow> weak = flow;
    std::vector<ViewControl> row{
        ViewControl::of({message::skipFolder, phase != Phase::waiting, false,
                         [weak] {
                           if (const auto held = weak.lock()) held->advance(true);
                         }}),
        ViewControl::spacer()};
    if (phase == Phase::denied && flow->hasSettings(SettingsPage::folderAccess))
      row.push_back(
          ViewControl::of({message::openSettings, true, false, act(&SetupFlow::settings)}));
    row.push_back(
        ViewControl::of({phase == Phase::denied ? message::checkAgainOnStep : message::allowAccess,
                         phase != Phase::waiting, true, act(&SetupFlow::request)}));
    return row;
  }
  if (phase == Phase::waiting) return accessibilityActions();
  return {ViewControl::spacer(),
          ViewControl::of({message::allowAccessibility, true, true, act(&SetupFlow::request)})};
}

SetupScreen SetupContent::setupScreen() {
  SetupScreen screen;
  const SetupStep step = flow->step();
  screen.step = step.rawValue();
  screen.ready = step == SetupStep::ready;
  screen.reduceMotion = reduceMotion;
  screen.product = message::productName;
  const int leftOut = flow->accessibilityStep ? 0 : 1;
  screen.header = screen.ready   ? message::setupComplete
                  : leftOut == 0 ? message::stepOfFour(step.rawValue() + 1)
                                 : message::stepOf(step.rawValue() + 1 - leftOut, 4 - leftOut);
  screen.title = title();
  screen.body = body();
  if (screen.ready) {
    screen.alwaysCopyLabel = message::alwaysCopy;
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
    screen.privacyNote = message::privacyNote;
    screen.privacy =
        ViewButton{message::privacyPolicy, true, false, [weak = std::weak_ptr<SetupFlow>(flow)] {
                     if (const auto held = weak.lock()) call(held->showPrivacy);
                   }};
  }
  screen.actions = actions();
  screen.confirmation =
      confirmation(step == SetupStep::accessibility && flow->phase() == Phase::waiting);
  return screen;
}

} // namespace tallowmere
