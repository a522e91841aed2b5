/*
 * Keeps one loopback TCP connection to the store service and runs all traffic over it as a framed
 * request followed by its framed answer. Connecting also performs a hello exchange, whose answer
 * fills the method table that later lookups read. Operations and the event pump share one request
 * routine, which separates a refusal by the service from a broken link. A broken link closes the
 * socket for good; nothing here reconnects.
 */
#include "store/StandInBackend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/Log.h"
#include "store/StoreWire.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

engine::Expected<int> parse_store_address(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  const std::string host = colon == std::string::npos ? "" : address.substr(0, colon);
  // An address without a colon gives an empty host and is refused here, so the pointer arithmetic
  // below always has a real colon position.
  if (host != "127.0.0.1" && host != "localhost")
    return engine::fail("the store address must be 127.0.0.1:PORT, not \"" + address + "\"");
  int port = 0;
  const char* begin = address.data() + colon + 1;
  const char* end = address.data() + address.size();
  const auto [ptr, ec] = std::from_chars(begin, end, port);
  // The whole rest must be a number: "localhost:80x" stops before the end, "localhost:" has no
  // digits, and 70000 parses but is out of range.
  if (begin == end || ec != std::errc() || ptr != end || port < 1 || port > 65535)
    return engine::fail("bad port in the store address \"" + address + "\"");
  return port;
}

// The host part of the address plays no role here: the socket goes to the IPv4 loopback whichever
// spelling was given.
engine::Expected<std::unique_ptr<StandInBackend>> StandInBackend::connect(int port, const std::string& user) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return engine::fail(std::string("socket: ") + std::strerror(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // The text is taken before close, which may overwrite errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return engine::fail("cannot reach the store service on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  // Small frames go out at once instead of waiting to be merged with later ones.
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  // From here the object owns the socket, so the early returns below close it through the
  // destructor.
  std::unique_ptr<StandInBackend> backend(new StandInBackend(fd));
  engine::Expected<Variant> hello = backend->request("hello", Array{user});
  if (!hello) return engine::fail("the store service refused us: " + hello.error());
  const Variant methods =
      hello.value().is_dictionary() ? hello.value().as_dictionary().get("methods") : Variant();
  if (!methods.is_dictionary()) return engine::fail("the store service sent no method table");
  for (const auto& [name, desc] : methods.as_dictionary().entries()) {
    if (!name.is_string() || !desc.is_dictionary()) continue;
    const Variant params = desc.as_dictionary().get("params");
    const Variant optional = desc.as_dictionary().get("optional");
    const Variant result = desc.as_dictionary().get("result");
    if (!params.is_array() || !optional.is_int() || !result.is_int()) continue;
    MethodInfo info;
    // A type number that is missing, not an integer or outside the enum becomes Other, whose
    // padding value is nil.
    const auto type_of = [](const Variant& v) {
      const std::int64_t t = v.is_int() ? v.as_int() : -1;
      return t >= 0 && t <= static_cast<std::int64_t>(ParamType::Other) ? static_cast<ParamType>(t)
                                                                        : ParamType::Other;
    };
    for (const Variant& p : params.as_array()) info.params.push_back(type_of(p));
    info.optional = optional.as_int() < 0 ? 0 : static_cast<std::size_t>(optional.as_int());
    info.result = type_of(result);
    backend->methods_.emplace(name.as_string(), std::move(info));
  }
  return backend;
}

StandInBackend::~StandInBackend() {
  if (fd_ >= 0) ::close(fd_);
}

bool StandInBackend::has_method(std::string_view method) const { return methods_.contains(method); }

const MethodInfo* StandInBackend::method_info(std::string_view method) const {
  const auto it = methods_.find(method);
  return it == methods_.end() ? nullptr : &it->second;
}

// Setting fd_ to -1 makes later requests fail before any I/O, and keeps the destructor from
// closing the descriptor twice.
void StandInBackend::lose(const std::string& why) {
  engine::log_warning("Steam", "lost the store service: " + why);
  ::close(fd_);
  fd_ = -1;
}

engine::Expected<Variant> StandInBackend::request(std::string_view op, const Array& args) {
  if (fd_ < 0) return engine::fail("not connected");
  if (auto sent = send_frame(fd_, Dictionary{{"op", std::string(op)}, {"args", args}}); !sent) {
    lose(sent.error());
    return engine::fail(sent.error());
  }
  // Frames carry no request number, so the link is given up after a failed read: a late answer
  // would otherwise be taken for the next request's.
  engine::Expected<Dictionary> reply = recv_frame(fd_, ANSWER_TIMEOUT_MS);
  if (!reply) {
    lose(reply.error());
    return engine::fail(reply.error());
  }
  const Variant ok = reply.value().get("ok", false);
  // A missing or non-boolean "ok" counts as a refusal. The link stays open, since the frame itself
  // was received whole.
  if (!ok.is_bool() || !ok.as_bool()) {
    const Variant error = reply.value().get("error", "refused");
    return engine::fail(error.is_string() ? error.as_string() : "refused");
  }
  return reply.value().get("result");
}

// A refusal and a lost link both come back as nullopt; the reason text is dropped here.
std::optional<Variant> StandInBackend::call(std::string_view method, const Array& args) {
  engine::Expected<Variant> r = request(method, args);
  if (!r) return std::nullopt;
  return std::move(r).value();
}

std::vector<StoreEvent> StandInBackend::take_events() {
  std::vector<StoreEvent> out;
  engine::Expected<Variant> r = request("run_callbacks", Array{});
  if (!r || !r.value().is_array()) return out;
  for (const Variant& e : r.value().as_array()) {
    // An event is a pair of name and argument array; an entry of another shape is skipped and the
    // rest still arrive.
    if (!e.is_array() || e.as_array().size() != 2 || !e.as_array()[0].is_string() ||
        !e.as_array()[1].is_array())
      continue;
    out.push_back(StoreEvent{e.as_array()[0].as_string(), e.as_array()[1].as_array()});
  }
  return out;
}

}  // namespace store
