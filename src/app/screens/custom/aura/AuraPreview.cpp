/*
 * Shows aura slots as looping particles on preview figures. set_figures comes first and drops any
 * emitters; create_all_auras then builds one for every figure and usable entry, and tick moves
 * them. Painting takes two passes over the same emitters: the stage's own paint event draws those
 * behind, and a transparent child raised above its siblings draws those in front. Emitters work in
 * world units, which draw scales back to stage pixels.
 */
#include "app/screens/custom/aura/AuraPreview.h"

#include <cmath>
#include <optional>

#include <QPaintEvent>
#include <QPainter>

#include "app/screens/custom/CustomizationScreen.h"
#include "app/view/Skeleton.h"
#include "app/view/aura/FighterAuras.h"

namespace app {

namespace {

// Lets the caller choose what a missing key means.
bool flag_or(const sim::ParticleSettings& s, std::string_view key, bool absent) {
  return s.has(key) ? s.flag(key) : absent;
}

// The length of the transformed x axis, so it stays positive for a mirrored figure: m11 = -3 and
// m12 = 0 give 3.
double figure_scale(const QTransform& figure) { return std::hypot(figure.m11(), figure.m12()); }

}  // namespace

class AuraPreview::FrontLayer : public QWidget {
 public:
  explicit FrontLayer(AuraPreview* preview) : QWidget(preview), preview_(preview) {
    setObjectName("AuraPreviewFront");
    // The layer covers the whole stage, so mouse events must pass through to the widgets below,
    // and without a background fill those stay visible.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    preview_->draw(painter, true);
  }

 private:
  AuraPreview* preview_;
};

AuraPreview::AuraPreview(QWidget* parent) : QWidget(parent) {
  setObjectName("PreviewStage");
  front_ = new FrontLayer(this);
  front_->setGeometry(rect());
}

AuraPreview::~AuraPreview() = default;

void AuraPreview::set_figures(std::vector<StylePreviewSprite*> figures) {
  figures_ = std::move(figures);
  // Emitters hold raw pointers to the budgets, so they go first. Each budget has its own
  // allocation, which keeps its address when the vector grows.
  particles_.clear();
  budgets_.clear();
  for (std::size_t i = 0; i < figures_.size(); ++i) {
    auto budget = std::make_unique<particles::ParticleBudget>();
    budget->cap = aura::FighterAuras::MAX_LIVE_PARTICLES;
    budgets_.push_back(std::move(budget));
  }
  front_->raise();
}

void AuraPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the layer, so it is resized by hand.
  front_->setGeometry(rect());
}

QTransform AuraPreview::figure_to_stage(std::size_t figure) const {
  const StylePreviewSprite* sprite = figures_[figure];
  QTransform t = Portrait::figure_frame(sprite->figure_rect());
  t *= QTransform::fromTranslate(sprite->x(), sprite->y());
  // Qt applies the left factor first, so the flip is about the figure's own x = 0, before it is
  // placed on the stage.
  if (sprite->mirrored) t = QTransform::fromScale(-1.0, 1.0) * t;
  return t;
}

// The particles of a figure live in its world: the stage shrunk to world units, so that they are sized
// as in a match and stay where they were born while the figure swings on.
static QTransform to_world(const QTransform& figure_to_stage) {
  // With a scale of 2, a point at stage (100, 40) lies at world (50, 20). Mirroring survives the
  // division because the scale is positive.
  const double s = figure_scale(figure_to_stage);
  return figure_to_stage * QTransform::fromScale(1.0 / s, 1.0 / s);
}

