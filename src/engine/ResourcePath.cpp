#include "engine/ResourcePath.h"

#include <vector>

namespace engine {

namespace {

constexpr std::string_view RES_SCHEME = "res://";
constexpr std::string_view USER_SCHEME = "user://";

}  // namespace

Expected<ResourcePath> ResourcePath::parse(std::string_view text) {
  Root root;
  std::string_view rest;
  if (text.substr(0, RES_SCHEME.size()) == RES_SCHEME) {
    root = Root::Res;
    rest = text.substr(RES_SCHEME.size());
  } else if (text.substr(0, USER_SCHEME.size()) == USER_SCHEME) {
    root = Root::User;
    rest = text.substr(USER_SCHEME.size());
  } else {
    return fail("a resource path starts with res:// or user://");
  }
  for (char c : rest) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      return fail("control characters are not allowed in a resource path");
    }
    if (c == '\\') {
      return fail("backslashes are not allowed in a resource path");
    }
    // A colon would make a drive name ("C:") or a second scheme on some systems.
    if (c == ':') {
      return fail("\":\" is not allowed in a resource path");
    }
  }
  if (!rest.empty() && rest.front() == '/') {
    return fail("absolute paths are not allowed");
  }

  std::string relative;
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t end = rest.find('/', pos);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view segment = rest.substr(pos, end - pos);
    pos = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      return fail("\"..\" is not allowed in a resource path");
    }
    if (!relative.empty()) relative += '/';
    relative += segment;
  }
  return ResourcePath(root, std::move(relative));
}

std::string ResourcePath::text() const {
  return std::string(root_ == Root::Res ? RES_SCHEME : USER_SCHEME) + relative_;
}

std::string ResourcePath::file_name() const {
  std::size_t slash = relative_.rfind('/');
  return slash == std::string::npos ? relative_ : relative_.substr(slash + 1);
}

}  // namespace engine
