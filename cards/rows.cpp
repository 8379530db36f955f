#include "cards/rows.h"

#include <stdexcept>

namespace tallowmere {

const Row& Rows::operator[](std::size_t index) const {
  if (!source_) return held_[index];
  const auto found = made_.find(index);
  if (found != made_.end()) return found->second;
  return made_.emplace(index, source_->row(index)).first->second;
}

Row& Rows::operator[](std::size_t index) {
  return const_cast<Row&>(static_cast<const Rows&>(*this)[index]);
}

const Row& Rows::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("no such row");
  return (*this)[index];
}

Row& Rows::at(std::size_t index) {
  return const_cast<Row&>(static_cast<const Rows&>(*this).at(index));
}

void Rows::hold() {
  if (!source_) return;
  std::vector<Row> rows;
  rows.reserve(source_->count());
  for (std::size_t i = 0; i < source_->count(); ++i) {
    const auto found = made_.find(i);
    rows.push_back(found != made_.end() ? std::move(found->second) : source_->row(i));
  }
  source_.reset();
  made_.clear();
  held_ = std::move(rows);
}

void Rows::clear() {
  source_.reset();
  made_.clear();
  held_.clear();
}

void Rows::push_back(Row row) {
  hold();
  held_.push_back(std::move(row));
}

void Rows::pop_back() {
  hold();
  held_.pop_back();
}

void Rows::insertFirst(Row row) {
  hold();
  held_.insert(held_.begin(), std::move(row));
}

std::optional<std::size_t> Rows::find(const Url& folder, std::optional<std::size_t> likely) const {
  if (source_) return source_->find(folder, likely);
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (held_[i].folder && held_[i].folder->path() == folder.path()) return i;
  }
  return std::nullopt;
}

std::shared_ptr<const RowSource> Rows::release() {
  auto source = std::move(source_);
  source_.reset();
  made_.clear();
  held_.clear();
  return source;
}

void Rows::keepOnly(std::size_t first, std::size_t count) const {
  if (!source_) return;
  std::erase_if(
      made_, [&](const auto& made) { return made.first < first || made.first - first >= count; });
}

} // namespace tallowmere
