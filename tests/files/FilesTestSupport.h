#pragma once
// A fresh user folder per test and small helpers to write packs byte by byte.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempRootTest.h"
#include "files/FileManager.h"

namespace files_test {

namespace fs = std::filesystem;

class UserDirTest : public test_support::TempRootTest {
 protected:
  UserDirTest() : TempRootTest("stillframe-files-test-") {}
  void SetUp() override {
    TempRootTest::SetUp();
    user_ = root_ / "user";
    fs::create_directories(user_);
  }

  files::FileManager make_manager() { return files::FileManager(user_, user_ / "mods"); }
  // Every file below the root (user folder and its neighbours) with its content.
  std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) files[fs::relative(entry.path(), root_).string()] = read(entry.path());
    }
    return files;
  }

  fs::path user_;
};

// Builds stream-format packs, also malformed ones.
class PackBuilder {
 public:
  explicit PackBuilder(std::uint32_t count) {
    bytes_ = "QVRPACK";
    u32(count);
  }
  PackBuilder& entry(const std::string& name, const std::string& category, const std::string& content) {
    u32(static_cast<std::uint32_t>(name.size()));
    bytes_ += name;
    u32(static_cast<std::uint32_t>(category.size()));
    bytes_ += category;
    u64(content.size());
    bytes_ += content;
    return *this;
  }
  PackBuilder& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  PackBuilder& u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  PackBuilder& raw(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  std::string bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace files_test
