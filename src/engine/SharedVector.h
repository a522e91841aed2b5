#pragma once
// A list with value semantics whose copies share one storage until one of them is changed. A match's
// copies (the ghost preview, undo, the determinism check) take every state of both fighters, and most
// lists a state holds are set up once and only read; sharing them makes the copy a reference count
// instead of a new list of new strings. A change through any mutator gives the changed copy a list of
// its own first, so no copy ever sees another's writes.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class SharedVector {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  SharedVector() = default;
  SharedVector(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
  SharedVector(std::vector<T> items) { assign(std::move(items)); }
  SharedVector& operator=(std::initializer_list<T> items) {
    assign(std::vector<T>(items));
    return *this;
  }
  SharedVector& operator=(std::vector<T> items) {
    assign(std::move(items));
    return *this;
  }

  // Read access never copies.
  const std::vector<T>& get() const { return data_ ? *data_ : no_items(); }
  operator const std::vector<T>&() const { return get(); }  // NOLINT: reads as the plain list
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  std::size_t size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const T& operator[](std::size_t i) const { return get()[i]; }

  // The list to change in place: this copy's own from here on.
  std::vector<T>& edit() {
    if (!data_) {
      data_ = std::make_shared<std::vector<T>>();
    } else if (data_.use_count() > 1) {
      data_ = std::make_shared<std::vector<T>>(*data_);
    }
    return *data_;
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    return edit().emplace_back(std::forward<Args>(args)...);
  }
  void push_back(T item) { edit().push_back(std::move(item)); }
  void clear() { data_.reset(); }

  friend bool operator==(const SharedVector& a, const SharedVector& b) { return a.get() == b.get(); }
  friend bool operator==(const SharedVector& a, const std::vector<T>& b) { return a.get() == b; }

 private:
  static const std::vector<T>& no_items() {
    static const std::vector<T> none;
    return none;
  }
  void assign(std::vector<T> items) {
    if (items.empty()) {
      data_.reset();
    } else {
      data_ = std::make_shared<std::vector<T>>(std::move(items));
    }
  }

  std::shared_ptr<std::vector<T>> data_;
};

}  // namespace engine
