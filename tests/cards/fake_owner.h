#pragma once

#include "cards/card_owner.h"
#include "cards/destination.h"

#include <optional>
#include <vector>

namespace tallowmere::testing {

// A controller that answers as a test sets it and remembers what the cards told it.
class FakeOwner final : public CardOwner {
public:
  struct Hover {
    Destination* card;
    std::optional<Destination::Hit> hit;
  };
  struct Accepted {
    Url item;
    Url destination;
    DragOperationMask operation;
  };

  DragOperationMask operation(DragInfo&) override {
    ++operations;
    return offer;
  }
  void hover(Destination& card, std::optional<Destination::Hit> hit) override {
    hovers.push_back({&card, hit});
  }
  void exit(Destination& card) override { exits.push_back(&card); }
  bool accept(const Url& item, const Url& destination, DragOperationMask operation) override {
    accepted.push_back({item, destination, operation});
    if (acceptAnswer) done = true;
    return acceptAnswer;
  }
  void closeTree() override { ++closes; }
  bool completed() const override { return done; }
  void truncate(int keep) override { truncates.push_back(keep); }

  DragOperationMask offer = DragOperation::move;
  bool acceptAnswer = true;
  bool done = false;

  int operations = 0;
  std::vector<Hover> hovers;
  std::vector<Destination*> exits;
  std::vector<Accepted> accepted;
  int closes = 0;
  std::vector<int> truncates;
};

} // namespace tallowmere::testing
