/*
 * Runs one toggle of the action panel: a click goes out as was_pressed with the action name, and
 * the data panel is built on first demand and its changes passed on. Icons start in draw_icon,
 * which stores the pose library and picks the mirroring; set_icon then takes a mod's image if
 * there is one, or else the cached drawing of make_icon. showEvent redoes a turning icon whose
 * mirroring has gone stale. Only the library's address is kept, so the library must outlive the
 * button's use of it.
 */
#include "app/screens/panel/MoveButton.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <map>
#include <tuple>

#include "app/screens/panel/MoveDataPanel.h"
#include "app/view/FighterPainter.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/PoseLibrary.h"
#include "app/view/Skeleton.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/CharacterState.h"

namespace app {

MoveButton::MoveButton(const std::string& action_name, const std::string& title,
                       const sim::CharacterState* state, QWidget* parent)
    : QToolButton(parent), action_name_(action_name), action_title_(title), state_(state) {
  // Read once here, so a later change in the state does not reach the button; Hold, with its null
  // state, gets false.
  is_guard_break = state && state->is_guard_break;
  setObjectName(QString::fromStdString(action_name));
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(QString::fromStdString(title));
  if (is_hold()) {
    setText(QString::fromStdString(title));
    setMinimumSize(36, 18);
  } else {
    setFixedSize(ICON_SIZE + 4, ICON_SIZE + 4);
    setIconSize(QSize(ICON_SIZE, ICON_SIZE));
    // The theme pads text buttons wide; an icon button that small would shrink its icon to a blob.
    setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
  }
  // Whichever way it toggled, the click reports the move: clicking the selected move keeps it.
  connect(this, &QToolButton::clicked, this, [this] { Q_EMIT was_pressed(action_name_); });
}

bool MoveButton::is_reversible() const { return state_ && state_->flip_allowed() && state_->reversible; }

// The panel's signal is chained straight to the button's own. A call adds a connection and removes
// none, so set a given panel only once or its changes are relayed twice.
void MoveButton::set_data_node(MoveDataPanel* panel) {
  data_node_ = panel;
  if (panel) connect(panel, &MoveDataPanel::data_changed, this, &MoveButton::data_changed);
}

MoveDataPanel* MoveButton::ensure_data_node() {
  if (!data_node_ && make_data_) {
    // The factory is moved out and cleared before it runs, so it runs at most once, and a nested
    // call during the making returns null instead of building a second panel.
    std::function<MoveDataPanel*()> make = std::move(make_data_);
    make_data_ = nullptr;
    set_data_node(make());
  }
  return data_node_;
}

// Never builds the panel: until ensure_data_node has run, a move with a factory still answers an
// empty Variant.
engine::Variant MoveButton::get_data() const {
  return data_node_ ? data_node_->get_data() : engine::Variant();
}

void MoveButton::set_pressed_no_signal(bool on) {
  // The earlier blocking state is put back rather than plain false, so a caller that had already
  // blocked the button keeps it blocked.
  const bool blocked = blockSignals(true);
  setChecked(on);
  blockSignals(blocked);
  if (is_hold()) {
    // Hold shows its selection by colour only.
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, on ? QColor(0, 255, 255) : QColor(Qt::white));
    setPalette(p);
  }
}

void MoveButton::set_initiative(bool initiative) {
  const bool on = initiative && state_ && state_->initiative_effect_flag;
  if (on == has_initiative_effect) return;
  has_initiative_effect = on;
  update();
}

void MoveButton::enterEvent(QEnterEvent* event) {
  QToolButton::enterEvent(event);
  Q_EMIT mouse_entered();
}

void MoveButton::leaveEvent(QEvent* event) {
  QToolButton::leaveEvent(event);
  Q_EMIT mouse_exited();
}

void MoveButton::paintEvent(QPaintEvent* event) {
  // The base paints first; the marks would otherwise disappear under the icon.
  QToolButton::paintEvent(event);
  if (!has_initiative_effect && !is_guard_break) return;
  QPainter p(this);
  p.setPen(Qt::NoPen);
  if (has_initiative_effect) {
    p.setBrush(QColor(255, 220, 0));
    p.drawEllipse(QPointF(width() - 4.0, 4.0), 2.0, 2.0);
  }
  if (is_guard_break) {
    // A small broken shield: a red wedge in the lower left corner.
    p.setBrush(QColor(255, 60, 60));
    // On an icon button 26 high the corner is (2, 24), and the wedge runs to (9, 24) and (2, 17).
    const QPointF corner(2.0, height() - 2.0);
    p.drawPolygon(QPolygonF({corner, corner + QPointF(7.0, 0.0), corner + QPointF(0.0, -7.0)}));
  }
}

bool MoveButton::facing_mirrored() const {
  const sim::Fighter* fighter = state_ ? state_->fighter() : nullptr;
  // No state or no fighter counts as unmirrored, and so does a direction of exactly 0 below.
  if (!fighter) return false;
  const sim::Fighter* opponent = fighter->opponent();
  if (opponent && opponent->current_state_name() == "Grabbed") return fighter->get_facing_int() < 0;
  return fighter->get_opponent_dir() < 0;
}

