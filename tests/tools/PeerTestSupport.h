#pragma once
// Two headless peers on loopback: the host runs in the background on a port the system picks (its
// stderr names it), the guest joins it.

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "engine/Files.h"
#include "tools/MatchCommandTestSupport.h"

namespace tools::test {

struct PeerMatch {
  SimRun host, guest;
};

// `host_args` follow the host's --user-dir; `guest_args` name the host's port as PORT.
inline PeerMatch play_peers(const ScratchFolder& host_folder, const ScratchFolder& guest_folder,
                             const std::string& host_args, const std::string& guest_args) {
  PeerMatch match;
  const std::string err_file = (host_folder.path() / "stderr.txt").string();
  std::filesystem::remove(err_file);
  const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                              (host_folder.path() / "user").string() + "' " + host_args + " 2>'" + err_file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return match;
  std::thread reader([&] {
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) match.host.out.append(buf, n);
  });
  std::string port;
  const std::regex hosting("hosting on port ([0-9]+)");
  for (int i = 0; i < 1000 && port.empty(); ++i) {
    std::smatch found;
    const std::string err = engine::read_file(err_file).value_or("");
    if (std::regex_search(err, found, hosting))
      port = found[1];
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!port.empty()) {
    std::string args = guest_args;
    args.replace(args.find("PORT"), 4, port);
    match.guest = guest_folder.run(args);
  }
  reader.join();
  const int status = ::pclose(pipe);
  match.host.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  match.host.err = engine::read_file(err_file).value_or("");
  return match;
}

}  // namespace tools::test
