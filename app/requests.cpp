#include "app/requests.h"

#include "app/messages.h"

#include <utility>

namespace tallowmere {
namespace {

Answer refused(const char* reason) {
  return {.refused = true, .text = reason};
}

// One line an item, as the menu shows it: a check mark, and what cannot be chosen now said
// so; the status line and the submenus as they are.
std::string menuText(const Menu& menu) {
  std::string text;
  for (const auto& item : menu.items) {
    if (item->separator) continue;
    text += item->checked ? "  \u2713 " : "    ";
    text += item->title;
    if (item->action && !item->enabled) text += std::string(" ") + message::itemUnavailable;
    text += '\n';
  }
  return text;
}

} // namespace

std::shared_ptr<Requests> Requests::create() {
  return std::make_shared<Requests>(Key());
}

void Requests::handle(Request request, LaunchChannel::Reply reply) {
  const Standing now = standing ? standing() : Standing{};
  switch (request) {
  case Request::open:
    reply(open());
    return;
  case Request::status:
    reply(status());
    return;
  case Request::pause:
  case Request::resume:
    reply(pause(request == Request::pause));
    return;
  case Request::reveal:
    if (now.busy) return reply(refused(message::busyFiling));
    if (!now.lastDrop) return reply(refused(message::nothingToReveal));
    if (!reveal || !reveal()) return reply(refused(message::revealFailed));
    return reply({});
  case Request::quit:
    if (now.busy) return reply(refused(message::busyFiling));
    // Answered first: the answer must leave before the program ends.
    reply({});
    if (quit) quit();
    return;
  case Request::undo:
    if (now.busy) return reply(refused(message::busyFiling));
    if (!now.undoable || !undo) return reply(refused(message::nothingToUndo));
    undo([reply, weak = weak_from_this()](const UndoOutcome& outcome) {
      if (const auto* failure = std::get_if<Failure>(&outcome))
        return reply({.refused = true, .text = failure->reason});
      const auto self = weak.lock();
      const auto after = self && self->standing ? self->standing() : Standing{};
      reply({.text = after.status});
    });
    return;
  }
}

Answer Requests::open() {
  if (bringUpWindow && bringUpWindow()) return {.text = message::windowInFront};
  const auto shown = menu ? menu() : nullptr;
  if (!shown) return {.text = message::runsInTray};
  return {.text =
              std::string(message::runsInTray) + " " + message::itsMenu + "\n" + menuText(*shown)};
}

Answer Requests::pause(bool wanted) {
  const Standing now = standing ? standing() : Standing{};
  // As the menu, which offers the pause only while the program can watch.
  if (now.routeless) return refused(message::nothingToPause);
  if (!now.trusted) return refused(message::notWatching);
  if (now.paused != wanted && togglePause) togglePause();
  return {};
}

Answer Requests::status() {
  const Standing now = standing ? standing() : Standing{};
  std::string text = now.status + "\n" + message::lastDrop + " ";
  if (!now.lastDrop) return {.text = text + message::noDrop + "\n"};
  text += *now.lastDrop;
  if (now.undoable) text += std::string(" ") + message::dropUndoable;
  return {.text = text + "\n"};
}

} // namespace tallowmere
