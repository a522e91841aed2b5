#pragma once
// The hit spark preview of the style editor: one spark of the match view's own particle system
// (particles::HitSparkEffect), played at the centre of the box, facing right. The editor makes the
// spark and ticks it once a physics step; the box only holds and draws it.

#include <cstdint>
#include <memory>

#include <QWidget>

#include "app/view/particles/HitSparks.h"

namespace app {

class HitsparkDisplay : public QWidget {
  Q_OBJECT

 public:
  // What one preview spark may hold at once, as a fighter's share in a match.
  static constexpr std::int64_t PARTICLE_CAP = 512;

  explicit HitsparkDisplay(QWidget* parent = nullptr);
  ~HitsparkDisplay() override;

  // Replaces the spark shown (none clears the box).
  void play(std::unique_ptr<particles::HitSparkEffect> spark);
  void clear() { play(nullptr); }
  const particles::HitSparkEffect* spark() const { return spark_.get(); }
  // A spark is shown and has not run out its life.
  bool playing() const { return spark_ && spark_->alive(); }
  // One game tick of the spark, then a repaint.
  void tick();
  particles::ParticleBudget* budget() { return &budget_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<particles::HitSparkEffect> spark_;
  particles::ParticleBudget budget_{0, PARTICLE_CAP};
};

}  // namespace app
