#pragma once
// The custom fighters of a replay, a spectated match or a replay challenge, loaded before the match
// starts: each fighter id is looked up in the registry (by id, else by the same display name, so a
// replay made with another build of a mod finds the local fighter), queued on the loader, and the start
// waits frame by frame until the loads have settled, then one frame more. A fighter not found is not
// loaded; the match start then reports it missing. Runs on the main thread, one call a frame.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Variant.h"

namespace net::chars {

struct ReplayLoadHooks {
  std::function<std::optional<std::size_t>(const std::string& id)> char_index_for;
  std::function<void(std::size_t index, bool hide_name)> start_char_load;
  std::function<bool()> loads_settled;
};

class ReplayCharLoad {
 public:
  // The fighters of sides 1 and 2. hidden_side (1, 2 or 0) names the fighter whose name the loading
  // label hides (the opponent's in a replay challenge); one_at_a_time queues the next fighter only once
  // the last one has settled.
  ReplayCharLoad(std::vector<std::string> names, ReplayLoadHooks hooks, std::int64_t hidden_side = 0,
                 bool one_at_a_time = false);
  // The names of net_loadReplayChars' list [player 1 fighter, player 2 fighter, match data]; none for an
  // empty list or one of another shape.
  static std::vector<std::string> names_of(const engine::Array& list);

  // One frame: queues what is due and tells whether the match may start now.
  bool frame();
  bool done() const { return done_; }
  // Custom fighter ids the registry does not know.
  const std::vector<std::string>& not_found() const { return not_found_; }

 private:
  bool queue_next();

  std::vector<std::string> names_;
  ReplayLoadHooks hooks_;
  std::int64_t hidden_side_;
  bool one_at_a_time_;
  std::size_t next_ = 0;
  bool settled_once_ = false;
  bool done_ = false;
  std::vector<std::string> not_found_;
};

}  // namespace net::chars
