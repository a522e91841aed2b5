#include "app/audio/MatchSounds.h"

#include <utility>

#include "app/audio/SoundBank.h"
#include "app/audio/SoundPlayer.h"

namespace app {

namespace {

struct Mapping {
  std::string_view prefix;  // the player's name, or its stem before a number ("Block2" -> "Block")
  std::string_view synth;
};

// Compared whole with the stem, so "HitBass" never falls to "Hit" and the order of rows carries no
// meaning while the names differ.
constexpr Mapping MAPPINGS[] = {
    {"HitBass", "hit_bass"},
    {"Hit", "hit_light"},
    {"Whiff", "whiff"},
    {"Block", "block"},
    {"Parry", "parry"},
    {"Landing", "land"},
    {"GroundBounce", "ground_bounce"},
    {"Predict", "predict"},
    {"SuperGain", "super_gain"},
    {"Super", "super_start"},
    {"QuitterSound", "quitter"},
    {"Ex", "hit_heavy"},
    {"Jump", "jump"},
    {"Dash", "dash"},
    {"Swish", "whiff"},
    {"HookSound", "hook_throw"},
    {"GrapplingHook", "hook_throw"},
    {"DetachSound", "hook_detach"},
    {"OrbShoot", "magic_shot"},
    {"Lightning", "magic_bolt"},
    {"Push", "dash"},
    {"Lock", "magic_chime"},
    {"Unlock", "magic_chime"},
    {"SparkSpeed", "magic_chime"},
    {"Telekinesis", "magic_chime"},
    {"Droplet", "magic_drop"},
    {"DrawMoisture", "magic_drop"},
    {"FastFall", "whiff"},
    {"Fire", "fire_whoosh"},
    {"Wind", "wind"},
    {"Gust", "wind"},
    {"Bounce", "ground_bounce"},
    {"Shoot", "gunshot"},
    {"ShootBass", "gun_bass"},
    {"Ricochet", "ricochet"},
    {"RicochetNoise", "ricochet_noise"},
    {"GunPickup", "gun_pickup"},
    {"IzunaSwish", "whiff"},
    {"Juke", "juke"},
    {"Howl", "howl"},
    {"ShockwavePlunge", "shockwave"},
    {"ShockwaveRelease", "shockwave"},
    {"Explo", "acid_pop"},
    {"Spawn", "acid_pop"},
    {"Pop", "acid_pop"},
    {"Walk", "mutant_paw"},
    {"ArmorBeep", "robot_armor_beep"},
    {"GroundPoundBeep", "robot_pound_beep"},
    {"LOICBeep", "robot_loic_beep"},
    {"OverflowBeep", "robot_overflow_beep"},
    {"MagnetBeep", "robot_magnet"},
    {"Honk", "robot_honk"},
    {"BigLanding", "robot_big_landing"},
    {"Step", "robot_step"},
    {"Servo", "robot_servo"},
    {"CornerCarryFlyClick", "robot_fly_click"},
    {"ArmSpin", "robot_arm_spin"},
    {"Charge", "robot_charge"},
    {"DriveMove", "robot_drive_move"},
    {"DriveIdle", "robot_drive_idle"},
    {"Beep", "robot_beep"},
    {"FlySound", "robot_missile_fly"},
    {"Explode", "robot_explosion"},
    {"Active", "robot_strike_hum"},
};

// "Block2" -> "Block"; names without a trailing number stay as they are.
std::string_view stem(std::string_view name) {
  // A name of digits alone ends up empty, which matches no mapping. The result views the caller's
  // characters, so it must not outlive them.
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  return name.substr(0, end);
}

}  // namespace

std::optional<std::string> MatchSounds::synth_name(std::string_view player_name) {
  const std::string_view base = stem(player_name);
  for (const Mapping& m : MAPPINGS) {
    if (m.prefix == base) return std::string(m.synth);
  }
  return std::nullopt;
}

MatchSounds::MatchSounds(QObject* parent, AudioEngine* engine) : QObject(parent) {
  for (Voice& v : voices_) {
    v.player = new SoundPlayer(this, engine);
    v.player->bus = Bus::Fx;
    v.player->enter_tree();
  }
}

MatchSounds::~MatchSounds() {
  // Runs while the players still exist: as children they are deleted later, in the QObject base
  // destructor.
  for (Voice& v : voices_) v.player->exit_tree();
}

bool MatchSounds::play(const std::string& object, const std::string& player_name, const std::string& state,
                       bool entry) {
  std::optional<Sound> sound;
  std::string played;
  const std::string character = character_of ? character_of(object) : std::string();
  // With a state given, the lookup goes by character and state, and the player's own overwrite
  // path is not tried; a miss, apart from the entry case below, falls through to the next steps.
  if (!character.empty() && !state.empty()) {
    played = state_overwrite_path(character, state, entry);
    sound = SoundBank::find_added(played);
    // A timed overwrite without an entry one cleared the state's entry sound.
    if (!sound && entry && SoundBank::find_added(state_overwrite_path(character, state, false))) return false;
  } else if (!character.empty()) {
    played = overwrite_path(character, player_name);
    sound = SoundBank::find_added(played);
  }
  if (!sound && player_name.rfind("res://", 0) == 0) {
    // A sound named by its path, as a custom fighter's scene names its own.
    sound = SoundBank::find_added(player_name);
    if (sound) played = player_name;
  }
  if (!sound) {
    const std::optional<std::string> synth = synth_name(player_name);
    if (!synth) return false;
    played = *synth;
    sound = SoundBank::get(*synth);
  }
  if (!sound) return false;
  // From here the request counts as played; the returns above leave the voices, the counter and
  // last_played_ as they were.
  last_played_ = std::move(played);
  std::string key = object + "/" + player_name;
  // The same player of the same object restarts its own sound; others take the next voice.
  Voice* voice = nullptr;
  for (Voice& v : voices_) {
    if (v.key == key) voice = &v;
  }
  if (!voice) {
    // Voices are taken in turn, 0 to 7 and back to 0, whether or not they are still playing. The
    // old key goes with the takeover, so stop() for the earlier sound no longer reaches this
    // voice.
    voice = &voices_[next_];
    next_ = (next_ + 1) % VOICES;
  }
  voice->key = std::move(key);
  voice->player->stream = *sound;
  voice->player->play();
  ++played_;
  return true;
}

void MatchSounds::stop(const std::string& object, const std::string& player_name) {
  const std::string key = object + "/" + player_name;
  for (Voice& v : voices_) {
    // The key stays after a stop, so the next play() of the same name gets this voice back unless
    // it was taken over.
    if (v.key == key) v.player->stop();
  }
}

}  // namespace app
