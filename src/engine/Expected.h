#pragma once
// The one way a result that can fail comes back, in every layer: a value, or the reason there is none.
// The reason is a text for people (stderr, the log, a message box), written once where the fault is
// found and passed up unchanged or with a prefix ("side 1: ..."). Expected<void> is success or a
// reason. A result that has more to say, even when it fails (the file name a save tried), derives from
// Expected and adds its fields.
//
//   engine::Expected<int> parse(std::string_view text) {
//     if (text.empty()) return engine::fail("empty");
//     return 7;
//   }

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

// The failing side of an Expected of any type: `return engine::fail("...")`.
struct Failure {
  std::string error;
};

inline Failure fail(std::string error) { return Failure{std::move(error)}; }

template <class T>
class Expected {
 public:
  static_assert(!std::is_reference_v<T>, "Expected holds values");

  Expected(const T& value) : value_(value) {}
  Expected(T&& value) : value_(std::move(value)) {}
  // A value of another type that makes a T (a derived node for a node pointer, a text literal).
  template <class U>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
           !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
           !std::is_base_of_v<Expected, std::remove_cvref_t<U>>) Expected(U&& value)
      : value_(std::in_place, std::forward<U>(value)) {}
  Expected(Failure failure) : error_(std::move(failure.error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Reading the value of a failed result throws std::bad_optional_access.
  T& value() & { return value_.value(); }
  const T& value() const& { return value_.value(); }
  T&& value() && { return std::move(value_.value()); }
  T* operator->() { return &value_.value(); }
  const T* operator->() const { return &value_.value(); }
  T& operator*() & { return value_.value(); }
  const T& operator*() const& { return value_.value(); }

  // Empty when ok().
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

template <>
class Expected<void> {
 public:
  Expected() = default;
  Expected(Failure failure) : failed_(true), error_(std::move(failure.error)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  // Empty when ok().
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace engine
