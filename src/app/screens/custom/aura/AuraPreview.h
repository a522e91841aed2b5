#pragma once
// The live aura preview of the customization screen: the style's auras worn by both preview figures,
// the still one and the swinging one, as a match would show them.
//
// The preview is the match's own particle system on the portraits' skeleton: every aura entry
// (sim::expand_aura_entries) becomes a CustomTrailParticle per figure, placed on the joint of the pose
// the portrait draws, in the figure's frame (Portrait::figure_frame), mirrored with the figure. Outside a
// match no trigger holds, so every shown aura loops. Particles live in the stage's coordinates, so the
// swinging figure leaves its trail behind as a fighter does.
//
// The preview is the stage the two figures stand on: the auras behind the figure are painted by the
// stage (under its children), the ones in front by a layer above the figures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointF>
#include <QTransform>
#include <QWidget>

#include "app/view/particles/CustomTrailParticle.h"
#include "app/view/particles/ParticleEmitter.h"
#include "sim/style/AuraEntries.h"
#include "sim/style/StyleRecord.h"

namespace app {

class StylePreviewSprite;

class AuraPreview : public QWidget {
  Q_OBJECT

 public:
  struct Particle {
    std::unique_ptr<particles::CustomTrailParticle> emitter;
    std::size_t figure = 0;
    // The joint it is worn on, empty for one that floats at the figure's middle.
    std::string limb;
  };

  explicit AuraPreview(QWidget* parent = nullptr);
  ~AuraPreview() override;

  // The figures that wear the auras, in the order they are built (the swinging one first).
  void set_figures(std::vector<StylePreviewSprite*> figures);

  // Rebuilds every preview particle from the slots (create_all_auras).
  void create_all_auras(const std::vector<sim::AuraSlot>& slots);
  // The same at the end of the frame; many requests in one frame rebuild once.
  void queue_rebuild(const std::vector<sim::AuraSlot>& slots);
  bool rebuild_queued() const { return rebuild_queued_; }

  // One tick of every particle where its figure now stands, then a repaint.
  void tick();

  const std::vector<Particle>& custom_particles() const { return particles_; }
  // Where a particle's emitter stands in the stage's pixels (for tests and the bench).
  QPointF emitter_stage_position(const Particle& p) const;
  int live_particles() const;

  // The figure's frame in the stage: its feet at the origin, world units, mirrored with the figure.
  QTransform figure_to_stage(std::size_t figure) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class FrontLayer;
  void draw(QPainter& painter, bool in_front) const;

  std::vector<StylePreviewSprite*> figures_;
  std::vector<sim::AuraSlot> slots_;
  std::vector<sim::AuraSlot> queued_slots_;
  bool rebuild_queued_ = false;
  // Before the particles: they give their share back as they go.
  std::vector<std::unique_ptr<particles::ParticleBudget>> budgets_;
  std::vector<Particle> particles_;
  FrontLayer* front_ = nullptr;
  std::uint32_t serial_ = 0;
};

}  // namespace app
