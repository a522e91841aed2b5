#include "app/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "engine/BetterRng.h"

namespace app {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double SR = Pcm::SAMPLE_RATE;
// Every sound fades in and out over this many seconds so that starts and ends never click.
constexpr double EDGE_FADE = 0.003;

// Noise comes from the game's own seeded generator, so every sound is the same on every run.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : rng_(seed) {}
  // Uniform in [-1, 1).
  double next() { return rng_.randf_range(-1.0, 1.0); }

 private:
  engine::BetterRng rng_;
};

using Buffer = std::vector<double>;

Buffer make_buffer(double seconds) {
  return Buffer(static_cast<std::size_t>(std::lround(seconds * SR)), 0.0);
}

double t_of(std::size_t i) { return static_cast<double>(i) / SR; }

// Linear attack, then exponential decay with time constant `tau`.
double env(double t, double attack, double tau) {
  if (t < attack) return attack > 0 ? t / attack : 1.0;
  return std::exp(-(t - attack) / tau);
}

double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds a tone whose frequency glides exponentially from f0 to f1 over `glide` seconds.
void add_chirp(Buffer& b, double start, double length, double f0, double f1, double glide, double level,
               double attack, double tau) {
  double phase = 0.0;
  const std::size_t first = static_cast<std::size_t>(std::lround(start * SR));
  const std::size_t count = static_cast<std::size_t>(std::lround(length * SR));
  for (std::size_t k = 0; k < count && first + k < b.size(); ++k) {
    const double t = t_of(k);
    const double x = glide > 0 ? std::min(t / glide, 1.0) : 1.0;
    const double f = f0 * std::pow(f1 / f0, x);
    b[first + k] += level * env(t, attack, tau) * std::sin(phase);
    phase += 2.0 * PI * f / SR;
  }
}

void add_tone(Buffer& b, double start, double length, double f, double level, double attack, double tau) {
  add_chirp(b, start, length, f, f, 0.0, level, attack, tau);
}

// Noise through a one-pole low-pass whose cutoff moves from c0 to c1 (0..1 coefficients).
void add_noise(Buffer& b, double start, double length, std::uint32_t seed, double c0, double c1, double level,
               double attack, double tau) {
  Noise noise(seed);
  double lp = 0.0;
  const std::size_t first = static_cast<std::size_t>(std::lround(start * SR));
  const std::size_t count = static_cast<std::size_t>(std::lround(length * SR));
  for (std::size_t k = 0; k < count && first + k < b.size(); ++k) {
    const double x = count > 1 ? static_cast<double>(k) / static_cast<double>(count - 1) : 0.0;
    const double c = c0 + (c1 - c0) * x;
    lp += c * (noise.next() - lp);
    b[first + k] += level * env(t_of(k), attack, tau) * lp;
  }
}

// Noise with its low part removed: hats and clicks.
void add_hiss(Buffer& b, double start, double length, std::uint32_t seed, double level, double tau) {
  Noise noise(seed);
  double lp = 0.0;
  const std::size_t first = static_cast<std::size_t>(std::lround(start * SR));
  const std::size_t count = static_cast<std::size_t>(std::lround(length * SR));
  for (std::size_t k = 0; k < count && first + k < b.size(); ++k) {
    const double n = noise.next();
    lp += 0.2 * (n - lp);
    b[first + k] += level * env(t_of(k), 0.0005, tau) * (n - lp);
  }
}

// Bell-shaped swell: a whoosh rises and falls rather than striking.
void add_swell_noise(Buffer& b, std::uint32_t seed, double c0, double c1, double level) {
  Noise noise(seed);
  double lp1 = 0.0, lp2 = 0.0;
  const std::size_t count = b.size();
  for (std::size_t k = 0; k < count; ++k) {
    const double x = static_cast<double>(k) / static_cast<double>(count);
    const double c = c0 + (c1 - c0) * std::sin(PI * x);
    lp1 += c * (noise.next() - lp1);
    lp2 += c * (lp1 - lp2);
    const double shape = std::pow(std::sin(PI * x), 2.0);
    b[k] += level * shape * lp2 * 3.0;
  }
}

