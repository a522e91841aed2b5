/*
 * Builds a complete example mod package in memory and writes it as a zip, with no asset files on
 * disk. Pictures are drawn on a small pixel canvas and encoded as PNG, the sound is synthesised as
 * WAV, and the manifest, entry script and scene are text constants. example_fighter_files gathers
 * them under one folder and adds an import file for each picture and sound; write_example_fighter
 * puts that map into an archive. The parts are tied by name: the scene's paths, state names and
 * frame counts must agree with the generated files and the script.
 */
#include "mods/chars/ExampleFighter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mods/chars/import/CharImport.h"
#include "mods/gdzip.h"

namespace mods::chars {

namespace {

// ---- a small PNG writer: 8-bit RGBA, no filter, zlib "stored" blocks (no compressor needed).

std::uint32_t crc32(const std::string& bytes, std::size_t from = 0) {
  // Built once, on the first call: entry n is what byte n leaves after eight shifts through the
  // reflected CRC-32 polynomial.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // PNG's CRC starts from all ones and is inverted at the end; `from` lets a caller leave out
  // leading bytes.
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// High byte first, as PNG lengths, CRCs and the zlib checksum need: 13 goes out as 00 00 00 0D.
void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Low byte first, for WAV fields and stored block lengths. Only the lowest `bytes` bytes are
// written: 22050 (0x5622) in two bytes gives 22 56.
void put_le(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type and the data, so `start` is
// taken after the length is written.
void chunk(std::string& png, const char* type, const std::string& data) {
  put_be32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png += type;
  png += data;
  put_be32(png, crc32(png, start));
}

// A stored block holds at most 65535 bytes, so longer input is split: 70000 bytes become blocks of
// 65535 and 4465, the second flagged as last. The loop tests at its end so that empty input still
// gets the one final block a stream needs.
std::string zlib_stored(const std::string& raw) {
  std::string out("\x78\x01", 2);
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    out.push_back(pos + n == raw.size() ? 1 : 0);
    put_le(out, static_cast<std::uint32_t>(n), 2);
    // The length is followed by its ones' complement, which decoders compare: a length of 5 gives
    // 05 00 FA FF.
    put_le(out, static_cast<std::uint32_t>(~n & 0xFFFF), 2);
    out.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 runs over the raw bytes, not the block headers. Reducing both sums at each byte keeps
  // them within 16 bits, so they can be packed into one word.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put_be32(out, (b << 16) | a);
  return out;
}

struct Rgba {
  std::uint8_t r, g, b, a;
};

class Canvas {
 public:
  // Pixels start fully transparent and lie row by row, so (x, y) is at y * w_ + x.
  Canvas(int w, int h) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w * h), Rgba{0, 0, 0, 0}) {}
  // Fills x0 to x1 - 1 and y0 to y1 - 1, clipped to the canvas; an empty or reversed range draws
  // nothing. The colour replaces the old pixel, alpha included, so the order of calls decides what
  // is on top.
  void rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) pixels_[static_cast<std::size_t>(y * w_ + x)] = c;
  }
  // Both ends are included, so a disc is 2r + 1 pixels across: r = 7 spans 15. Each pixel goes
  // through rect for its clipping.
  void disc(int cx, int cy, int r, Rgba c) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) rect(x, y, x + 1, y + 1, c);
  }
  std::string png() const {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put_be32(ihdr, static_cast<std::uint32_t>(w_));
    put_be32(ihdr, static_cast<std::uint32_t>(h_));
    // The explicit length is needed because the text holds zero bytes: read as a plain C string it
    // would end after two.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);
    std::string raw;
    for (int y = 0; y < h_; ++y) {
      // Each row begins with its filter byte, 0 for none. A 64 x 64 frame thus gives 64 * (1 +
      // 256) = 16448 raw bytes, which fit in one stored block.
      raw.push_back(0);
      for (int x = 0; x < w_; ++x) {
        const Rgba& p = pixels_[static_cast<std::size_t>(y * w_ + x)];
        raw += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
      }
    }
    chunk(png, "IDAT", zlib_stored(raw));
    chunk(png, "IEND", "");
    return png;
  }

 private:
  int w_, h_;
  std::vector<Rgba> pixels_;
};

