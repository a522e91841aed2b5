/*
 * Handles files on disk for the engine: replacing a file whole, bounded reads, moving a file
 * aside, and choosing the per-user folder. temp_beside builds names that temp_file_owner later
 * takes apart, so the two must agree on the format. The folder override is process-wide state
 * behind one mutex; apply_user_dir_option sets it and user_data_dir reads it, so a lookup made
 * before the option is applied does not see it.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

// A static inside a function is built on first call, so it is ready even for callers that run
// during static initialization.
std::mutex& dir_mutex() {
  static std::mutex m;
  return m;
}

fs::path& override_dir() {
  static fs::path dir;
  return dir;
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

// With "aé" (bytes 61 C3 A9) and a limit of 2, text[2] is the continuation byte A9, so end steps
// back to 1 and only "a" is returned. text[end] is readable because the text is longer than the
// limit here.
std::string cut_utf8_bytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t end = max_bytes;
  // Back over continuation bytes to the start of the character that would be cut.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

Expected<fs::path> set_aside(const fs::path& path, std::string_view suffix) {
  std::error_code ec;
  fs::path target = path;
  target += suffix;
  // For the suffix ".bad" the names tried are "x.bad", "x.bad.1" and so on up to "x.bad.9999".
  for (int n = 1; fs::exists(target, ec) && n < 10000; ++n) {
    target = path;
    target += std::string(suffix) + "." + std::to_string(n);
  }
  // The loop can also end at its bound with the last name taken, and a rename would then overwrite
  // that kept copy.
  if (fs::exists(target, ec)) return fail("every name for a kept copy is taken");
  fs::rename(path, target, ec);
  if (ec) return fail(ec.message());
  return target;
}

fs::path temp_beside(const fs::path& destination) {
  const std::string suffix = "." + std::to_string(::getpid()) + ".tmp";
  // The extra 1 is the leading dot. With process id 1234 the suffix takes 9 bytes, so the name
  // keeps at most 245 and the total is 255.
  const std::string name = cut_utf8_bytes(destination.filename().string(),
                                          MAX_FILE_NAME_BYTES - 1 - suffix.size());
  return destination.parent_path() / ("." + name + suffix);
}

// ".save.json.1234.tmp" loses ".tmp", its last dot then precedes "1234", and 1234 is returned.
long temp_file_owner(std::string_view name) {
  constexpr std::string_view TMP = ".tmp";
  if (!name.ends_with(TMP)) return 0;
  name.remove_suffix(TMP.size());
  const std::size_t dot = name.rfind('.');
  // At most nine digits are accepted, so the sum below cannot overflow a long, even one of 32
  // bits.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size() || dot + 1 + 9 < name.size()) return 0;
  long pid = 0;
  for (char c : name.substr(dot + 1)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  // Something must stand before the id besides a leading dot.
  if (name[0] == '.' && dot == 1) return 0;
  return pid;
}

FileResult write_file_atomic(const fs::path& path, std::string_view content, const fs::path& temp_path) {
  fs::path temp = temp_path;
  if (temp.empty()) temp = fs::path(path.string() + "." + std::to_string(::getpid()) + ".tmp");

  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

  // A folder that could not be created above shows up here as a failed open, which carries the
  // reason.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + temp.string() + ": " + errno_text());
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop advances by what was taken until nothing
    // is left.
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The reason is captured before close and unlink, which may change errno.
      std::string err = "cannot write " + temp.string() + ": " + errno_text();
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(err);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename makes it the file, or a crash could leave it empty.
  // The descriptor is closed whether or not the flush worked.
  const bool synced = ::fsync(fd) == 0;
  std::string err = synced ? std::string() : "cannot flush " + temp.string() + ": " + errno_text();
  // A close error is recorded only after a good flush, so the first failure is the one reported.
  if (::close(fd) != 0 && synced) err = "cannot flush " + temp.string() + ": " + errno_text();
  if (!err.empty()) {
    ::unlink(temp.c_str());
    return fail(err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    err = "cannot replace " + path.string() + ": " + errno_text();
    ::unlink(temp.c_str());
    return fail(err);
  }
  return {};
}

std::optional<std::string> read_file(const fs::path& path, std::size_t max_bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content(static_cast<std::size_t>(size), '\0');
  in.read(content.data(), static_cast<std::streamsize>(size));
  // Reaching the end early is accepted: a file that shrank since its size was taken yields the
  // bytes still there, and the resize drops the unused tail.
  if (!in && !in.eof()) return std::nullopt;
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content;
}

fs::path user_data_dir() {
  fs::path dir;
  {
    // The lock covers only the copy, so no disk work happens while it is held.
    std::lock_guard lock(dir_mutex());
    dir = override_dir();
  }
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) {
      dir = fs::path(xdg) / "Stillframe";
    } else {
      const char* home = std::getenv("HOME");
      dir = fs::path(home && *home ? home : ".") / ".local" / "share" / "Stillframe";
    }
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

void set_user_data_dir_override(const fs::path& dir) {
  std::lock_guard lock(dir_mutex());
  override_dir() = dir;
}

Expected<void> apply_user_dir_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string value;
    if (arg == "--user-dir") {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
        return fail("--user-dir needs a folder");
      }
      value = argv[i + 1];
    } else if (arg.rfind("--user-dir=", 0) == 0) {
      // 11 is the length of "--user-dir=".
      value = std::string(arg.substr(11));
      if (value.empty()) {
        return fail("--user-dir needs a folder");
      }
    } else {
      continue;
    }
    std::error_code ec;
    fs::create_directories(value, ec);
    // The test is whether a folder exists now, whoever made it; a plain file of that name fails.
    if (!fs::is_directory(value, ec)) {
      return fail("cannot use \"" + value + "\" as the user folder");
    }
    // Made absolute so that a later change of working directory does not move the folder. The
    // first option found wins, as the function returns here.
    set_user_data_dir_override(fs::absolute(value, ec));
    return {};
  }
  return {};
}

}  // namespace engine
