#include "platform/linux/untrusted_element_tree.h"

namespace tallowmere {
namespace {

class Whole final : public ElementObject {};

} // namespace

Element UntrustedElementTree::systemWide() {
  static const Element whole = std::make_shared<const Whole>();
  return whole;
}

} // namespace tallowmere