constexpr Rgba BODY{40, 40, 48, 255};
constexpr Rgba COAT{63, 167, 255, 255};
constexpr Rgba RAY{255, 230, 90, 255};

// The fighter standing at the frame's bottom centre; `reach` pushes the arm forward, `glow` the ray.
std::string fighter_frame(int reach, int glow, int bob) {
  // `bob` lowers the head, the coat's top edge and the arm; the hem and the legs have fixed
  // coordinates, so the feet stay planted.
  Canvas c(64, 64);
  c.disc(32, 14 + bob, 7, BODY);               // head
  c.rect(26, 22 + bob, 38, 44, COAT);          // coat
  c.rect(27, 44, 31, 64, BODY);                // legs
  c.rect(33, 44, 37, 64, BODY);
  c.rect(36, 26 + bob, 40 + reach, 30 + bob, BODY);  // arm
  // Drawn last so that the ray covers the hand. The largest one used, reach 6 with glow 9, has
  // radius 11 around x = 48 and ends at x = 59, inside the frame.
  if (glow > 0) c.disc(42 + reach, 28 + bob, 2 + glow, RAY);
  return c.png();
}

// The scene names this picture as character_portrait. Its background is opaque and fills the
// canvas, unlike the frames, which stay transparent around the fighter.
std::string portrait() {
  Canvas c(32, 32);
  c.rect(0, 0, 32, 32, Rgba{20, 24, 40, 255});
  c.disc(16, 12, 7, BODY);
  c.rect(8, 20, 24, 32, COAT);
  c.disc(25, 6, 3, RAY);
  return c.png();
}

// A short falling tone: 16-bit PCM, one channel, 22050 Hz.
std::string zap_wav() {
  constexpr std::uint32_t RATE = 22050;
  // A fifth of a second, 4410 samples.
  constexpr std::uint32_t SAMPLES = RATE / 5;
  std::string data;
  double phase = 0;
  for (std::uint32_t i = 0; i < SAMPLES; ++i) {
    const double t = static_cast<double>(i) / RATE;
    // The phase is summed from each sample's own frequency, which falls from 1400 Hz to about 600
    // Hz at the end. Taking the sine of frequency times time directly would make the pitch fall
    // twice as fast.
    phase += 2 * 3.14159265358979 * (1400.0 - 4000.0 * t) / RATE;
    const double envelope = 1.0 - static_cast<double>(i) / SAMPLES;
    // The peak of 9000 stays well inside 16 bits. Going through int16 keeps a negative sample's
    // two's complement bits: -2 is written as FE FF.
    put_le(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::sin(phase) * envelope * 9000)), 2);
  }
  std::string wav = "RIFF";
  // Counts all that follows this field: 36 more header bytes and the samples, here 36 + 8820 =
  // 8856.
  put_le(wav, static_cast<std::uint32_t>(36 + data.size()), 4);
  wav += "WAVEfmt ";
  put_le(wav, 16, 4);
  put_le(wav, 1, 2);  // integer PCM
  put_le(wav, 1, 2);  // one channel
  put_le(wav, RATE, 4);
  // Bytes per second, then bytes per sample (2) and bits per sample (16); these must change
  // together with the sample format.
  put_le(wav, RATE * 2, 4);
  put_le(wav, 2, 2);
  put_le(wav, 16, 2);
  wav += "data";
  put_le(wav, static_cast<std::uint32_t>(data.size()), 4);
  return wav + data;
}

// The name equals EXAMPLE_FOLDER, which also begins the resource paths in the script and the
// scene; renaming the mod means changing all of them.
constexpr const char* METADATA = R"({
  "name": "ExampleFighter",
  "friendly_name": "Example Fighter",
  "description": "Dr. Ray, the example custom fighter: a starting point for your own.",
  "author": "Stillframe",
  "version": "1.0.0",
  "link": "",
  "id": "",
  "overwrites": false,
  "requires": [],
  "priority": 0,
  "client_side": false
}
)";

