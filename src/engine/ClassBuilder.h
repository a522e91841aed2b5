#pragma once
// The chain of declarations that ClassRegistry::add_class returns: properties and methods of one
// class. A declaration that cannot be honoured (a taken name, a type with no kind) is logged and
// skipped, so a scene that uses it fails to load with a clear message.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/ClassRegistry.h"
#include "engine/Unshared.h"

namespace engine {

template <typename T>
class ClassBuilder {
 public:
  ClassBuilder(ClassRegistry& registry, ClassInfo* info) : registry_(&registry), info_(info) {}

  // A field; its kind comes from its type (an Unshared<V> field has V's kind).
  template <typename M, typename C>
  ClassBuilder& property(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    if (auto codec = codec_for<field_value_t<M>>(name)) add_field(std::move(name), member, std::move(*codec));
    return *this;
  }

  // A property read and written through functions: get(const T&) gives a V, set(T&, V) takes one.
  template <typename V, typename Get, typename Set>
  ClassBuilder& property(std::string name, Get get, Set set) {
    auto codec = codec_for<V>(name);
    if (!codec) return *this;
    PropertyInfo p = describe(std::move(name), *codec);
    p.get = [get, to = codec->to](const Node& node) -> Variant {
      const T* self = dynamic_cast<const T*>(&node);
      return self ? to(static_cast<V>(get(*self))) : Variant();
    };
    p.set = [set, from = codec->from](Node& node, const Variant& value) -> SetResult {
      T* self = dynamic_cast<T*>(&node);
      if (!self) return fail("not a node of this class");
      Expected<V> converted = from(value);
      if (!converted) return fail(converted.error());
      set(*self, std::move(*converted));
      return {};
    };
    add(std::move(p));
    return *this;
  }

  // A text field holding a resource path ("res://fx/HitSpark"), checked when set; empty for none.
  template <typename C>
  ClassBuilder& resource_property(std::string name, std::string C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    add_field(std::move(name), member, resource_path_codec());
    return *this;
  }

  // A text field naming a method of the nearest node at or above this one whose class is
  // owner_class; the scene loader refuses names that class does not have. Empty names nothing.
  template <typename C>
  ClassBuilder& method_property(std::string name, std::string C::*member, std::string owner_class) {
    static_assert(std::is_base_of_v<C, T>);
    ValueCodec<std::string> codec = method_name_codec(owner_class);
    if (info_) {
      add_field(std::move(name), member, std::move(codec));
      info_->properties.back().method_owner = std::move(owner_class);
    }
    return *this;
  }

  // A method taking the argument list as it comes: fn(T&, const Array&) returns a Variant or nothing.
  // Calls with fewer than min_args or more than max_args arguments are refused before fn runs.
  template <typename F>
  ClassBuilder& method(std::string name, std::size_t min_args, std::size_t max_args, F fn) {
    MethodInfo m;
    m.name = std::move(name);
    m.min_args = min_args;
    m.max_args = max_args;
    m.invoke = [fn](Node& node, const Array& args) -> CallResult {
      T* self = dynamic_cast<T*>(&node);
      if (!self) return fail("not a node of this class");
      if constexpr (std::is_void_v<std::invoke_result_t<F, T&, const Array&>>) {
        fn(*self, args);
        return Variant();
      } else {
        return Variant(fn(*self, args));
      }
    };
    add(std::move(m));
    return *this;
  }

  // A member function; its arguments and result convert like properties of their types.
  template <typename R, typename C, typename... A>
  ClassBuilder& method(std::string name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    return bind<R, A...>(std::move(name), [fn](T& self, std::decay_t<A>&&... args) -> R {
      return (self.*fn)(std::move(args)...);
    });
  }
  template <typename R, typename C, typename... A>
  ClassBuilder& method(std::string name, R (C::*fn)(A...) const) {
    static_assert(std::is_base_of_v<C, T>);
    return bind<R, A...>(std::move(name), [fn](T& self, std::decay_t<A>&&... args) -> R {
      return (self.*fn)(std::move(args)...);
    });
  }

  // A check the scene loader runs on every node of the class once the whole scene is built (for data
  // that names things elsewhere in the tree); a failure is the load error.
  ClassBuilder& check(std::function<Expected<void>(const T&)> fn) {
    if (info_ && fn) {
      info_->checks.push_back([fn = std::move(fn)](const Node& node) -> Expected<void> {
        const T* self = dynamic_cast<const T*>(&node);
        return self ? fn(*self) : Expected<void>();
      });
    }
    return *this;
  }