// Fades the edges, keeps the peak under the limit and rounds to 16 bits.
Pcm finish(Buffer b) {
  const std::size_t fade = std::min<std::size_t>(static_cast<std::size_t>(EDGE_FADE * SR), b.size() / 2);
  for (std::size_t k = 0; k < fade; ++k) {
    const double g = static_cast<double>(k) / static_cast<double>(fade);
    b[k] *= g;
    b[b.size() - 1 - k] *= g;
  }
  double peak = 0.0;
  for (double v : b) peak = std::max(peak, std::abs(v));
  const double limit = static_cast<double>(Synth::PEAK_LIMIT) / 32767.0;
  const double scale = peak > limit ? limit / peak : 1.0;
  Pcm pcm;
  pcm.samples.reserve(b.size());
  for (double v : b) {
    const long s = std::lround(v * scale * 32767.0);
    pcm.samples.push_back(static_cast<std::int16_t>(std::clamp(s, -32767L, 32767L)));
  }
  return pcm;
}

Buffer menu_select() {
  Buffer b = make_buffer(0.06);
  add_tone(b, 0, 0.06, 1800, 0.5, 0.001, 0.01);
  add_tone(b, 0, 0.06, 3600, 0.15, 0.001, 0.005);
  add_tone(b, 0.02, 0.04, 2400, 0.3, 0.001, 0.01);
  return b;
}

Buffer menu_move() {
  Buffer b = make_buffer(0.03);
  add_tone(b, 0, 0.03, 1200, 0.25, 0.003, 0.008);
  return b;
}

// Falls where select rises, so going back is heard as the opposite of going in.
Buffer menu_back() {
  Buffer b = make_buffer(0.08);
  add_chirp(b, 0, 0.08, 1400, 700, 0.06, 0.4, 0.002, 0.025);
  return b;
}

Buffer hit_light() {
  Buffer b = make_buffer(0.12);
  add_noise(b, 0, 0.12, 11, 0.6, 0.1, 0.9, 0.001, 0.02);
  add_chirp(b, 0, 0.12, 240, 120, 0.05, 0.7, 0.001, 0.03);
  return b;
}

Buffer hit_heavy() {
  Buffer b = make_buffer(0.25);
  add_noise(b, 0, 0.25, 23, 0.5, 0.05, 1.0, 0.001, 0.04);
  add_chirp(b, 0, 0.25, 160, 55, 0.12, 0.9, 0.002, 0.08);
  add_tone(b, 0, 0.25, 330, 0.2, 0.001, 0.02);
  return b;
}

Buffer hit_bass() {
  Buffer b = make_buffer(0.3);
  add_chirp(b, 0, 0.3, 110, 42, 0.15, 1.0, 0.003, 0.1);
  return b;
}

Buffer block() {
  Buffer b = make_buffer(0.15);
  add_hiss(b, 0, 0.15, 31, 0.5, 0.01);
  for (double f : {920.0, 1380.0, 2130.0}) add_tone(b, 0, 0.15, f, 0.25, 0.001, 0.035);
  return b;
}

Buffer parry() {
  Buffer b = make_buffer(0.4);
  add_hiss(b, 0, 0.4, 37, 0.4, 0.008);
  add_chirp(b, 0, 0.4, 1200, 1800, 0.06, 0.45, 0.001, 0.12);
  add_chirp(b, 0, 0.4, 1800, 2700, 0.06, 0.25, 0.001, 0.09);
  return b;
}

// The prediction chime: a rising pair of bell tones.
Buffer predict() {
  Buffer b = make_buffer(0.5);
  add_chirp(b, 0, 0.5, midi_hz(79), midi_hz(79), 0, 0.35, 0.002, 0.15);
  add_chirp(b, 0.07, 0.43, midi_hz(86), midi_hz(86), 0, 0.3, 0.002, 0.14);
  return b;
}

// A super starting: a long upward sweep over a noise swell.
Buffer super_start() {
  Buffer b = make_buffer(0.9);
  add_swell_noise(b, 83, 0.25, 0.6, 0.35);
  add_chirp(b, 0, 0.9, 110, 880, 0.5, 0.4, 0.01, 0.35);
  add_chirp(b, 0, 0.9, 220, 1760, 0.5, 0.2, 0.01, 0.3);
  return b;
}