// The entry script registers the fighter and extends fighters' state hooks for its own move.
constexpr const char* ENTRY_SCRIPT = R"(local name, loader = ...

-- The button "Dr. Ray" appears on the character select; the fighter loads when it is pressed.
css_instance:addCustomChar("Dr. Ray", "res://ExampleFighter/DrRay", "Dr. Ray")

-- Hooks of "Fighter" run for every fighter: act only in this fighter's own state. The charge heals 10,
-- never past the fighter's MAX_HEALTH (the game would clamp it there anyway). Count anything that
-- must last on the host (host:keep), not in a variable of this script: the match is copied and
-- rewound, and the script's own variables would not follow.
assert(loader.installScriptExtension("Fighter", {
  state_entered = function(base, host, state)
    if state == "RayCharge" then
      host:set("hp", math.min(host:get("hp") + 10, host:get("MAX_HEALTH")))
      host:keep("charges", (host:kept("charges") or 0) + 1)
    end
    base(host, state)
  end,
}))
)";

// The frame_counts match the pictures made in example_fighter_files: two for Wait and RayCharge,
// three for RayJab and RayBeam. The script compares against the state name RayCharge. RayBeam's
// Far box starts at tick 11, where Near's three ticks from 8 end.
constexpr const char* SCENE = R"({
  "inherits": "res://characters/BaseChar",
  "type": "Fighter",
  "name": "DrRay",
  "props": {
    "character_portrait": "res://ExampleFighter/sprites/portrait.png",
    "use_extra_color_1": true,
    "extra_color_1": "#3fa7ff",
    "select_sfx_1": "res://ExampleFighter/sounds/zap.wav"
  },
  "children": [
    {
      "name": "Sprite",
      "props": {"frame_counts": {"Wait": 2, "RayJab": 3, "RayCharge": 2, "RayBeam": 3}}
    },
    {
      "name": "StateMachine",
      "children": [
        {
          "type": "CharacterState",
          "name": "RayJab",
          "props": {
            "title": "Ray Jab",
            "type": "Attack",
            "air_type": "Grounded",
            "anim_length": 12,
            "fallback_state": "Wait",
            "interrupt_from_string": "Grounded",
            "interrupt_into_string": "Grounded\nGroundedMovement\nGroundedDefense\nGroundedGrab\nWait",
            "hit_cancel_into_string": "Grounded",
            "apply_fric": true,
            "apply_grav": false,
            "apply_forces": true
          },
          "children": [
            {
              "type": "Hitbox",
              "name": "Hitbox",
              "props": {
                "x": 22, "y": -20, "width": 14, "height": 6, "start_tick": 4, "active_ticks": 3,
                "damage": 50, "damage_in_combo": 35, "hitstun_ticks": 16, "hitlag_ticks": 4,
                "victim_hitlag": 4, "knockback": "1.5", "dir_x": "1", "dir_y": "0", "cancellable": true,
                "plus_frames": -1
              }
            }
          ]
        },
        {
          "type": "CharacterState",
          "name": "RayCharge",
          "props": {
            "title": "Ray Charge",
            "type": "Special",
            "air_type": "Grounded",
            "anim_length": 20,
            "fallback_state": "Wait",
            "interrupt_from_string": "Grounded",
            "interrupt_into_string": "Grounded\nGroundedMovement\nGroundedDefense\nWait",
            "apply_fric": true,
            "apply_grav": false,
            "enter_sfx": "res://ExampleFighter/sounds/zap.wav"
          }
        },
        {
          "type": "CharacterState",
          "name": "RayBeam",
          "props": {
            "title": "Ray Beam",
            "type": "Attack",
            "air_type": "Grounded",
            "anim_length": 24,
            "fallback_state": "Wait",
            "interrupt_from_string": "Grounded",
            "interrupt_into_string": "Grounded\nGroundedMovement\nGroundedDefense\nWait",
            "apply_fric": true,
            "apply_grav": false,
            "apply_forces": true
          },
          "children": [
            {
              "type": "Hitbox",
              "name": "Near",
              "props": {
                "x": 30, "y": -20, "width": 24, "height": 5, "start_tick": 8, "active_ticks": 3,
                "damage": 70, "damage_in_combo": 50, "hitstun_ticks": 20, "hitlag_ticks": 5,
                "victim_hitlag": 5, "knockback": "3", "dir_x": "1", "dir_y": "-0.2", "plus_frames": -6
              }
            },
            {
              "type": "Hitbox",
              "name": "Far",
              "props": {
                "x": 70, "y": -20, "width": 30, "height": 4, "start_tick": 11, "active_ticks": 2,
                "damage": 40, "damage_in_combo": 30, "hitstun_ticks": 14, "hitlag_ticks": 3,
                "victim_hitlag": 3, "knockback": "2", "dir_x": "1", "dir_y": "0", "plus_frames": -8
              }
            }
          ]
        }
      ]
    }
  ]
}
)";

}  // namespace

