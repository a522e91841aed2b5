#pragma once
// A checked resource path: "res://characters/BaseChar.json" names a file of the game's data (and of
// the archives mounted over it), "user://replays/a.replay" one in the user's data folder. Names from
// scenes, mods and peers end up in these paths, so anything that could step outside its folder is
// refused here, once, before any file is touched.

#include <string>
#include <string_view>

#include "engine/Expected.h"

namespace engine {

class ResourcePath {
 public:
  enum class Root { Res, User };

  // Parses and normalises the text ("." segments and repeated or trailing slashes dropped). Refuses
  // other schemes, ".." segments, absolute paths, backslashes, drive names and control characters,
  // with the reason.
  static Expected<ResourcePath> parse(std::string_view text);

  Root root() const { return root_; }
  // What follows the scheme, without leading or trailing '/'; empty for the root folder.
  const std::string& relative() const { return relative_; }
  // The canonical text, e.g. "res://characters/BaseChar.json".
  std::string text() const;
  // The last segment ("BaseChar.json"); empty for the root folder.
  std::string file_name() const;

  bool operator==(const ResourcePath&) const = default;

 private:
  ResourcePath(Root root, std::string relative) : root_(root), relative_(std::move(relative)) {}
  Root root_ = Root::Res;
  std::string relative_;
};

}  // namespace engine