// A bar of meter filled: two quick bright blips.
Buffer super_gain() {
  Buffer b = make_buffer(0.3);
  add_chirp(b, 0, 0.15, midi_hz(84), midi_hz(88), 0.05, 0.3, 0.001, 0.05);
  add_chirp(b, 0.1, 0.2, midi_hz(88), midi_hz(91), 0.05, 0.3, 0.001, 0.06);
  return b;
}

// A fighter thrown into the floor: a low thump with a short rattle.
Buffer ground_bounce() {
  Buffer b = make_buffer(0.35);
  add_chirp(b, 0, 0.35, 140, 45, 0.2, 0.8, 0.001, 0.09);
  add_hiss(b, 0, 0.12, 89, 0.3, 0.02);
  return b;
}

// The quitter notice: a falling two-note horn.
Buffer quitter() {
  Buffer b = make_buffer(0.7);
  add_chirp(b, 0, 0.35, midi_hz(67), midi_hz(66), 0.3, 0.35, 0.01, 0.2);
  add_chirp(b, 0.3, 0.4, midi_hz(60), midi_hz(58), 0.3, 0.35, 0.01, 0.2);
  return b;
}

Buffer whiff() {
  Buffer b = make_buffer(0.22);
  add_swell_noise(b, 41, 0.02, 0.35, 0.8);
  return b;
}

// A thrown chain: a rising metallic ring over a short rush of air.
Buffer hook_throw() {
  Buffer b = make_buffer(0.25);
  add_swell_noise(b, 83, 0.05, 0.4, 0.35);
  add_chirp(b, 0, 0.18, 900, 1700, 0.05, 0.25, 0.002, 0.06);
  for (double f : {2600.0, 3900.0}) add_tone(b, 0.02, 0.2, f, 0.08, 0.001, 0.05);
  return b;
}

// The chain let go: a dry snap, then a falling ring.
Buffer hook_detach() {
  Buffer b = make_buffer(0.2);
  add_noise(b, 0, 0.03, 89, 0.2, 0.05, 0.45, 0.001, 0.008);
  add_chirp(b, 0.01, 0.16, 1500, 700, 0.04, 0.2, 0.001, 0.05);
  return b;
}

// The wizard's magic: an orb dart's bright glassy zip.
Buffer magic_shot() {
  Buffer b = make_buffer(0.2);
  add_chirp(b, 0, 0.18, 1800, 700, 0.12, 0.3, 0.002, 0.05);
  add_chirp(b, 0, 0.18, 2700, 1050, 0.12, 0.12, 0.002, 0.04);
  add_hiss(b, 0, 0.05, 97, 0.12, 0.01);
  return b;
}

// A bolt from the orb: a hard crack of noise over a falling buzz.
Buffer magic_bolt() {
  Buffer b = make_buffer(0.45);
  add_noise(b, 0, 0.08, 101, 0.9, 0.3, 0.7, 0.0005, 0.02);
  add_chirp(b, 0, 0.4, 180, 60, 0.3, 0.35, 0.002, 0.12);
  add_noise(b, 0.02, 0.4, 103, 0.3, 0.05, 0.3, 0.01, 0.12);
  return b;
}

// Lock, unlock, spark speed, telekinesis: a short two-note shimmer.
Buffer magic_chime() {
  Buffer b = make_buffer(0.3);
  add_tone(b, 0, 0.28, midi_hz(84), 0.22, 0.003, 0.08);
  add_tone(b, 0.05, 0.24, midi_hz(91), 0.16, 0.003, 0.07);
  add_tone(b, 0, 0.28, midi_hz(96), 0.05, 0.003, 0.05);
  return b;
}

// A geyser charge gathered: a round water drop.
Buffer magic_drop() {
  Buffer b = make_buffer(0.22);
  add_chirp(b, 0, 0.2, 500, 1400, 0.05, 0.4, 0.002, 0.05);
  return b;
}

// The orb's fire dash: a soft roar.
Buffer fire_whoosh() {
  Buffer b = make_buffer(0.4);
  add_swell_noise(b, 107, 0.04, 0.25, 0.7);
  add_noise(b, 0, 0.35, 109, 0.08, 0.02, 0.25, 0.02, 0.15);
  return b;
}