void AuraPreview::create_all_auras(const std::vector<sim::AuraSlot>& slots) {
  // Cancels a rebuild still waiting in the event queue, which would otherwise replace these slots
  // with the queued ones.
  rebuild_queued_ = false;
  particles_.clear();
  for (auto& budget : budgets_) budget->live = 0;
  slots_ = slots;
  const std::vector<sim::AuraEntry> entries = sim::expand_aura_entries(slots_);
  for (std::size_t f = 0; f < figures_.size(); ++f) {
    const StylePreviewSprite* sprite = figures_[f];
    if (sprite->portrait.is_null()) continue;
    const Skeleton skeleton = sprite->portrait.posed_skeleton();
    const QTransform parent = to_world(figure_to_stage(f));
    for (const sim::AuraEntry& entry : entries) {
      if (!entry.settings) continue;
      const sim::ParticleSettings& s = *entry.settings;
      std::string limb = sim::resolve_attach_limb(entry);
      // A mirrored figure takes the limb of the opposite side unless attach_consistent_side is
      // present and off.
      if (sprite->mirrored && flag_or(s, "attach_consistent_side", true)) limb = sim::swap_left_right_limb(limb);
      std::optional<Skeleton::Joint> joint;
      if (!entry.attach_limb.empty()) {
        joint = Skeleton::joint_named(limb);
        // Never at a wrong place: a limb this body lacks shows nothing on it.
        if (!joint) continue;
      }
      Particle p;
      p.figure = f;
      p.limb = joint ? limb : std::string();
      p.emitter = std::make_unique<particles::CustomTrailParticle>();
      particles::CustomTrailParticle& e = *p.emitter;
      e.set_budget(budgets_[f].get());
      // serial_ runs on across rebuilds, so emitters with equal settings get different seeds and
      // do not move in step.
      e.seed(0x5eed1u + ++serial_ * 0x9e3779b9u);
      e.load_settings(s.values);
      if (joint) {
        aura::attach_to_limb(e, entry, skeleton, *joint);
      } else {
        const engine::Vector2 hips = skeleton.local(Skeleton::HIPS);
        const engine::Vector2 chest = skeleton.local(Skeleton::CHEST);
        // Without a limb the emitter sits midway between hips and chest: (0, 40) and (0, 80) give
        // (0, 60).
        e.position = QPointF((hips.x + chest.x) / 2.0, (hips.y + chest.y) / 2.0);
        e.attached_to_limb = false;
        e.facing = sprite->mirrored ? -1 : 1;
      }
      // The parent is set before the restart, since particles stay where they are born.
      e.set_parent(parent);
      // No match, so no trigger: every shown aura loops, already running.
      e.restart();
      e.tick(parent);
      particles_.push_back(std::move(p));
    }
  }
  update();
  front_->update();
}

void AuraPreview::queue_rebuild(const std::vector<sim::AuraSlot>& slots) {
  // The latest slots win: three calls before the event loop runs lead to one rebuild, with the
  // third call's slots. With `this` as context, the call is dropped if the preview is destroyed
  // first.
  queued_slots_ = slots;
  if (rebuild_queued_) return;
  rebuild_queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (rebuild_queued_) create_all_auras(queued_slots_);
      },
      Qt::QueuedConnection);
}

void AuraPreview::tick() {
  if (particles_.empty()) return;
  std::vector<QTransform> parents;
  // Frames are read anew at every tick, so emitters follow a figure that has moved; the index
  // matches Particle::figure.
  for (std::size_t f = 0; f < figures_.size(); ++f) parents.push_back(to_world(figure_to_stage(f)));
  for (Particle& p : particles_) p.emitter->tick(parents[p.figure]);
  update();
  front_->update();
}

QPointF AuraPreview::emitter_stage_position(const Particle& p) const {
  // The last factor turns world units back into stage pixels, as painter.scale does in draw.
  return to_world(figure_to_stage(p.figure)).map(p.emitter->position) * figure_scale(figure_to_stage(p.figure));
}

int AuraPreview::live_particles() const {
  int n = 0;
  for (const Particle& p : particles_) n += p.emitter->live_particles();
  return n;
}

void AuraPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw(painter, false);
}

void AuraPreview::draw(QPainter& painter, bool in_front) const {
  if (particles_.empty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  for (std::size_t f = 0; f < figures_.size(); ++f) {
    const double s = figure_scale(figure_to_stage(f));
    // One allowance is shared, through the pointer, by a figure's emitters within one pass; the
    // next figure and the other pass start with a full one.
    double area_left = aura::FighterAuras::MAX_DRAWN_AREA;
    painter.save();
    painter.scale(s, s);
    for (const Particle& p : particles_)
      if (p.figure == f && p.emitter->in_front == in_front) p.emitter->draw(painter, 1.0, &area_left);
    painter.restore();
  }
}

}  // namespace app