void MoveButton::showEvent(QShowEvent* event) {
  QToolButton::showEvent(event);
  // poses_ is null until draw_icon has run, and set_icon needs it. As the wanted mirroring differs
  // from the current one here, negating the current one gives it.
  if (poses_ && state_ && state_->flip_with_facing && facing_mirrored() != icon_mirrored_)
    set_icon(!icon_mirrored_);
}

QPixmap MoveButton::make_icon(const PoseLibrary& poses, const std::string& state_name, std::int64_t tick,
                              bool mirrored) {
  // Icons depend only on the library, the pose and the mirroring: drawn once, shared by every rebuild.
  // A library is known by its serial: a later one at a freed one's address is another fighter's.
  static std::map<std::tuple<std::uint64_t, std::string, std::int64_t, bool>, QPixmap> cache;
  const auto key = std::make_tuple(poses.serial(), state_name, tick, mirrored);
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  QPixmap pixmap(ICON_SIZE * 2, ICON_SIZE * 2);
  // 44 device pixels at ratio 2 make the painter work in 22 logical units, so all the sizes below
  // are in ICON_SIZE terms.
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pose's own extent fills the icon, whatever the move does (a crouch, a kick, a dive), centred.
  Skeleton skeleton(poses.body());
  skeleton.set_pose(poses.sample(state_name, tick));
  const BodyShape& body = skeleton.shape();
  // Starting from 0 keeps the skeleton's origin inside the measured box.
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
  for (std::size_t j = 0; j < Skeleton::JOINT_COUNT; ++j) {
    engine::Vector2 p = skeleton.local(static_cast<Skeleton::Joint>(j));
    // Mirrored before measuring, so that the box fits the figure as it will be drawn.
    if (mirrored) p.x = -p.x;
    const double r = j == Skeleton::HEAD ? body.head_radius : body.leg_width;
    left = std::min(left, p.x - r);
    right = std::max(right, p.x + r);
    top = std::min(top, p.y - r);
    bottom = std::max(bottom, p.y + r);
  }
  // Leaves a margin of 1 unit on each side. The floor of 1.0 below avoids a division by zero. A
  // box 40 wide and 80 high gives min(20/40, 20/80) = 0.25.
  const double room = ICON_SIZE - 2.0;
  const double scale = std::min(room / std::max(right - left, 1.0), room / std::max(bottom - top, 1.0));
  // Places the origin so that the middle of the box lands on (11, 11): with top -80, bottom 0 and
  // scale 0.25, y is 11 + 10 = 21 and the figure spans 1 to 21.
  const QPointF feet(ICON_SIZE / 2.0 - (left + right) / 2.0 * scale, ICON_SIZE / 2.0 - (top + bottom) / 2.0 * scale);
  FighterColors colors{QColor(235, 235, 235), QColor(20, 20, 20), 1.0};
  FighterPainter::draw_posed(painter, poses, state_name, tick, feet, scale, mirrored, colors);
  painter.end();
  cache.emplace(key, pixmap);
  return pixmap;
}

void MoveButton::draw_icon(const PoseLibrary& poses, int side) {
  if (!state_) return;
  poses_ = &poses;
  // A move that turns with the fighter ignores side; for the others, side 2 mirrors only with
  // flip_icon set.
  set_icon(state_->flip_with_facing ? facing_mirrored() : side != 1 && state_->flip_icon);
}

// Needs state_ and poses_ set, which both callers check or do first. The mirroring is recorded for
// a mod's image too, since showEvent compares against it.
void MoveButton::set_icon(bool mirrored) {
  icon_mirrored_ = mirrored;
  const sim::Fighter* fighter = state_->fighter();
  if (const QImage* image =
          fighter ? FrameOverwrites::instance().button(fighter->class_name(), action_name_) : nullptr) {
    setIcon(QIcon(image_icon(*image, mirrored)));
    return;
  }
  // The move's characteristic moment: half-way through its animation.
  setIcon(QIcon(make_icon(*poses_, action_name_, state_->anim_length / 2, mirrored)));
}

QPixmap MoveButton::image_icon(const QImage& image, bool mirrored) {
  // A mod's button image, fitted into the icon's square and mirrored like a drawn one.
  QPixmap pixmap(ICON_SIZE * 2, ICON_SIZE * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  const QImage fitted = image.scaled(ICON_SIZE * 2, ICON_SIZE * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&pixmap);
  // Maps x to 22 - x, which flips the image within the icon instead of moving it out of view.
  if (mirrored) painter.setTransform(QTransform(-1, 0, 0, 1, ICON_SIZE, 0));
  // Halved pixels are logical units, so a quarter of the spare pixels centres the image: a 100 x
  // 50 image is fitted to 44 x 22 and drawn at (0, 5.5), sized 22 x 11.
  painter.drawImage(QRectF((ICON_SIZE * 2 - fitted.width()) / 4.0, (ICON_SIZE * 2 - fitted.height()) / 4.0,
                           fitted.width() / 2.0, fitted.height() / 2.0),
                    fitted);
  painter.end();
  return pixmap;
}

}  // namespace app
