#pragma once

#include "cards/row.h"
#include "cards/row_source.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tallowmere {

// The rows of a card: either held, as given, or taken from a source and made only as they are
// read, so that a card of a huge folder costs no more than the rows it shows. Reading a row
// of a source makes it and keeps it until keepOnly lets it go; a row changed in place stays
// changed while it is kept. Any change of the list itself (push_back, insertFirst, pop_back)
// makes every row of the source first: meant for short lists. Main thread only.
class Rows {
public:
  Rows() = default;
  Rows(std::vector<Row> rows) : held_(std::move(rows)) {} // NOLINT: a list of rows is rows
  explicit Rows(std::shared_ptr<const RowSource> source) : source_(std::move(source)) {}

  std::size_t size() const { return source_ ? source_->count() : held_.size(); }
  bool empty() const { return size() == 0; }
  const Row& operator[](std::size_t index) const;
  Row& operator[](std::size_t index);
  // As [], but throws std::out_of_range past the end.
  const Row& at(std::size_t index) const;
  Row& at(std::size_t index);
  const Row& front() const { return (*this)[0]; }

  void clear();
  void push_back(Row row);
  void pop_back();
  void insertFirst(Row row);

  // The first row that files into this folder; none when no row does. `likely` as for
  // RowSource::find.
  std::optional<std::size_t> find(const Url& folder,
                                  std::optional<std::size_t> likely = std::nullopt) const;
  // Lets go of the made rows outside [first, first + count).
  void keepOnly(std::size_t first, std::size_t count) const;
  // Takes the source away, leaving no rows; none when the rows are held.
  std::shared_ptr<const RowSource> release();
  // How many rows of the source are made now; as many as held rows without a source.
  std::size_t made() const { return source_ ? made_.size() : held_.size(); }

private:
  void hold();

  std::shared_ptr<const RowSource> source_;
  std::vector<Row> held_;
  mutable std::map<std::size_t, Row> made_; // node-based: a row read stays where it is
};

} // namespace tallowmere
