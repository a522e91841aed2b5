#pragma once
// What the adapter needs from whatever stands behind it: the store itself, the stand-in service, or
// nothing. Calls are synchronous; events wait in the backend until the per-frame pump asks for them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Variant.h"

namespace store {

// A parameter's declared type, for padding a short argument list with zero values.
enum class ParamType { Bool, Int, Real, Text, Dictionary, Array, Bytes, Vector2, Color, Other };

struct MethodInfo {
  std::vector<ParamType> params;
  std::size_t optional = 0;             // trailing parameters with their own defaults
  ParamType result = ParamType::Other;  // Other: no result
};

struct StoreEvent {
  std::string signal;
  engine::Array args;
};

class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Short name for the start-up log line.
  virtual std::string name() const = 0;
  virtual bool has_method(std::string_view method) const = 0;
  virtual const MethodInfo* method_info(std::string_view method) const = 0;
  // Nothing when the call could not be made (lost link, unknown method); the caller falls back.
  virtual std::optional<engine::Variant> call(std::string_view method, const engine::Array& args) = 0;
  // The events that arrived since the last pump, in order.
  virtual std::vector<StoreEvent> take_events() = 0;
};

}  // namespace store
