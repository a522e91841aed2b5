#pragma once
// A Variant, Array or Dictionary field that a copy of its owner never shares. Those types share their
// storage when copied, so a struct of fields copied as a whole would leave a clone writing into the
// original's containers. Unshared<T> is a T in every use, except that copying or copy-assigning one
// Unshared from another makes a deep copy. Taking the plain T out of it (or storing a plain T in it)
// keeps the usual shared storage: within one match, references are meant.
//
// A field whose copy may share parts that are never changed in place names its own Copy (a struct
// with `static T copy(const T&)`); the copy must still never let one owner's writes reach the other.

#include <type_traits>
#include <utility>

#include "engine/Variant.h"

namespace engine {

struct DeepCopy {
  template <typename T>
  static T copy(const T& value) {
    return value.duplicate(true);
  }
};

template <typename T, typename Copy = DeepCopy>
class Unshared : public T {
  static_assert(std::is_same_v<T, Variant> || std::is_same_v<T, Array> || std::is_same_v<T, Dictionary>,
                "only the types with shared storage need this");

 public:
  using value_type = T;

  using T::T;
  Unshared() = default;
  Unshared(const T& value) : T(value) {}
  Unshared(T&& value) : T(std::move(value)) {}
  Unshared(const Unshared& other) : T(Copy::copy(other.plain())) {}
  Unshared(Unshared&& other) noexcept = default;
  ~Unshared() = default;

  Unshared& operator=(const Unshared& other) {
    if (this != &other) T::operator=(Copy::copy(other.plain()));
    return *this;
  }
  Unshared& operator=(Unshared&& other) noexcept = default;
  // Anything a T is made from (a plain T keeps sharing its storage). A template, so that `= {}` picks
  // the move assignment above rather than being ambiguous.
  template <typename U, typename = std::enable_if_t<!std::is_base_of_v<Unshared, std::decay_t<U>> &&
                                                    std::is_constructible_v<T, U&&>>>
  Unshared& operator=(U&& value) {
    T::operator=(T(std::forward<U>(value)));
    return *this;
  }

  T& plain() { return *this; }
  const T& plain() const { return *this; }

  // Spelled out so that comparing with a plain T is not ambiguous with its reversed form.
  friend bool operator==(const Unshared& a, const Unshared& b) { return a.plain() == b.plain(); }
  friend bool operator==(const Unshared& a, const T& b) { return a.plain() == b; }
};

// The type a field holds a value of: T for Unshared<T>, else the field's own type.
template <typename M>
struct FieldValue {
  using type = M;
};
template <typename T, typename Copy>
struct FieldValue<Unshared<T, Copy>> {
  using type = T;
};
template <typename M>
using field_value_t = typename FieldValue<M>::type;

}  // namespace engine