// Wind and gusts: a broad airy sweep.
Buffer wind() {
  Buffer b = make_buffer(0.5);
  add_swell_noise(b, 113, 0.02, 0.2, 0.8);
  return b;
}

// A revolver shot: a hard crack of bright noise over a quick low knock.
Buffer gunshot() {
  Buffer b = make_buffer(0.22);
  add_noise(b, 0, 0.2, 97, 0.9, 0.2, 0.9, 0.0005, 0.03);
  add_hiss(b, 0, 0.05, 101, 0.5, 0.008);
  add_chirp(b, 0, 0.12, 220, 90, 0.05, 0.45, 0.001, 0.03);
  return b;
}

// The shot's body: a low boom that falls away.
Buffer gun_bass() {
  Buffer b = make_buffer(0.35);
  add_chirp(b, 0, 0.35, 90, 36, 0.2, 0.9, 0.002, 0.12);
  add_noise(b, 0, 0.15, 103, 0.15, 0.03, 0.3, 0.002, 0.05);
  return b;
}

// A bullet glancing off: a thin whine that sags in pitch.
Buffer ricochet() {
  Buffer b = make_buffer(0.4);
  add_chirp(b, 0, 0.38, 3400, 1900, 0.35, 0.35, 0.002, 0.14);
  add_chirp(b, 0.01, 0.3, 5100, 3000, 0.3, 0.12, 0.002, 0.1);
  return b;
}

// The ping of the hit surface under the whine.
Buffer ricochet_noise() {
  Buffer b = make_buffer(0.12);
  add_hiss(b, 0, 0.1, 107, 0.6, 0.02);
  add_tone(b, 0, 0.1, 2400, 0.2, 0.0005, 0.02);
  return b;
}

// The gun caught: two dry metal clicks.
Buffer gun_pickup() {
  Buffer b = make_buffer(0.16);
  for (double start : {0.0, 0.07}) {
    add_hiss(b, start, 0.04, 109, 0.5, 0.006);
    add_tone(b, start, 0.05, 1800, 0.25, 0.0005, 0.012);
  }
  return b;
}

// A juke: a short, wet hiss that snaps sideways.
Buffer juke() {
  Buffer b = make_buffer(0.14);
  add_swell_noise(b, 97, 0.15, 0.6, 0.5);
  add_chirp(b, 0, 0.08, 420, 260, 0.05, 0.2, 0.001, 0.03);
  return b;
}

// The mutant's howl: a throaty tone that rises and falls, roughened with breath.
Buffer howl() {
  Buffer b = make_buffer(0.6);
  add_chirp(b, 0, 0.3, 180, 330, 0.25, 0.3, 0.03, 0.25);
  add_chirp(b, 0.25, 0.33, 330, 150, 0.3, 0.25, 0.01, 0.2);
  add_hiss(b, 0, 0.55, 101, 0.12, 0.2);
  return b;
}

// The shockwave: a deep thud that rolls into rumbling gravel.
Buffer shockwave() {
  Buffer b = make_buffer(0.45);
  add_chirp(b, 0, 0.3, 110, 45, 0.2, 0.45, 0.002, 0.12);
  add_noise(b, 0.01, 0.4, 103, 0.08, 0.02, 0.35, 0.005, 0.12);
  return b;
}

// An acid bubble forming or bursting: a quick upward blip with a wet pop.
Buffer acid_pop() {
  Buffer b = make_buffer(0.12);
  add_chirp(b, 0, 0.06, 300, 900, 0.05, 0.25, 0.001, 0.02);
  add_noise(b, 0.04, 0.03, 107, 0.3, 0.1, 0.25, 0.001, 0.006);
  return b;
}

// A paw on the floor as the mutant runs: a soft, low pad with a scrape of claws.
Buffer mutant_paw() {
  Buffer b = make_buffer(0.09);
  add_chirp(b, 0, 0.07, 170, 90, 0.05, 0.35, 0.001, 0.025);
  add_noise(b, 0.005, 0.05, 109, 0.12, 0.05, 0.4, 0.001, 0.012);
  return b;
}

Buffer dash() {
  Buffer b = make_buffer(0.16);
  add_swell_noise(b, 59, 0.05, 0.5, 0.6);
  add_noise(b, 0, 0.04, 67, 0.2, 0.05, 0.5, 0.001, 0.01);
  return b;
}

