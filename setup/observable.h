#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tallowmere {

// An object whose published properties tell its observers before every change, so that a
// view can redraw from the new state. Main thread only.
class ObservableObject {
public:
  using Observer = std::function<void()>;

  ObservableObject(const ObservableObject&) = delete;
  ObservableObject& operator=(const ObservableObject&) = delete;

  // Calls observer before every change of a published property of this object, until the
  // handle is dropped. An observer may drop its own handle, or others', while it runs.
  [[nodiscard]] std::shared_ptr<void> observe(Observer observer);

protected:
  ObservableObject() = default;
  ~ObservableObject() = default;

private:
  template <typename T> friend class Published;
  void willChange();

  std::vector<std::weak_ptr<Observer>> observers_;
};

// A property of an observable object: read with (), set with =. Setting a value equal to
// the current one is no change and tells nobody.
template <typename T> class Published {
public:
  explicit Published(ObservableObject& owner, T initial = T())
      : owner_(owner), value_(std::move(initial)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& operator()() const { return value_; }

  Published& operator=(T value) {
    if (value == value_) return *this;
    owner_.willChange();
    value_ = std::move(value);
    return *this;
  }

private:
  ObservableObject& owner_;
  T value_;
};

} // namespace tallowmere
