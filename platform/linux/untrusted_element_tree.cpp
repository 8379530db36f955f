#include "platform/linux/untrusted_element_tree.h"

#include <chrono>

namespace tallowmere {
namespace {

class Whole final : public ElementObject {};

} // namespace

Element UntrustedElementTree::systemWide() {
  static const Element whole = std::make_shared<const Whole>();
  return whole;
}

double UntrustedElementTree::clock() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace tallowmere
