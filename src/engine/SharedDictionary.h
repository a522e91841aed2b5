#pragma once
// A dictionary field with value semantics whose copies share one storage until one of them is
// changed. A match's copies (the ghost preview, undo, the determinism check) take every state of both
// fighters, and the tables a state holds (its host commands, its throw positions) are set once from
// its scene and only read; sharing them makes the copy a reference count instead of a new dictionary.
// A change through any mutator gives the changed copy a deep copy of its own first. Reads see the
// plain dictionary as const only: a handle to keep is a duplicate (a Dictionary copied from it would
// share the storage of every copy, and of the scene it came from), so no copy sees another's writes.
// Hence no plain member-pointer property for it: properties read it through a duplicate.

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "engine/Variant.h"

namespace engine {

class SharedDictionary {
 public:
  SharedDictionary() = default;
  SharedDictionary(Dictionary table) : table_(std::move(table)) {}  // NOLINT: a table is one
  SharedDictionary(std::initializer_list<Dictionary::Entry> entries) : table_(entries) {}
  SharedDictionary& operator=(Dictionary table) {
    table_ = std::move(table);
    return *this;
  }

  // Read access never copies.
  const Dictionary& plain() const { return table_; }
  operator const Dictionary&() const { return table_; }  // NOLINT: reads as the plain dictionary
  std::size_t size() const { return table_.size(); }
  bool empty() const { return table_.empty(); }
  bool has(const Variant& key) const { return table_.has(key); }
  const Variant* find(const Variant& key) const { return table_.find(key); }
  Variant get(const Variant& key, const Variant& fallback) const { return table_.get(key, fallback); }
  Variant get(const Variant& key) const { return table_.get(key); }
  auto begin() const { return table_.begin(); }
  auto end() const { return table_.end(); }

  // The dictionary to change in place: this copy's own from here on.
  Dictionary& edit() {
    if (table_.storage_shared()) table_ = table_.duplicate(true);
    return table_;
  }
  void set(const Variant& key, Variant value) { edit().set(key, std::move(value)); }
  bool erase(const Variant& key) { return edit().erase(key); }
  void clear() { table_ = Dictionary(); }

  friend bool operator==(const SharedDictionary& a, const SharedDictionary& b) { return a.table_ == b.table_; }
  friend bool operator==(const SharedDictionary& a, const Dictionary& b) { return a.table_ == b; }

 private:
  Dictionary table_;
};

}  // namespace engine
