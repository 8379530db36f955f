#pragma once

#include "cards/card.h"
#include "cards/destination.h"
#include "cards/kit.h"
#include "platform/sim/sim_loop.h"
#include "tests/cards/fake_owner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tallowmere::testing {

inline std::ostream& operator<<(std::ostream& out, const Destination::Hit& hit) {
  if (hit.kind() == Destination::Hit::Kind::currentFolder) return out << "currentFolder";
  return out << "row(" << hit.index() << ")";
}

// Folder rows "f0", "f1", ... of a parent folder, each filing into its own subfolder.
inline std::vector<Row> folderRows(int count, const std::string& parent = "/data") {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const std::string name = "f" + std::to_string(i);
    rows.push_back({name, Url::file(parent + "/" + name, true), false, std::nullopt, std::nullopt});
  }
  return rows;
}

// File rows "d0.txt", ... that file into the card's own folder.
inline std::vector<Row> detailRows(int count, const std::string& folder = "/data") {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({"d" + std::to_string(i) + ".txt", Url::file(folder, true), true, std::nullopt,
                    std::nullopt});
  return rows;
}

// A card of the given rows under a fake controller, sized as the controller sizes it.
class CardTest : public ::testing::Test {
protected:
  std::shared_ptr<Destination> makeCard(std::vector<Row> rows, const std::string& path = "/data",
                                        int depth = 0) {
    auto card = std::make_shared<Destination>(owner, loop);
    card->folder = Url::file(path, true);
    card->depth = depth;
    card->rows = std::move(rows);
    card->setFrame({{0, 0}, {panelWidth, card->panelHeight()}});
    return card;
  }

  SimLoop loop;
  std::shared_ptr<FakeOwner> owner = std::make_shared<FakeOwner>();
};

} // namespace tallowmere::testing
