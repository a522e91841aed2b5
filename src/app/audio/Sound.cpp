#include "app/audio/Sound.h"

#include <utility>

namespace app {

Sound::Sound(std::string path, std::shared_ptr<const Pcm> pcm, bool loop)
    : path_(std::move(path)), pcm_(std::move(pcm)), loop_(loop) {}

double Sound::duration() const { return pcm_ ? pcm_->duration() : 0.0; }

// Same path and the same shared samples: two lookups of one sound compare equal, a mod's
// replacement under the same path does not.
bool Sound::operator==(const Sound& other) const {
  return path_ == other.path_ && pcm_ == other.pcm_ && loop_ == other.loop_;
}

}  // namespace app
