#include "platform/sim/sim_element_tree.h"

#include <algorithm>
#include <stdexcept>

namespace tallowmere {
namespace {

const SimElement* simulated(const Element& element) {
  return dynamic_cast<const SimElement*>(element.get());
}

} // namespace

SimElement::SimElement(SimElement* parent, Role role) : parent_(parent) {
  values_[Attribute::role] = role;
}

SimElement& SimElement::add(Role role) {
  children_.push_back(std::shared_ptr<SimElement>(new SimElement(this, role)));
  return *children_.back();
}

SimElement& SimElement::add(Role role, Rect frame) {
  return add(role).frame(frame);
}

SimElement& SimElement::frame(Rect frame) {
  frame_ = frame;
  return *this;
}

SimElement& SimElement::set(Attribute name, std::string text) {
  values_[name] = std::move(text);
  return *this;
}

SimElement& SimElement::set(Attribute name, Url url) {
  values_[name] = std::move(url);
  return *this;
}

SimElement& SimElement::set(Attribute name, const SimElement& element) {
  values_[name] = &element;
  return *this;
}

SimElement& SimElement::set(Attribute name, std::vector<const SimElement*> elements) {
  values_[name] = std::move(elements);
  return *this;
}

SimElement& SimElement::set(Attribute name, Role role) {
  values_[name] = role;
  return *this;
}

SimElement& SimElement::set(Attribute name, OtherValue other) {
  values_[name] = other;
  return *this;
}

SimElement& SimElement::fail(Attribute name) {
  failures_.insert(name);
  return *this;
}

SimElement& SimElement::slow(Attribute name, double seconds) {
  delays_[name] = seconds;
  return *this;
}

SimElement& SimElement::setPid(std::int32_t pid) {
  pid_ = pid;
  pidFails_ = false;
  return *this;
}

SimElement& SimElement::failPid() {
  pidFails_ = true;
  return *this;
}

SimElement& SimElement::close() {
  closed_ = true;
  return *this;
}

double SimElement::delay(Attribute name) const {
  const auto found = delays_.find(name);
  return found == delays_.end() ? 0 : found->second;
}

std::optional<AttributeValue> SimElement::read(Attribute name) const {
  if (failures_.contains(name)) return std::nullopt;

  if (const auto stored = values_.find(name); stored != values_.end()) {
    return std::visit(
        [](const auto& value) -> AttributeValue {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, const SimElement*>) {
            return Element(value->handle());
          } else if constexpr (std::is_same_v<T, std::vector<const SimElement*>>) {
            std::vector<Element> elements;
            for (const auto* element : value)
              elements.push_back(element->handle());
            return elements;
          } else {
            return value;
          }
        },
        stored->second);
  }
  if (name == Attribute::children) {
    std::vector<Element> elements;
    for (const auto& child : children_)
      elements.push_back(child->handle());
    return elements;
  }
  if (name == Attribute::parent && parent_ != nullptr) return Element(parent_->handle());
  if (name == Attribute::window) {
    for (const SimElement* above = parent_; above != nullptr; above = above->parent_) {
      const auto role = above->values_.find(Attribute::role);
      if (role != above->values_.end() && role->second == Stored(Role::window))
        return Element(above->handle());
    }
  }
  return std::nullopt;
}

std::optional<std::int32_t> SimElement::owner() const {
  for (const SimElement* at = this; at != nullptr; at = at->parent_) {
    if (at->pidFails_) return std::nullopt;
    if (at->pid_) return at->pid_;
  }
  return std::nullopt;
}

const SimElement* SimElement::hit(Point p) const {
  for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
    if (const auto* found = (*child)->hit(p)) return found;
  }
  return frame_ && frame_->contains(p) ? this : nullptr;
}

SimElementTree::SimElementTree()
    : system_(std::shared_ptr<SimElement>(new SimElement(nullptr, Role::systemWide))) {}

SimElementTree::~SimElementTree() = default;

SimElement& SimElementTree::application(std::int32_t pid, std::string identifier) {
  applications_.push_back(std::shared_ptr<SimElement>(new SimElement(nullptr, Role::application)));
  applications_.back()->identifier_ = std::move(identifier);
  return applications_.back()->setPid(pid);
}

bool SimElementTree::answers(const SimElement& element, double delay) {
  return answers(element, delay, deadline_);
}

bool SimElementTree::answers(const SimElement& element, double delay,
                             std::optional<double> deadline) {
  double limit = element.timeout_ > 0 ? element.timeout_ : defaultTimeout;
  if (deadline) limit = std::min(limit, *deadline - now_);
  if (limit <= 0) {
    ++late_;
    return false;
  }
  now_ += std::min(delay, limit);
  return delay <= limit;
}

ElementAtPoint SimElementTree::elementAt(const Element& systemWide, float x, float y) {
  if (simulated(systemWide) != system_.get()) return {illegalArgument, nullptr};
  if (hitFailure_) return {*hitFailure_, nullptr};
  if (!answers(*system_, hitDelay_)) return {cannotComplete, nullptr};
  const Point p{x, y};
  for (auto app = applications_.rbegin(); app != applications_.rend(); ++app) {
    if (const auto* found = (*app)->hit(p)) return {ElementAtPoint::success, found->handle()};
  }
  return {ElementAtPoint::success, nullptr};
}

std::optional<std::int32_t> SimElementTree::pid(const Element& element) {
  const auto* node = simulated(element);
  if (node == nullptr || !answers(*node, 0)) return std::nullopt;
  return node->owner();
}

std::optional<AttributeValue> SimElementTree::attribute(const Element& element, Attribute name) {
  const auto* node = simulated(element);
  if (node == nullptr || !answers(*node, node->delay(name))) return std::nullopt;
  return node->read(name);
}

std::vector<Url> SimElementTree::foldersInWindows(const std::vector<std::string>& applications,
                                                  double deadline) {
  const auto folderOf = [](const AttributeValue& value) -> std::optional<Url> {
    if (const auto* url = std::get_if<Url>(&value)) return *url;
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return std::nullopt;
    if (text->starts_with('/')) return Url::file(*text, true);
    return Url::dragged(*text);
  };
  std::vector<Url> folders;
  for (auto app = applications_.rbegin(); app != applications_.rend(); ++app) {
    if (std::find(applications.begin(), applications.end(), (*app)->identifier_) ==
        applications.end())
      continue;
    const auto& windows = (*app)->children_;
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
      const SimElement& each = **window;
      const auto role = each.values_.find(Attribute::role);
      if (each.closed_ || role == each.values_.end() ||
          role->second != SimElement::Stored(Role::window))
        continue;
      if (now_ >= deadline) return folders;
      if (!answers(each, each.delay(Attribute::document), deadline)) continue;
      const auto value = each.read(Attribute::document);
      std::optional<Url> folder;
      try {
        if (value) folder = folderOf(*value);
      } catch (const std::invalid_argument&) {
      }
      if (!folder || !folder->isFileURL()) continue;
      const bool known = std::any_of(folders.begin(), folders.end(),
                                     [&](const Url& f) { return f.path() == folder->path(); });
      if (!known) folders.push_back(Url::file(folder->path(), true));
    }
  }
  return folders;
}

void SimElementTree::setTimeout(const Element& element, double seconds) {
  if (const auto* node = simulated(element)) node->timeout_ = seconds;
}

} // namespace tallowmere