Buffer jump() {
  Buffer b = make_buffer(0.15);
  add_chirp(b, 0, 0.15, 300, 700, 0.12, 0.5, 0.004, 0.06);
  add_noise(b, 0, 0.05, 43, 0.3, 0.1, 0.3, 0.001, 0.01);
  return b;
}

Buffer land() {
  Buffer b = make_buffer(0.1);
  add_noise(b, 0, 0.1, 47, 0.15, 0.03, 1.0, 0.001, 0.025);
  add_chirp(b, 0, 0.1, 120, 70, 0.05, 0.5, 0.001, 0.03);
  return b;
}

Buffer timer_tick() {
  Buffer b = make_buffer(0.05);
  add_tone(b, 0, 0.05, 1000, 0.45, 0.001, 0.012);
  return b;
}

// Two quick high beeps: more urgent than the tick it replaces when time runs out.
Buffer timer_low() {
  Buffer b = make_buffer(0.2);
  add_tone(b, 0, 0.07, 1760, 0.4, 0.001, 0.03);
  add_tone(b, 0.1, 0.07, 1760, 0.4, 0.001, 0.03);
  return b;
}

// Rising fifth: the turn is locked in.
Buffer turn_ready() {
  Buffer b = make_buffer(0.3);
  add_tone(b, 0, 0.12, midi_hz(76), 0.35, 0.002, 0.05);
  add_tone(b, 0.08, 0.22, midi_hz(83), 0.35, 0.002, 0.08);
  return b;
}

Buffer ko() {
  Buffer b = make_buffer(0.9);
  // Three falling partials read as a low, final "down" over the crash of noise.
  add_chirp(b, 0, 0.9, 440, 110, 0.7, 0.45, 0.005, 0.35);
  add_chirp(b, 0, 0.9, 660, 165, 0.7, 0.2, 0.005, 0.3);
  add_chirp(b, 0, 0.9, 880, 220, 0.7, 0.1, 0.005, 0.25);
  add_noise(b, 0, 0.5, 53, 0.5, 0.05, 0.8, 0.001, 0.08);
  add_chirp(b, 0, 0.5, 90, 40, 0.3, 0.7, 0.002, 0.15);
  return b;
}

// ---- The robot's sounds: square-ish beeps, servo whirs and heavy metal thuds ----

// A tone with its odd harmonics: the robot's electronic beeps.
void add_beep(Buffer& b, double start, double length, double f, double level) {
  add_tone(b, start, length, f, level, 0.001, length * 0.6);
  add_tone(b, start, length, f * 3, level * 0.3, 0.001, length * 0.4);
  add_tone(b, start, length, f * 5, level * 0.15, 0.001, length * 0.3);
}

// The armor pip is back: two rising beeps.
Buffer robot_armor_beep() {
  Buffer b = make_buffer(0.16);
  add_beep(b, 0, 0.06, 990, 0.35);
  add_beep(b, 0.07, 0.08, 1320, 0.35);
  return b;
}

// The ground pound is ready: a low beep under a high one.
Buffer robot_pound_beep() {
  Buffer b = make_buffer(0.18);
  add_beep(b, 0, 0.16, 440, 0.3);
  add_beep(b, 0.04, 0.12, 1760, 0.2);
  return b;
}

// The strike can be called: three quick high beeps.
Buffer robot_loic_beep() {
  Buffer b = make_buffer(0.3);
  for (int i = 0; i < 3; ++i) add_beep(b, i * 0.09, 0.06, 2093, 0.3);
  return b;
}

// The overflow lands: beeps stepping down.
Buffer robot_overflow_beep() {
  Buffer b = make_buffer(0.3);
  const std::array<double, 3> steps{1568, 1175, 784};
  for (std::size_t i = 0; i < steps.size(); ++i)
    add_beep(b, static_cast<double>(i) * 0.08, 0.07, steps[i], 0.3);
  return b;
}

// The magnet: a warble that wavers between two pitches.
Buffer robot_magnet() {
  Buffer b = make_buffer(0.35);
  double phase = 0.0;
  for (std::size_t k = 0; k < b.size(); ++k) {
    const double t = t_of(k);
    const double f = 330 + 60 * std::sin(2.0 * PI * 18.0 * t);
    b[k] += 0.35 * env(t, 0.01, 0.2) * std::sin(phase);
    phase += 2.0 * PI * f / SR;
  }
  return b;
}

