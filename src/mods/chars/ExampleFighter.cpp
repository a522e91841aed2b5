#include "mods/chars/ExampleFighter.h"

#include "mods/gdzip.h"

namespace mods::chars {

std::map<std::string, std::string> example_fighter_files() { return {}; }

engine::Expected<void> write_example_fighter(const std::string& zip_path) {
  gdzip zip;
  if (zip.open(zip_path) != ZipError::OK) return engine::fail(zip.error());
  for (const auto& [name, bytes] : example_fighter_files()) {
    if (zip.add_file(name, bytes) != ZipError::OK) return engine::fail(zip.error());
  }
  if (zip.close() != ZipError::OK) return engine::fail(zip.error());
  return {};
}

}  // namespace mods::chars
