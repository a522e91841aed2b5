#pragma once
// A playable sound: the resource path it is known by (players compare sounds by it) and its shared
// samples. A default-constructed Sound is "no sound".

#include <memory>
#include <string>

#include "app/audio/Pcm.h"

namespace app {

class Sound {
 public:
  Sound() = default;
  Sound(std::string path, std::shared_ptr<const Pcm> pcm, bool loop = false);

  bool is_null() const { return pcm_ == nullptr; }
  explicit operator bool() const { return !is_null(); }
  const std::string& path() const { return path_; }
  const std::shared_ptr<const Pcm>& pcm() const { return pcm_; }
  bool loop() const { return loop_; }
  // Seconds at a pitch of 1; 0 for no sound.
  double duration() const;

  bool operator==(const Sound& other) const;

 private:
  std::string path_;
  std::shared_ptr<const Pcm> pcm_;
  bool loop_ = false;
};

}  // namespace app
