#pragma once
// The order of the code's layers, lowest first, and the check that every include under src/ points
// down it. A layer is a folder (or a few files) under src/; layers share a tier when neither needs the
// other. A file may include its own layer and any layer of a lower tier, nothing beside or above it.
// Quoted includes name paths under src/ ("sim/object/BaseObj.h"); an angle include of a Qt header
// (<QWidget>, <QtCore/...>) is allowed only in a layer marked qt. Every source file and every quoted
// include must fall in some layer, so that a new folder has to take its place in the order.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct Layer {
  std::string name;
  // Paths under src/ the layer owns: a folder ends in "/", anything else is a file path prefix
  // ("sim/SimClasses." owns the header and the source). The longest match decides.
  std::vector<std::string> paths;
  int tier = 0;
  bool qt = false;
};

struct LayerViolation {
  std::string file;  // relative to the tree's root: "src/sim/object/BaseObj.cpp"
  int line = 0;
  std::string include;
  std::string from;  // the including file's layer
  std::string to;    // the included file's layer; "Qt", or empty when the include is in no layer
  std::string message() const;
};

class LayerOrder {
 public:
  explicit LayerOrder(std::vector<Layer> layers);

  // The game's own order: engine, then the simulation from the fixed-point base up to the match,
  // then the headless tool and the app beside each other, the app in layers of its own.
  static const LayerOrder& stillframe();

  const std::vector<Layer>& layers() const { return layers_; }

  // The layer owning a path under src/, or null.
  const Layer* layer_of(std::string_view path) const;

  // Every include under root/src that runs up or sideways, in file then line order.
  std::vector<LayerViolation> check(const std::filesystem::path& root) const;

  // One file's text, as if it were at path (under src/).
  std::vector<LayerViolation> check_text(std::string_view path, std::string_view text) const;

 private:
  std::vector<Layer> layers_;
};

}  // namespace tools
