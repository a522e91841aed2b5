// The customization screen's aura preview, offscreen: from a slider of the aura form changing to the
// preview painted with the new settings (the form's report, the slot stored, the rebuild at the end of
// the frame, the paint of the stage with its figures and front layer). One frame is 16 ms; the
// platform paints at its next frame tick, so this must stay well inside one.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include "app/core/Global.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/custom/ParticleSettingsForm.h"
#include "app/screens/custom/aura/AuraPreview.h"
#include "app/screens/custom/aura/AuraSlots.h"
#include "app/widgets/SettingsSlider.h"
#include "sim/style/ParticleSettings.h"

#include "OffscreenWindow.h"

namespace {

using bench::PaintCounter;

struct Screen {
  QTemporaryDir dir;
  std::unique_ptr<app::Global> global;
  std::unique_ptr<app::CustomizationScreen> screen;

  Screen() {
    global = std::make_unique<app::Global>(std::filesystem::path(dir.path().toStdString()) / "data");
    global->start();
    screen = std::make_unique<app::CustomizationScreen>(*global, nullptr);
    screen->init();
    screen->show_screen();
    QCoreApplication::processEvents();
  }
};

// `slots` shown slots, each a pair on the hands (two emitters a figure) with `amount` particles.
void BM_SliderToPaintedPreview(benchmark::State& state) {
  Screen s;
  app::AuraSlots* slots = s.screen->aura_slots();
  const auto shown = static_cast<int>(state.range(0));
  sim::StyleRecord record;
  std::vector<sim::AuraSlot> auras;
  for (int i = 0; i < 3; ++i) {
    sim::ParticleSettings settings = sim::default_particle_settings();
    settings.values.set("attach_limb", "Hands");
    settings.values.set("amount", state.range(1));
    auras.push_back({i < shown, *sim::sanitize_particle_settings(engine::Variant(settings.values))});
  }
  record.auras = auras;
  s.screen->load_style(record);
  QCoreApplication::processEvents();
  auto* slider = slots->form()->findChild<app::SettingsSlider*>("Start Scale");
  QWidget* front = s.screen->findChild<QWidget*>("AuraPreviewFront");
  QWidget* stage = s.screen->findChild<QWidget*>("PreviewStage");
  if (!slider || !front || !stage) {
    state.SkipWithError("the aura form or the preview is missing");
    return;
  }
  PaintCounter counter;
  front->installEventFilter(&counter);
  double value = slider->min_value();
  const double step = (slider->max_value() - slider->min_value()) / 97.0;
  for (auto _ : state) {
    value += step;
    if (value > slider->max_value()) value = slider->min_value();
    QElapsedTimer clock;
    clock.start();
    slider->set_value(value);
    // The rebuild at the end of the frame, then the paint that shows it.
    while (s.screen->aura_preview()->rebuild_queued() && clock.elapsed() < 1000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Painted now rather than at the platform's next frame tick, so the figure is the work itself.
    const int painted = counter.paints;
    stage->repaint();
    if (counter.paints == painted) {
      state.SkipWithError("the preview was not painted");
      break;
    }
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1.0e9);
  }
  front->removeEventFilter(&counter);
  state.counters["emitters"] = static_cast<double>(s.screen->aura_preview()->custom_particles().size());
  state.counters["live"] = s.screen->aura_preview()->live_particles();
}
BENCHMARK(BM_SliderToPaintedPreview)
    ->Args({1, 16})
    ->Args({3, 16})
    ->Args({3, 200})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv, false); }
