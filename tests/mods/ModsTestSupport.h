#pragma once
// A fresh folder per test, archives written with the game's own writer, and hostile ones written with
// libzip directly (names and attributes the writer would refuse) or patched byte by byte.

#include <zip.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempRootTest.h"
#include "engine/Json.h"
#include "engine/Variant.h"
#include "mods/gdzip.h"

namespace mods_test {

namespace fs = std::filesystem;

class TempDirTest : public test_support::TempRootTest {
 protected:
  TempDirTest() : TempRootTest("stillframe-mods-test-") {}
  // Every file below the root with its size.
  std::map<std::string, std::uintmax_t> files_below_root() const {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) files[fs::relative(entry.path(), root_).string()] = entry.file_size();
    }
    return files;
  }
};

struct Entry {
  Entry(std::string name_, std::string data_, bool compress_ = true)
      : name(std::move(name_)), data(std::move(data_)), compress(compress_) {}
  std::string name;
  std::string data;
  bool compress = true;
};

// An archive made by the game's writer; fails the test when the writer does.
inline void write_zip(const fs::path& path, const std::vector<Entry>& entries) {
  fs::create_directories(path.parent_path());
  mods::gdzip writer;
  ASSERT_EQ(writer.open(path.string()), mods::ZipError::OK) << writer.error();
  for (const Entry& entry : entries) {
    ASSERT_EQ(writer.add_file(entry.name, entry.data, entry.compress), mods::ZipError::OK) << writer.error();
  }
  ASSERT_EQ(writer.close(), mods::ZipError::OK) << writer.error();
}

struct RawEntry {
  RawEntry(std::string name_, std::string data_, bool compress_ = true,
           std::optional<zip_uint32_t> unix_mode_ = {})
      : name(std::move(name_)), data(std::move(data_)), compress(compress_), unix_mode(unix_mode_) {}
  std::string name;
  std::string data;
  bool compress = true;
  std::optional<zip_uint32_t> unix_mode;  // e.g. S_IFLNK | 0777
};

// An archive written by libzip with whatever names and attributes are given.
inline void write_raw_zip(const fs::path& path, const std::vector<RawEntry>& entries) {
  fs::create_directories(path.parent_path());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const RawEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    if (entry.unix_mode) {
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       *entry.unix_mode << 16);
    }
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// A valid manifest; tests change single keys.
inline engine::Dictionary manifest(const std::string& name, std::int64_t priority = 0,
                                   std::vector<std::string> requires_names = {}) {
  engine::Array required;
  for (const std::string& r : requires_names) required.push_back(r);
  return engine::Dictionary{{"name", name},
                            {"friendly_name", "The " + name},
                            {"description", "A test mod."},
                            {"author", "tests"},
                            {"version", "1.0"},
                            {"link", ""},
                            {"id", 7},
                            {"overwrites", false},
                            {"requires", required},
                            {"priority", priority}};
}

struct TestMod {
  std::string folder;
  engine::Dictionary manifest;
};

// The entries of a package holding these mods (ModMain.lua and _metadata in each folder).
inline std::vector<Entry> mod_entries(const std::vector<TestMod>& mods) {
  std::vector<Entry> entries;
  for (const TestMod& mod : mods) {
    entries.push_back({mod.folder + "/ModMain.lua", "-- " + mod.folder + "\n"});
    entries.push_back({mod.folder + "/_metadata", engine::to_json_text(mod.manifest)});
  }
  return entries;
}

}  // namespace mods_test