// The horn: two detuned tones, loud and flat.
Buffer robot_honk() {
  Buffer b = make_buffer(0.35);
  add_beep(b, 0, 0.33, 349, 0.3);
  add_beep(b, 0, 0.33, 440, 0.25);
  return b;
}

// A heavy landing: a low thump over a crash of noise.
Buffer robot_big_landing() {
  Buffer b = make_buffer(0.45);
  add_chirp(b, 0, 0.45, 110, 38, 0.25, 0.8, 0.001, 0.14);
  add_noise(b, 0, 0.3, 83, 0.6, 0.05, 0.6, 0.001, 0.06);
  return b;
}

// A foot down: a short thump and a servo's whir.
Buffer robot_step() {
  Buffer b = make_buffer(0.2);
  add_chirp(b, 0, 0.2, 140, 60, 0.1, 0.6, 0.001, 0.05);
  add_chirp(b, 0.02, 0.1, 600, 900, 0.1, 0.08, 0.005, 0.05);
  return b;
}

// A servo whir, rising.
Buffer robot_servo() {
  Buffer b = make_buffer(0.14);
  add_chirp(b, 0, 0.14, 520, 880, 0.14, 0.25, 0.01, 0.08);
  add_chirp(b, 0, 0.14, 1040, 1760, 0.14, 0.06, 0.01, 0.06);
  return b;
}

// The thruster's click while flying and carrying.
Buffer robot_fly_click() {
  Buffer b = make_buffer(0.04);
  add_hiss(b, 0, 0.04, 89, 0.45, 0.006);
  add_tone(b, 0, 0.03, 2600, 0.1, 0.0005, 0.006);
  return b;
}

// An arm spinning up: a whir that climbs and shakes.
Buffer robot_arm_spin() {
  Buffer b = make_buffer(0.3);
  add_chirp(b, 0, 0.3, 180, 720, 0.3, 0.3, 0.01, 0.2);
  add_noise(b, 0, 0.3, 97, 0.1, 0.4, 0.25, 0.02, 0.2);
  return b;
}

// Power gathering: a rising hum.
Buffer robot_charge() {
  Buffer b = make_buffer(0.5);
  add_chirp(b, 0, 0.5, 110, 880, 0.5, 0.3, 0.05, 0.5);
  add_chirp(b, 0, 0.5, 165, 1320, 0.5, 0.1, 0.05, 0.5);
  return b;
}

// Driving: an engine's rumble.
Buffer robot_drive_move() {
  Buffer b = make_buffer(0.2);
  for (int i = 0; i < 4; ++i) add_chirp(b, i * 0.05, 0.05, 95, 80, 0.05, 0.35, 0.002, 0.03);
  add_noise(b, 0, 0.2, 101, 0.15, 0.15, 0.3, 0.01, 0.15);
  return b;
}

// Standing in the drive: the engine idles low.
Buffer robot_drive_idle() {
  Buffer b = make_buffer(0.2);
  for (int i = 0; i < 3; ++i) add_chirp(b, i * 0.066, 0.066, 70, 62, 0.06, 0.25, 0.002, 0.04);
  return b;
}

// The grenade's and the strike's timer beep.
Buffer robot_beep() {
  Buffer b = make_buffer(0.07);
  add_beep(b, 0, 0.06, 1760, 0.3);
  return b;
}

// A missile in flight: a thin rushing hiss.
Buffer robot_missile_fly() {
  Buffer b = make_buffer(0.12);
  add_hiss(b, 0, 0.12, 103, 0.3, 0.08);
  add_chirp(b, 0, 0.12, 1200, 1500, 0.12, 0.05, 0.01, 0.08);
  return b;
}

// An explosion: a deep boom and a long crash.
Buffer robot_explosion() {
  Buffer b = make_buffer(0.7);
  add_chirp(b, 0, 0.7, 90, 30, 0.4, 0.9, 0.001, 0.22);
  add_noise(b, 0, 0.7, 107, 0.7, 0.03, 0.8, 0.001, 0.18);
  return b;
}

