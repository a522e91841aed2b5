// Drawing one frame of a match offscreen at 1280x720: two posed fighters, the stage, ten live
// effects; the same with both fighters wearing three auras at the settings' largest counts and two
// custom hit sparks alive; and the cost of one aura's restart with the longest pre-run. The
// allocation counter is every heap allocation the frame makes, Qt's own included.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/core/Global.h"
#include "app/hud/HudLayer.h"
#include "app/view/AnimationTimings.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"
#include "app/view/particles/CustomTrailParticle.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/style/ParticleSettings.h"
#include "sim/style/StyleRecord.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Two base fighters in a started match, and everything the match needs around it.
struct BenchMatch {
  BenchMatch()
      : resources(STILLFRAME_DATA_DIR),
        loader(resources, classes()),
        replays(std::filesystem::temp_directory_path()) {
    auto match = std::make_unique<sim::Game>("Game");
    match->scene_loader = &loader;
    match->replay_manager = &replays;
    game = static_cast<sim::Game*>(tree.get_root().add_child(std::move(match)));
    engine::Dictionary chars;
    chars.set(1, engine::Dictionary{{"name", "res://characters/BaseChar"}});
    chars.set(2, engine::Dictionary{{"name", "res://characters/BaseChar"}});
    started = static_cast<bool>(game->start_game(
        true, engine::Dictionary{{"selected_characters", chars}, {"seed", 1}, {"stage_width", 1100}}));
  }
  ~BenchMatch() { tree.get_root().remove_child(*game); }

  static engine::ClassRegistry& classes() {
    engine::ClassRegistry& registry = engine::ClassRegistry::global();
    sim::register_all_sim_classes(registry);
    return registry;
  }

  engine::SceneTree tree;
  engine::ResourceTree resources;
  engine::SceneLoader loader;
  sim::ReplayManager replays;
  sim::Game* game = nullptr;
  bool started = false;
};