 private:
  template <typename V>
  std::optional<ValueCodec<V>> codec_for(const std::string& what) {
    if (!info_) return std::nullopt;
    std::optional<ValueCodec<V>> codec = registry_->template codec<V>();
    if (!codec) {
      log_error("ClassRegistry",
                "class \"" + info_->name + "\": \"" + what + "\" has a type with no registered kind");
    }
    return codec;
  }

  template <typename V>
  static PropertyInfo describe(std::string name, const ValueCodec<V>& codec) {
    PropertyInfo p;
    p.name = std::move(name);
    p.kind = codec.kind;
    p.kind_name = codec.kind_name;
    p.expected = codec.expected;
    return p;
  }

  template <typename M, typename V, typename C>
  void add_field(std::string name, M C::*member, ValueCodec<V> codec) {
    if (!info_) return;
    PropertyInfo p = describe(std::move(name), codec);
    p.get = [member, to = codec.to](const Node& node) -> Variant {
      const T* self = dynamic_cast<const T*>(&node);
      return self ? to(self->*member) : Variant();
    };
    p.set = [member, from = codec.from](Node& node, const Variant& value) -> SetResult {
      T* self = dynamic_cast<T*>(&node);
      if (!self) return fail("not a node of this class");
      Expected<V> converted = from(value);
      if (!converted) return fail(converted.error());
      self->*member = std::move(*converted);
      return {};
    };
    add(std::move(p));
  }

  void add(PropertyInfo p) {
    if (!info_) return;
    if (info_->find_property(p.name)) {
      log_error("ClassRegistry",
                "class \"" + info_->name + "\": property \"" + p.name + "\" is already declared");
      return;
    }
    info_->property_index.emplace(p.name, info_->properties.size());
    info_->properties.push_back(std::move(p));
  }

  // A subclass may declare a method of its parent again (its own version wins); one class may not
  // declare a name twice.
  void add(MethodInfo m) {
    if (!info_) return;
    if (info_->method_index.count(m.name)) {
      log_error("ClassRegistry",
                "class \"" + info_->name + "\": method \"" + m.name + "\" is already declared");
      return;
    }
    info_->method_index.emplace(m.name, info_->methods.size());
    info_->methods.push_back(std::move(m));
  }

  template <typename R, typename... A, typename F>
  ClassBuilder& bind(std::string name, F call) {
    if (!info_) return *this;
    std::tuple<std::optional<ValueCodec<std::decay_t<A>>>...> found{codec_for<std::decay_t<A>>(name)...};
    bool complete = std::apply([](const auto&... codec) { return (codec.has_value() && ...); }, found);
    if (!complete) return *this;
    auto codecs = std::apply([](auto&... codec) { return std::make_tuple(std::move(*codec)...); }, found);

    using Result = std::conditional_t<std::is_void_v<R>, std::monostate, std::decay_t<R>>;
    ValueCodec<Result> result_codec;
    if constexpr (!std::is_void_v<R>) {
      auto codec = codec_for<Result>(name);
      if (!codec) return *this;
      result_codec = std::move(*codec);
    }

    MethodInfo m;
    m.name = std::move(name);
    m.min_args = m.max_args = sizeof...(A);
    m.invoke = [call, codecs, result_codec](Node& node, const Array& args) -> CallResult {
      T* self = dynamic_cast<T*>(&node);
      if (!self) return fail("not a node of this class");
      return invoke<R>(*self, call, args, codecs, result_codec, std::index_sequence_for<A...>{});
    };
    add(std::move(m));
    return *this;
  }

  template <typename R, typename F, typename... V, typename Result, std::size_t... I>
  static CallResult invoke(T& self, const F& call, const Array& args,
                           const std::tuple<ValueCodec<V>...>& codecs, const ValueCodec<Result>& result_codec,
                           std::index_sequence<I...>) {
    std::tuple<std::optional<V>...> values;
    std::string error;
    bool ok = true;
    auto convert = [&](auto index, const auto& codec, auto& out) {
      if (!ok) return;
      auto converted = codec.from(args[index]);
      if (converted) {
        out = std::move(*converted);
      } else {
        ok = false;
        error = "argument " + std::to_string(index + 1) + ": " + converted.error();
      }
    };
    (convert(I, std::get<I>(codecs), std::get<I>(values)), ...);
    (void)convert;
    (void)result_codec;
    if (!ok) return fail(error);
    if constexpr (std::is_void_v<R>) {
      call(self, std::move(*std::get<I>(values))...);
      return Variant();
    } else {
      return result_codec.to(call(self, std::move(*std::get<I>(values))...));
    }
  }

  ClassRegistry* registry_;
  ClassInfo* info_;
};

}  // namespace engine
