#include "finder/finder_hit.h"

#include "filing/filing.h"
#include "finder/messages.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tallowmere::FinderHit {
namespace {

constexpr std::array<Role, 12> acceptedRoles{
    Role::image, Role::staticText, Role::group,
    Role::row,   Role::cell,       Role::button,
    Role::icon,  Role::textField,  Role::disclosureTriangle,
    Role::link,  Role::layoutItem, Role::unknown};

// However slowly the application answers, the probe hears back in time for the pause it
// asked about.
constexpr double resolutionDeadline = 0.25;
constexpr double systemWideTimeout = 0.09;
constexpr double walkedTimeout = 0.07;
constexpr int walkLimit = 7; // the hit element and six ancestors
constexpr std::size_t firstPass = 10;
constexpr std::size_t cellGrandchildren = 5;
constexpr std::size_t secondPass = 20;
constexpr std::size_t rolesNamed = 3;

bool accepted(Role role) {
  return std::find(acceptedRoles.begin(), acceptedRoles.end(), role) != acceptedRoles.end();
}

std::optional<std::string> text(const std::optional<AttributeValue>& value) {
  if (!value) return std::nullopt;
  if (const auto* t = std::get_if<std::string>(&*value)) return *t;
  return std::nullopt;
}

std::optional<Role> roleOf(const std::optional<AttributeValue>& value) {
  if (!value) return std::nullopt;
  if (const auto* r = std::get_if<Role>(&*value)) return *r;
  return std::nullopt;
}

std::vector<Element> elements(const std::optional<AttributeValue>& value) {
  std::vector<Element> list;
  if (!value) return list;
  if (const auto* found = std::get_if<std::vector<Element>>(&*value)) {
    for (const auto& e : *found)
      if (e) list.push_back(e);
  }
  return list;
}

// A path text with a NUL would be cut short where the system reads it.
bool hasNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

bool usableName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != ".." &&
         !hasNul(name);
}

