#pragma once
// The sounds a match asks for by the name of an object's sound player ("Hit", "Block2", ...), mapped
// onto our synthesised set, and a small pool of players that plays them on the effects bus. A name we
// have no sound for plays nothing.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

namespace app {

class AudioEngine;
class SoundPlayer;

class MatchSounds : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t VOICES = 8;

  // The synthesised sound for a sound player's name; nothing for an unknown name.
  static std::optional<std::string> synth_name(std::string_view player_name);

  explicit MatchSounds(QObject* parent = nullptr, AudioEngine* engine = nullptr);
  ~MatchSounds() override;

  // Plays or stops the sound of an object's player. False when the name has no sound.
  bool play(const std::string& object, const std::string& player_name);
  void stop(const std::string& object, const std::string& player_name);
  // The fighter character (its registry name, "Robot") of an object's name, for the mods' sound
  // overwrites; unset or empty: none.
  std::function<std::string(const std::string& object)> character_of;
  // The SoundBank path of a fighter's overwritten player sound. It plays at its own pitch: the file is
  // decoded at its true rate and channels, so nothing needs making up for.
  static std::string overwrite_path(const std::string& character, const std::string& player_name) {
    return "overwrite/" + character + "/" + player_name;
  }

  // Sounds asked for so far (tests read it; it counts names that had a sound).
  int played_count() const { return played_; }

 private:
  struct Voice {
    SoundPlayer* player = nullptr;
    std::string key;  // object + "/" + player name
  };
  std::array<Voice, VOICES> voices_{};
  std::size_t next_ = 0;
  int played_ = 0;
};

}  // namespace app