// The strike's beam: a buzzing hum.
Buffer robot_strike_hum() {
  Buffer b = make_buffer(0.3);
  add_beep(b, 0, 0.3, 220, 0.25);
  add_noise(b, 0, 0.3, 109, 0.3, 0.3, 0.2, 0.01, 0.25);
  return b;
}

// A pluck: harmonics with a fast attack and a decay, silent before the next note starts.
void add_note(Buffer& b, double start, double length, int note, double level,
              const std::vector<double>& harmonics, double tau) {
  const double f = midi_hz(note);
  const std::size_t first = static_cast<std::size_t>(std::lround(start * SR));
  const std::size_t count = static_cast<std::size_t>(std::lround(length * SR));
  const double release = 0.01;
  for (std::size_t k = 0; k < count && first + k < b.size(); ++k) {
    const double t = t_of(k);
    double g = env(t, 0.004, tau);
    const double left = length - t;
    if (left < release) g *= std::max(left, 0.0) / release;
    double v = 0.0;
    for (std::size_t h = 0; h < harmonics.size(); ++h)
      v += harmonics[h] * std::sin(2.0 * PI * f * static_cast<double>(h + 1) * t);
    b[first + k] += level * g * v;
  }
}

Buffer bg1() {
  const double beat = 60.0 / Synth::MUSIC_BPM;
  const double bar = 4 * beat;
  Buffer b = make_buffer(Synth::MUSIC_BARS * bar);
  struct Chord {
    int bass;
    std::array<int, 3> tones;
  };
  // i - VI - III - VII in A minor.
  const std::array<Chord, 4> chords{
      {{45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {60, 64, 67}}, {43, {55, 59, 62}}}};
  const std::vector<double> bass_voice{1.0, 0.0, 0.12};
  const std::vector<double> arp_voice{1.0, 0.0, 0.3, 0.0, 0.15};
  const std::array<int, 4> arp_order{0, 1, 2, 1};
  for (int bar_index = 0; bar_index < Synth::MUSIC_BARS; ++bar_index) {
    const Chord& chord = chords[static_cast<std::size_t>(bar_index) % chords.size()];
    const double bar_start = bar_index * bar;
    for (int eighth = 0; eighth < 8; ++eighth) {
      const int note = chord.bass + ((eighth % 4 == 3) ? 12 : 0);
      add_note(b, bar_start + eighth * beat / 2, beat / 2, note, 0.35, bass_voice, 0.18);
    }
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
      const int tone = chord.tones[static_cast<std::size_t>(arp_order[sixteenth % 4])];
      add_note(b, bar_start + sixteenth * beat / 4, beat / 4, tone + 12, 0.12, arp_voice, 0.06);
    }
    for (int q = 0; q < 4; ++q) {
      const double at = bar_start + q * beat;
      if (q % 2 == 0) {
        add_chirp(b, at, beat * 0.9, 120, 45, 0.08, 0.55, 0.001, 0.09);
      } else {
        add_noise(b, at, beat * 0.5, 61 + static_cast<std::uint32_t>(bar_index), 0.5, 0.3, 0.3, 0.001, 0.05);
        add_tone(b, at, beat * 0.5, 185, 0.15, 0.001, 0.04);
      }
      add_hiss(b, at + beat / 2, beat / 2, 71 + static_cast<std::uint32_t>(q), 0.12, 0.015);
    }
  }
  return b;
}

struct Entry {
  std::string_view name;
  Buffer (*generate)();
  bool music;
};

