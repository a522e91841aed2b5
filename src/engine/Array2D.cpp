/*
 * Stores the grid as one flat row-by-row list and keeps a record of the cells given a value.
 * set_cell adds to the record, get_cell drops cells found nil, and used and used_positions skip
 * nil cells without changing anything. The record list and the per-cell flags must change
 * together, or a cell would be listed twice or not at all.
 */
#include "engine/Array2D.h"

#include <string>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr const char* LOG = "Array2D";

// A static value, so the reference handed out for a position outside the grid stays valid after
// the call.
const Variant& nil_value() {
  static const Variant nil;
  return nil;
}

std::string pos_text(std::int64_t x, std::int64_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

Array2D::Array2D(std::int64_t width, std::int64_t height, Variant default_value)
    : width_(width), height_(height), default_(std::move(default_value)) {
  if (width_ < 0 || height_ < 0) {
    log_error(LOG, "negative size " + pos_text(width_, height_) + " counts as 0");
    if (width_ < 0) width_ = 0;
    if (height_ < 0) height_ = 0;
  }
  // Sized only after negative sides have become 0; a negative length would turn into a huge
  // size_t.
  cells_.resize(static_cast<std::size_t>(length()));
  recorded_.resize(cells_.size(), false);
  clear();
}

void Array2D::clear() {
  for (Variant& cell : cells_) cell = default_.duplicate(true);
  record_.clear();
  recorded_.assign(cells_.size(), false);
}

const Variant& Array2D::get_cell(std::int64_t x, std::int64_t y) {
  if (!contains(x, y)) {
    log_error(LOG, "get_cell outside the grid at " + pos_text(x, y));
    return nil_value();
  }
  const std::int64_t id = xy_to_id(x, y);
  const Variant& value = cells_[static_cast<std::size_t>(id)];
  // A recorded cell can be nil because set_cell stores nil without touching the record. After this
  // removal, a later value puts the position at the end of the record, not at its old place.
  if (value.is_nil() && recorded_[static_cast<std::size_t>(id)]) {
    recorded_[static_cast<std::size_t>(id)] = false;
    std::erase(record_, id);
  }
  return value;
}

const Variant& Array2D::get_cell_unsafe(std::int64_t x, std::int64_t y) const {
  if (!contains(x, y)) {
    log_error(LOG, "get_cell_unsafe outside the grid at " + pos_text(x, y));
    return nil_value();
  }
  return cells_[static_cast<std::size_t>(xy_to_id(x, y))];
}

void Array2D::set_cell(std::int64_t x, std::int64_t y, Variant value, bool set_used) {
  if (!contains(x, y)) {
    log_error(LOG, "set_cell outside the grid at " + pos_text(x, y));
    return;
  }
  const auto id = static_cast<std::size_t>(xy_to_id(x, y));
  if (set_used && !value.is_nil() && !recorded_[id]) {
    recorded_[id] = true;
    record_.push_back(static_cast<std::int64_t>(id));
  }
  cells_[id] = std::move(value);
}

std::vector<Vector2i> Array2D::neighbors(Vector2i cell, bool diagonal) const {
  static constexpr Vector2i OFFSETS[] = {{1, 0}, {0, 1},  {-1, 0},  {0, -1},
                                         {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  std::vector<Vector2i> out;
  // The straight offsets come first in the table, so the first four entries are the neighbours
  // without diagonals.
  const std::size_t n = diagonal ? 8 : 4;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2i p = cell + OFFSETS[i];
    if (contains_v(p)) out.push_back(p);
  }
  return out;
}

std::vector<Variant> Array2D::used() const {
  std::vector<Variant> out;
  for (std::int64_t id : record_) {
    const Variant& v = cells_[static_cast<std::size_t>(id)];
    if (!v.is_nil()) out.push_back(v);
  }
  return out;
}

std::vector<Vector2i> Array2D::used_positions() const {
  std::vector<Vector2i> out;
  for (std::int64_t id : record_) {
    if (!cells_[static_cast<std::size_t>(id)].is_nil()) out.push_back(id_to_xy(id));
  }
  return out;
}

std::vector<Vector2i> Array2D::positions() const {
  std::vector<Vector2i> out;
  out.reserve(cells_.size());
  for (std::int64_t x = 0; x < width_; ++x) {
    for (std::int64_t y = 0; y < height_; ++y) out.push_back({x, y});
  }
  return out;
}

Vector2i Array2D::id_to_xy(std::int64_t id) const {
  if (width_ == 0 || height_ == 0) return {0, 0};
  // An id past the end wraps round: with 4 columns and 3 rows, id 6 gives (2, 1) and id 13 gives
  // (1, 0). The test above avoids a division by zero.
  return {id % width_, (id / width_) % height_};
}

}  // namespace engine
