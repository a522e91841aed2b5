#pragma once
// A fixed-size grid of values with a record of the cells that were given a value.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Variant.h"

namespace engine {

// A whole-number 2D position or offset.
struct Vector2i {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const Vector2i&) const = default;
  Vector2i operator+(const Vector2i& o) const { return {x + o.x, y + o.y}; }
  Vector2i operator-(const Vector2i& o) const { return {x - o.x, y - o.y}; }
};

class Array2D {
 public:
  // A negative size counts as 0 (with an error in the log). Each cell gets its own deep copy of a list
  // or dictionary default, so that cells never share storage.
  Array2D(std::int64_t width, std::int64_t height, Variant default_value = Variant());

  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }
  std::int64_t length() const { return width_ * height_; }
  const Variant& default_value() const { return default_; }

  // Every cell back to the default; the record emptied.
  void clear();

  // Reading an empty (nil) cell drops it from the record. Outside the grid: an error and nil.
  const Variant& get_cell(std::int64_t x, std::int64_t y);
  const Variant& get_cell_v(Vector2i v) { return get_cell(v.x, v.y); }
  // Reads without touching the record.
  const Variant& get_cell_unsafe(std::int64_t x, std::int64_t y) const;
  const Variant& get_cell_v_unsafe(Vector2i v) const { return get_cell_unsafe(v.x, v.y); }
  // A non-nil value with set_used is recorded (a position keeps its first place in the record); a nil
  // value removes nothing. Outside the grid: an error and no change.
  void set_cell(std::int64_t x, std::int64_t y, Variant value, bool set_used = true);
  void set_cell_v(Vector2i v, Variant value, bool set_used = true) {
    set_cell(v.x, v.y, std::move(value), set_used);
  }

  bool contains(std::int64_t x, std::int64_t y) const {
    return x >= 0 && x < width_ && y >= 0 && y < height_;
  }
  bool contains_v(Vector2i v) const { return contains(v.x, v.y); }

  // Offsets (1,0), (0,1), (-1,0), (0,-1), then with diagonal (1,1), (1,-1), (-1,-1), (-1,1); inside only.
  std::vector<Vector2i> neighbors(Vector2i cell, bool diagonal = false) const;

  // The cells by index: index i is column i mod width, row i div width.
  std::vector<Variant>::const_iterator begin() const { return cells_.begin(); }
  std::vector<Variant>::const_iterator end() const { return cells_.end(); }
  const Variant& operator[](std::size_t index) const { return cells_[index]; }

  // The current values, respectively the positions, of recorded cells that are not nil, in record order.
  std::vector<Variant> used() const;
  std::vector<Vector2i> used_positions() const;
  // Every position, x in the outer loop: (0,0), (0,1), ..., (1,0), ...
  std::vector<Vector2i> positions() const;

  Vector2i id_to_xy(std::int64_t id) const;
  std::int64_t xy_to_id(std::int64_t x, std::int64_t y) const { return y * width_ + x; }
  std::int64_t v_to_id(Vector2i v) const { return xy_to_id(v.x, v.y); }

 private:
  std::int64_t width_;
  std::int64_t height_;
  Variant default_;
  std::vector<Variant> cells_;
  // Cell ids in order of first recording, and a per-cell flag for the membership test.
  std::vector<std::int64_t> record_;
  std::vector<bool> recorded_;
};

}  // namespace engine