// Every sound we make, effects first; the order is the order of the name lists.
constexpr Entry SOUNDS[] = {
    {"menu_move", menu_move, false},
    {"menu_select", menu_select, false},
    {"menu_back", menu_back, false},
    {"hit_light", hit_light, false},
    {"hit_heavy", hit_heavy, false},
    {"hit_bass", hit_bass, false},
    {"block", block, false},
    {"parry", parry, false},
    {"whiff", whiff, false},
    {"jump", jump, false},
    {"land", land, false},
    {"dash", dash, false},
    {"hook_throw", hook_throw, false},
    {"hook_detach", hook_detach, false},
    {"magic_shot", magic_shot, false},
    {"magic_bolt", magic_bolt, false},
    {"magic_chime", magic_chime, false},
    {"magic_drop", magic_drop, false},
    {"fire_whoosh", fire_whoosh, false},
    {"wind", wind, false},
    {"gunshot", gunshot, false},
    {"gun_bass", gun_bass, false},
    {"ricochet", ricochet, false},
    {"ricochet_noise", ricochet_noise, false},
    {"gun_pickup", gun_pickup, false},
    {"juke", juke, false},
    {"howl", howl, false},
    {"shockwave", shockwave, false},
    {"acid_pop", acid_pop, false},
    {"mutant_paw", mutant_paw, false},
    {"timer_tick", timer_tick, false},
    {"timer_low", timer_low, false},
    {"turn_ready", turn_ready, false},
    {"ko", ko, false},
    {"predict", predict, false},
    {"super_start", super_start, false},
    {"super_gain", super_gain, false},
    {"ground_bounce", ground_bounce, false},
    {"quitter", quitter, false},
    {"robot_armor_beep", robot_armor_beep, false},
    {"robot_pound_beep", robot_pound_beep, false},
    {"robot_loic_beep", robot_loic_beep, false},
    {"robot_overflow_beep", robot_overflow_beep, false},
    {"robot_magnet", robot_magnet, false},
    {"robot_honk", robot_honk, false},
    {"robot_big_landing", robot_big_landing, false},
    {"robot_step", robot_step, false},
    {"robot_servo", robot_servo, false},
    {"robot_fly_click", robot_fly_click, false},
    {"robot_arm_spin", robot_arm_spin, false},
    {"robot_charge", robot_charge, false},
    {"robot_drive_move", robot_drive_move, false},
    {"robot_drive_idle", robot_drive_idle, false},
    {"robot_beep", robot_beep, false},
    {"robot_missile_fly", robot_missile_fly, false},
    {"robot_explosion", robot_explosion, false},
    {"robot_strike_hum", robot_strike_hum, false},
    {"bg1", bg1, true},
};

const Entry* find_entry(std::string_view name) {
  for (const Entry& entry : SOUNDS)
    if (entry.name == name) return &entry;
  return nullptr;
}

std::vector<std::string> names_where(bool music) {
  std::vector<std::string> names;
  for (const Entry& entry : SOUNDS)
    if (entry.music == music) names.emplace_back(entry.name);
  return names;
}

}  // namespace

const std::vector<std::string>& Synth::effect_names() {
  static const std::vector<std::string> names = names_where(false);
  return names;
}

const std::vector<std::string>& Synth::music_names() {
  static const std::vector<std::string> names = names_where(true);
  return names;
}

bool Synth::has(std::string_view name) { return find_entry(name) != nullptr; }

bool Synth::is_music(std::string_view name) {
  const Entry* entry = find_entry(name);
  return entry && entry->music;
}

std::optional<Pcm> Synth::generate(std::string_view name) {
  const Entry* entry = find_entry(name);
  if (!entry) return std::nullopt;
  return finish(entry->generate());
}

namespace {

// Rendering the music takes a noticeable moment, so each sound is made once per run. The song is
// rendered on a worker thread while the game runs on, hence the lock; it is not held while
// rendering, so a short effect never waits for the song (a sound made twice at once is kept once).
struct RenderedSounds {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<const Pcm>, std::less<>> sounds;
};

RenderedSounds& rendered() {
  static RenderedSounds cache;
  return cache;
}

}  // namespace

std::shared_ptr<const Pcm> Synth::get(std::string_view name) {
  RenderedSounds& cache = rendered();
  {
    const std::lock_guard<std::mutex> held(cache.lock);
    if (const auto it = cache.sounds.find(name); it != cache.sounds.end()) return it->second;
  }
  auto pcm = generate(name);
  if (!pcm) return nullptr;
  auto shared = std::make_shared<const Pcm>(std::move(*pcm));
  const std::lock_guard<std::mutex> held(cache.lock);
  return cache.sounds.emplace(std::string(name), std::move(shared)).first->second;
}

bool Synth::is_rendered(std::string_view name) {
  RenderedSounds& cache = rendered();
  const std::lock_guard<std::mutex> held(cache.lock);
  return cache.sounds.find(name) != cache.sounds.end();
}

}  // namespace app