void BM_DrawMatchFrame(benchmark::State& state) {
  BenchMatch match;
  if (!match.started) {
    state.SkipWithError("the match did not start");
    return;
  }
  sim::Game* game = match.game;
  engine::SceneTree& tree = match.tree;
  sim::FrameDriver driver;
  for (int i = 0; i < 10; ++i) {
    driver.physics_frame(*game);
    tree.end_frame();
  }
  app::PoseLibrary poses;
  poses.load_for_scene(match.resources, "res://characters/BaseChar");
  app::MatchView view;
  view.set_poses(1, &poses);
  view.set_poses(2, &poses);
  view.set_game(game);
  view.show_state();
  const app::EffectLayer::Look looks[] = {app::EffectLayer::Look::Spark, app::EffectLayer::Look::Ring,
                                          app::EffectLayer::Look::Dust, app::EffectLayer::Look::Nudge,
                                          app::EffectLayer::Look::Burst};
  for (int i = 0; i < 10; ++i) {
    app::EffectLayer::Effect& e =
        view.effects().spawn(looks[i % 5], {-100.0 + 20.0 * i, -20.0}, {1.0, -0.3}, 1, QColor(255, 200, 120));
    e.life = 1 << 30;  // live for the whole run
  }
  QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
  long frames = 0;
  long allocated = 0;
  for (auto _ : state) {
    const long before = allocations.load(std::memory_order_relaxed);
    view.render_frame(true);
    QPainter painter(&image);
    view.render(painter, 1280.0);
    painter.end();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_DrawMatchFrame)->Unit(benchmark::kMillisecond);

// Settings at the largest counts the settings allow: 32 particles a cycle, random flip (two emitters),
// a busy shape, the longest pre-run at the highest speed.
engine::Dictionary heavy_settings(const char* limb) {
  return engine::Dictionary{{"attach_limb", limb},
                            {"shape", "star"},
                            {"amount", std::int64_t{32}},
                            {"random_flip", true},
                            {"lifetime", 2.0},
                            {"speed_scale", 30.0},
                            {"explosiveness", 0.0},
                            {"lifetime_randomness", 0.0},
                            {"spread", 180.0},
                            {"initial_velocity", 60.0},
                            {"start_scale", 1.0},
                            {"end_scale", 0.5},
                            {"custom_preprocess", true},
                            {"custom_preprocess_value", 10.0},
                            {"start_color", engine::Color{1.0, 0.6, 0.2, 1.0}},
                            {"end_color", engine::Color{0.2, 0.4, 1.0, 0.0}}};
}

engine::Variant heavy_style() {
  sim::StyleRecord record;
  std::vector<sim::AuraSlot> slots;
  for (const char* limb : {"Hands", "Feet", "Eyes"})
    slots.push_back(sim::AuraSlot{true, sim::sanitize_particle_settings(engine::Variant(heavy_settings(limb)))});
  record.auras = slots;
  record.hitspark = "custom";
  sim::CustomHitspark spark;
  spark.sprite = "bash3";
  spark.show_particles = spark.show_particles_2 = true;
  spark.particles = sim::sanitize_particle_settings(engine::Variant(heavy_settings("")));
  spark.particles_2 = spark.particles;
  record.custom_hitspark = spark;
  return engine::Variant(sim::style_to_variant(record));
}

void BM_DrawStyledMatchFrame(benchmark::State& state) {
  BenchMatch match;
  if (!match.started) {
    state.SkipWithError("the match did not start");
    return;
  }
  sim::Game* game = match.game;
  sim::FrameDriver driver;
  for (int i = 0; i < 10; ++i) {
    driver.physics_frame(*game);
    match.tree.end_frame();
  }
  const engine::Variant style = heavy_style();
  game->p1()->apply_style(style);
  game->p2()->apply_style(style);
  app::PoseLibrary poses;
  poses.load_for_scene(match.resources, "res://characters/BaseChar");
  app::MatchView view;
  view.set_poses(1, &poses);
  view.set_poses(2, &poses);
  view.set_game(game);
  view.show_state();
  const auto sparks = [&] {
    while (view.style_sparks().size() < 2)
      view.spawn_style_spark(static_cast<std::int64_t>(view.style_sparks().size()) + 1, "res://fx/CustomHitEffect",
                             engine::Variant(), {0.0, -20.0}, {1.0, -0.2});
  };
  QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
  long frames = 0;
  long particles = 0;
  long drawing_allocs = 0;
  for (auto _ : state) {
    // One simulated tick's worth of effects (the match itself stands still), then the frame.
    sparks();
    ++game->current_tick;
    view.tick_effects(1);
    view.render_frame(true);
    const long before = allocations.load(std::memory_order_relaxed);
    QPainter painter(&image);
    view.render(painter, 1280.0);
    painter.end();
    drawing_allocs += allocations.load(std::memory_order_relaxed) - before;
    particles += view.auras(1).budget().live + view.auras(2).budget().live;
    ++frames;
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["particles"] = frames ? static_cast<double>(particles) / static_cast<double>(frames) : 0.0;
  state.counters["draw_allocs_per_frame"] =
      frames ? static_cast<double>(drawing_allocs) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_DrawStyledMatchFrame)->Unit(benchmark::kMillisecond);

// An aura restarted with a pre-run of ten seconds at speed 30 (every retrigger with
// preprocess_on_retrigger on, every custom spark slot that asks for it): folded to two lifetimes.
void BM_AuraPreRun(benchmark::State& state) {
  app::particles::CustomTrailParticle aura;
  app::particles::ParticleBudget budget;
  budget.cap = 1 << 20;
  aura.set_budget(&budget);
  aura.load_settings(engine::Variant(heavy_settings("")));
  for (auto _ : state) {
    aura.restart();
    benchmark::DoNotOptimize(aura.live_particles());
  }
}
BENCHMARK(BM_AuraPreRun)->Unit(benchmark::kMicrosecond);

// What the same pre-run costs run out in full: ten seconds of ticks at speed 30 (the cost the fold
// saves on every restart).
void BM_AuraPreRunInFull(benchmark::State& state) {
  app::particles::ParticleEmitter emitter;
  app::particles::ParticleBudget budget;
  budget.cap = 1 << 20;
  emitter.set_budget(&budget);
  app::particles::CustomTrailParticle aura;
  aura.load_settings(engine::Variant(heavy_settings("")));
  emitter.params = aura.particles().params;
  emitter.params.preprocess = 0.0;
  for (auto _ : state) {
    emitter.restart();
    for (int tick = 0; tick < 600; ++tick) emitter.advance(1.0 / 60.0);
    benchmark::DoNotOptimize(emitter.live_count());
  }
}
BENCHMARK(BM_AuraPreRunInFull)->Unit(benchmark::kMicrosecond);

// A mod's state with a timing text, drawn every frame: the state's length as its scene claims it
// (arg: log2 of the ticks). The table is built once and capped, so a huge claim costs as a small one.
void BM_TimedSpriteFrame(benchmark::State& state) {
  app::SpriteTiming timing;
  timing.animation_timings = "0-3 10\n4-7 f";
  timing.anim_length = std::int64_t{1} << state.range(0);
  std::int64_t tick = 0;
  for (auto _ : state) benchmark::DoNotOptimize(app::timed_sprite_frame(timing, tick++ % 600));
}
BENCHMARK(BM_TimedSpriteFrame)->Arg(6)->Arg(40)->Unit(benchmark::kNanosecond);

// The HUD's read of the match each physics tick, and its drawing, over a running match in its steady
// state: the tick itself is meant to allocate nothing.
void BM_HudTick(benchmark::State& state) {
  BenchMatch match;
  if (!match.started) {
    state.SkipWithError("the match did not start");
    return;
  }
  sim::Game* game = match.game;
  QTemporaryDir dir;
  app::Global global(std::filesystem::path(dir.path().toStdString()));
  global.show_health_count = true;
  app::HudLayer hud(global);
  hud.resize(app::Global::RESOLUTION_WIDTH, app::Global::RESOLUTION_HEIGHT);
  hud.init(game);
  hud.physics_tick();
  const bool draw = state.range(0) != 0;
  QImage image(app::Global::RESOLUTION_WIDTH, app::Global::RESOLUTION_HEIGHT,
               QImage::Format_ARGB32_Premultiplied);
  long frames = 0;
  long allocated = 0;
  for (auto _ : state) {
    const long before = allocations.load(std::memory_order_relaxed);
    hud.physics_tick();
    if (draw) hud.render(&image);
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
  hud.unbind();
}
BENCHMARK(BM_HudTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
