// Loads arbitrary bytes as a mod package: nothing may crash, an archive that loads holds only names
// that pass the entry check and sizes within the limits, and every entry reads as exactly its declared
// size or as an error.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mods/ZipMount.h"
#include "mods/gdunzip.h"

namespace {
// The scratch archive, removed when the run ends.
struct Scratch {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("stillframe-fuzz-zip-" + std::to_string(::getpid()) + ".zip");
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const std::filesystem::path& path = scratch.path;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  mods::ZipLimits limits;
  limits.max_entries = 256;
  limits.max_entry_bytes = 1u << 20;
  limits.max_total_bytes = 4u << 20;
  auto reader = std::make_shared<mods::gdunzip>(limits);
  if (!reader->load(path.string())) return 0;
  if (reader->files().size() > limits.max_entries) std::abort();
  for (const mods::ZipEntry& entry : reader->files()) {
    if (mods::check_entry_name(entry.file_name)) std::abort();
    if (entry.uncompressed_size > limits.max_entry_bytes) std::abort();
    auto bytes = reader->uncompress(entry.file_name);
    if (bytes && bytes->size() != entry.uncompressed_size) std::abort();
    auto raw = reader->get_compressed(entry.file_name);
    if (raw && raw->size() != entry.compressed_size) std::abort();
  }
  mods::ZipMount mount(reader);
  for (const std::string& name : mount.list("")) mount.is_folder(name);
  return 0;
}