// Gives the package's content as a map sorted by path, with each path inside the mod's folder.
std::map<std::string, std::string> example_fighter_files() {
  std::map<std::string, std::string> files;
  const std::string folder(EXAMPLE_FOLDER);
  files[folder + "/_metadata"] = METADATA;
  files[folder + "/ModMain.lua"] = ENTRY_SCRIPT;
  // Registered without the extension, as EXAMPLE_SCENE and in the entry script.
  files[folder + "/DrRay.json"] = SCENE;
  files[folder + "/sounds/zap.wav"] = zap_wav();
  files[folder + "/sprites/portrait.png"] = portrait();
  files[folder + "/sprites/Wait/0.png"] = fighter_frame(0, 0, 0);
  files[folder + "/sprites/Wait/1.png"] = fighter_frame(0, 0, 1);
  // The arm grows by 4 pixels a frame: reach 0, 4, 8.
  for (int i = 0; i < 3; ++i) files[folder + "/sprites/RayJab/" + std::to_string(i) + ".png"] = fighter_frame(4 * i, 0, 0);
  for (int i = 0; i < 2; ++i)
    files[folder + "/sprites/RayCharge/" + std::to_string(i) + ".png"] = fighter_frame(0, 2 + 2 * i, 0);
  // The arm stays at reach 6 while the glow grows through 3, 6 and 9.
  for (int i = 0; i < 3; ++i)
    files[folder + "/sprites/RayBeam/" + std::to_string(i) + ".png"] = fighter_frame(6, 3 + 3 * i, 0);
  // Each asset's import file names where its converted form goes; the first load converts it.
  std::map<std::string, std::string> imports;
  // Import files are collected in a map of their own, so the loop does not walk over entries it is
  // adding.
  for (const auto& [path, bytes] : files) {
    // The size test comes first: on a shorter path, size() - 4 would wrap around and compare would
    // throw.
    const bool asset = path.size() > 4 && (path.compare(path.size() - 4, 4, ".png") == 0 ||
                                           path.compare(path.size() - 4, 4, ".wav") == 0);
    if (asset) imports[path + std::string(IMPORT_SUFFIX)] = import_file_text(default_destination("res://" + path));
  }
  // Moves the entries over without copying; the suffix keeps their keys apart from the assets'
  // own.
  files.merge(imports);
  return files;
}

// Stops at the first failing zip step and returns that error; success is reported only once close
// has succeeded too.
engine::Expected<void> write_example_fighter(const std::string& zip_path) {
  gdzip zip;
  if (zip.open(zip_path) != ZipError::OK) return engine::fail(zip.error());
  // The manifest first, so the package's first folder is the mod's.
  const std::map<std::string, std::string> files = example_fighter_files();
  const std::string metadata = std::string(EXAMPLE_FOLDER) + "/_metadata";
  if (zip.add_file(metadata, files.at(metadata)) != ZipError::OK) return engine::fail(zip.error());
  for (const auto& [name, bytes] : files) {
    // Already written above; the other files follow in path order.
    if (name == metadata) continue;
    if (zip.add_file(name, bytes) != ZipError::OK) return engine::fail(zip.error());
  }
  if (zip.close() != ZipError::OK) return engine::fail(zip.error());
  return {};
}

}  // namespace mods::chars