// Out-of-range values would make the conversion undefined.
float single(double value) {
  return static_cast<float>(
      std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Whether the resolution's deadline has passed; its answer is then "unavailable".
struct Deadline {
  ElementTree& tree;
  double at;
  bool passed() const { return tree.clock() >= at; }
};

// The distinct file URLs that a row's cells, and the first children of those cells, carry.
std::vector<Url> rowURLs(ElementTree& tree, const Element& row, const Deadline& deadline) {
  std::vector<Element> children = elements(attribute(tree, row, Attribute::children));
  std::vector<Url> found;
  auto take = [&](const Element& child) {
    const auto url = directURL(tree, child);
    // One location counts once, however it is spelled (a trailing slash, "localhost", dots).
    const auto same = [&](const Url& other) {
      return other.standardizedFileURL().path() == url->standardizedFileURL().path();
    };
    if (url && std::none_of(found.begin(), found.end(), same)) found.push_back(*url);
    return url.has_value();
  };

  const std::size_t first = std::min(children.size(), firstPass);
  for (std::size_t i = 0; i < first && !deadline.passed(); ++i) {
    const Element child = children[i]; // the list grows below
    if (take(child)) continue;
    if (roleOf(attribute(tree, child, Attribute::role)) != Role::cell) continue;
    const auto inner = elements(attribute(tree, child, Attribute::children));
    children.insert(children.end(), inner.begin(),
                    inner.begin() +
                        static_cast<std::ptrdiff_t>(std::min(inner.size(), cellGrandchildren)));
  }
  const std::size_t second = std::min(children.size(), secondPass);
  for (std::size_t i = 0; i < second && !deadline.passed(); ++i)
    take(children[i]);
  return found;
}

Result noFolder(const std::vector<Role>& roles) {
  std::string message = message::noFolderURL;
  for (std::size_t i = 0; i < roles.size() && i < rolesNamed; ++i) {
    if (i > 0) message += " / ";
    message += roleName(roles[i]);
  }
  return {std::nullopt, message};
}

} // namespace

std::optional<AttributeValue> attribute(ElementTree& tree, const Element& element, Attribute name) {
  if (!element) return std::nullopt;
  return tree.attribute(element, name);
}

Element element(const std::optional<AttributeValue>& value) {
  if (!value) return nullptr;
  if (const auto* found = std::get_if<Element>(&*value)) return *found;
  return nullptr;
}

std::optional<Url> fileURL(const std::optional<AttributeValue>& value) {
  if (!value) return std::nullopt;
  std::optional<Url> candidate;
  if (const auto* t = std::get_if<std::string>(&*value)) {
    if (t->starts_with("/")) {
      try {
        candidate = Url::file(*t);
      } catch (const std::invalid_argument&) {
        return std::nullopt; // a NUL: no file has that path
      }
    } else {
      candidate = Url::dragged(*t);
    }
  } else if (const auto* url = std::get_if<Url>(&*value)) {
    candidate = *url;
  }
  // File-reference URLs do not exist here, so the candidate is its own file-path form.
  if (!candidate || !candidate->isFileURL()) return std::nullopt;
  return candidate;
}

std::optional<Url> directURL(ElementTree& tree, const Element& element) {
  if (auto url = fileURL(attribute(tree, element, Attribute::url))) return url;
  return fileURL(attribute(tree, element, Attribute::filename));
}

std::optional<Url> folder(FileSystem& fs, const Url& url) {
  if (!url.isFileURL()) return std::nullopt;
  FileStatus status;
  try {
    status = fs.status(url.path());
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  // The status describes a final link as itself; packages and alias files do not exist here.
  if (status.kind() != FileStatus::directory) return std::nullopt;
  return Url::file(Filing::canonical(fs, url).path(), true);
}

Result checked(FileSystem& fs, const Url& url) {
  if (auto found = folder(fs, url)) return {std::move(found), message::folderDetected};
  return {std::nullopt, message::notAccessibleFolder};
}

namespace {

Result walk(ElementTree& tree, FileSystem& fs, std::int32_t pid, Point at,
            const Deadline& deadline) {
  const Element system = tree.systemWide();
  tree.setDeadline(system, deadline.at);
  tree.setTimeout(system, systemWideTimeout);
  const ElementAtPoint hit = tree.elementAt(system, single(at.x), single(at.y));
  if (hit.result != ElementAtPoint::success) return {std::nullopt, message::hitTestUnavailable};
  if (!hit.element) return {std::nullopt, message::outsideFileManager};
  const auto owner = tree.pid(hit.element);
  if (!owner || *owner != pid) return {std::nullopt, message::outsideFileManager};

  std::vector<Role> roles;
  std::optional<std::string> name;
  Element current = hit.element;
  for (int visited = 1; !deadline.passed(); ++visited) {
    tree.setTimeout(current, walkedTimeout);
    const auto role = roleOf(attribute(tree, current, Attribute::role));
    if (!role || !accepted(*role)) break;
    roles.push_back(*role);

    if (const auto url = directURL(tree, current)) return checked(fs, *url);
    if (const auto filename = text(attribute(tree, current, Attribute::filename));
        filename && usableName(*filename))
      name = *filename; // the outermost one wins

    if (*role == Role::row || *role == Role::cell) {
      const auto urls = rowURLs(tree, current, deadline);
      if (urls.size() >= 2) return {std::nullopt, message::ambiguousRow};
      if (urls.size() == 1) return checked(fs, urls.front());
    }

    if (visited == walkLimit) break;
    current = element(attribute(tree, current, Attribute::parent));
    if (!current) break;
  }

  // A row may stand for an item inside an expanded subfolder, not in the folder shown.
  const bool metRow = std::find(roles.begin(), roles.end(), Role::row) != roles.end();
  if (name && !metRow && !deadline.passed()) {
    const Element window = element(attribute(tree, hit.element, Attribute::window));
    const auto shown = fileURL(attribute(tree, window, Attribute::document));
    if (const auto base = shown ? folder(fs, *shown) : std::nullopt)
      return checked(fs, base->appendingFolder(*name));
  }
  Result none = noFolder(roles);
  if (!deadline.passed()) none.unreadableView = text(attribute(tree, hit.element, Attribute::view));
  return none;
}

} // namespace

Result resolve(ElementTree& tree, FileSystem& fs, std::int32_t pid, Point at) {
  const Deadline deadline{tree, tree.clock() + resolutionDeadline};
  Result result = walk(tree, fs, pid, at, deadline);
  // What was missed in the time had no chance to be read.
  if (deadline.passed()) return {std::nullopt, message::hitTestUnavailable};
  return result;
}

} // namespace tallowmere::FinderHit
