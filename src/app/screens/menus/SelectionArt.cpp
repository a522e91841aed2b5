/*
 * Runs the reveal, loading mark and select sounds of the two sides of the character select.
 * Callers name a side by id 1 or 2, which becomes array index 0 or 1. Each side has two
 * independent animation names, one for the portrait and one for loading; play() sets them and
 * starts a repaint timer that stops itself once nothing moves. painting derives opacity and arc
 * angle from each side's clock, so no frame state is kept. Each side also has two sound players,
 * each with its own delay timer.
 */
#include "app/screens/menus/SelectionArt.h"

#include <algorithm>

#include <QPainter>

#include "app/audio/SoundBank.h"
#include "app/audio/VariableSound.h"
#include "app/core/Global.h"
#include "app/screens/menus/BorderManager.h"

namespace app {

namespace {
constexpr int SIDE_WIDTH = 230;

// Accepts whole and real numbers, so 1 and 1.0 read alike; a missing key or another type such as
// text gives the fallback.
double number_of(const engine::Dictionary& d, const char* key, double fallback) {
  const engine::Variant* v = d.find(key);
  if (!v) return fallback;
  if (v->is_int()) return static_cast<double>(v->as_int());
  if (v->is_real()) return v->as_real();
  return fallback;
}
}  // namespace

SelectionArt::SelectionArt(Global& global, QWidget* parent) : FullArtManager(parent), global_(global) {
  setObjectName("SelectionArt");
  // Fills every slot up front; reset() and set_sfx_data() use the players and timers without null
  // checks.
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 2; ++k) make_sfx_player(s, k, 1.0);
  repaint_.setInterval(16);
  connect(&repaint_, &QTimer::timeout, this, [this] {
    update();
    const bool busy =
        std::any_of(loading_.begin(), loading_.end(), [](const QString& a) { return a == "loop"; });
    // Stops when neither side is loading and both fades are over. update() comes first, so the
    // last tick still paints the fade at its full value.
    if (!busy && started_[0].elapsed() > REVEAL_SECONDS * 1000 &&
        started_[1].elapsed() > REVEAL_SECONDS * 1000)
      repaint_.stop();
  });
  // Started here because elapsed() has no meaning on a clock that was never started, and a loading
  // animation does not start it.
  started_[0].start();
  started_[1].start();
}

// Replaces the player in a slot. The timer is a child of its player, so deleting the old player
// takes its timer along, and the lambda's pointer cannot outlive the player.
void SelectionArt::make_sfx_player(int side_index, int k, double pitch) {
  static const char* const names[2][2] = {{"LeftSFX1", "LeftSFX2"}, {"RightSFX1", "RightSFX2"}};
  if (VariableSound* old = sfx_[side_index][k]) {
    old->exit_tree();
    old->deleteLater();
  }
  auto* player = new VariableSound(this);
  player->setObjectName(names[side_index][k]);
  player->bus = Bus::Fx;
  player->pitch_scale = pitch;
  // The varied player centres its draws on the pitch it has when it first enters the tree.
  player->enter_tree();
  auto* timer = new QTimer(player);
  timer->setObjectName("Timer");
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, player, [player] { player->play(); });
  sfx_[side_index][k] = player;
  timers_[side_index][k] = timer;
}

VariableSound* SelectionArt::sfx(int id, int k) const { return sfx_[id == 1 ? 0 : 1][k == 2 ? 1 : 0]; }
QTimer* SelectionArt::sfx_timer(int id, int k) const { return timers_[id == 1 ? 0 : 1][k == 2 ? 1 : 0]; }

void SelectionArt::play(int index, const QString& anim, bool loading) {
  (loading ? loading_ : anims_)[index] = anim;
  // Only the portrait animation restarts the clock. The loading arc reads the same clock for its
  // angle, and restarting it for a load would begin the fade again.
  if (!loading) started_[index].restart();
  repaint_.start();
  update();
}

void SelectionArt::reset() {
  for (int i = 0; i < 2; ++i) {
    play(i, "RESET", false);
    play(i, "RESET", true);
  }
  for (int id = 1; id <= 2; ++id) {
    set_style_params(id, engine::Variant());
    apply_style(id, engine::Variant());
  }
  for (auto& side : sfx_)
    for (VariableSound* player : side) player->stop();
  // A timer still waiting would otherwise start its sound after the reset.
  for (auto& side : timers_)
    for (QTimer* timer : side) timer->stop();
}

void SelectionArt::apply_visibility_setting() { setVisible(global_.show_selection_art); }

void SelectionArt::animate_reveal(int id) {
  if (!global_.show_selection_art) return;
  play(id == 1 ? 0 : 1, "reveal", false);
  if (BorderManager* border = BorderManager::instance())
    border->set_border_color(id, BorderManager::dark_color());
}

// Has no option check, so a side revealed before the option was switched off can still be put
// back.
void SelectionArt::animate_unreveal(int id) {
  play(id == 1 ? 0 : 1, "RESET", false);
  if (BorderManager* border = BorderManager::instance())
    border->set_border_color(id, BorderManager::menu_color());
}

void SelectionArt::animate_load_started(int id) {
  if (global_.show_selection_art) play(id == 1 ? 0 : 1, "loop", true);
}

void SelectionArt::animate_load_done(int id) {
  if (global_.show_selection_art) play(id == 1 ? 0 : 1, "load_done", true);
}

void SelectionArt::set_sfx_data(int id, const engine::Array& sfx_data) {
  if (!valid_side(id)) return;
  // Counts the slots filled, not the entries read. Given a dictionary, a text and two more
  // dictionaries, the first and third entries take slots 0 and 1 and the fourth is ignored.
  int k = 0;
  for (const engine::Variant& entry : sfx_data) {
    if (k >= 2) break;
    if (!entry.is_dictionary()) continue;
    const engine::Dictionary& d = entry.as_dictionary();
    const double pitch = number_of(d, "base_pitch", 0.0);
    // A new pitch needs a new player, as the varied player takes its centre when it enters the
    // tree. The player and timer are therefore fetched from the arrays only after this call.
    if (pitch > 0.0) make_sfx_player(id - 1, k, pitch);
    VariableSound* player = sfx_[id - 1][k];
    player->stop();
    player->pitch_variation = number_of(d, "pitch_variation", VariableSound::DEFAULT_PITCH_VARIATION);
    const engine::Variant sound = d.get("sfx");
    // Emptied first, so an entry with a missing or unknown sound does not play the previous one.
    player->stream = Sound();
    if (sound.is_string()) {
      if (std::optional<Sound> found = SoundBank::get(sound.as_string())) player->stream = *found;
    }
    // The trim is added to the entry's own level: -4 dB becomes -14, and an entry without a level
    // gets -20.
    player->volume_db = number_of(d, "volume_db", -10.0) + SELECT_SFX_TRIM_DB;
    QTimer* timer = timers_[id - 1][k];
    // Delays are in seconds: 0.25 becomes 250 ms. Zero and negative values are raised to the
    // minimum, which truncates to 0 ms, so the sound starts on the next pass of the event loop.
    const double delay = std::max(number_of(d, "delay", 0.0), MIN_SFX_DELAY);
    timer->start(static_cast<int>(delay * 1000.0));
    ++k;
  }
}

// Full-height strips at the outer edges. At a width of 1000 the right one starts at 770; below 460
// the two overlap.
QRectF SelectionArt::side_rect(int id) const {
  return id == 1 ? QRectF(0, 0, SIDE_WIDTH, height()) : QRectF(width() - SIDE_WIDTH, 0, SIDE_WIDTH, height());
}

double SelectionArt::portrait_opacity(int id) const {
  const int i = id == 1 ? 0 : 1;
  if (anims_[i] != "reveal") return 0.0;
  // Rises evenly to 0.4 and stays there: after 175 ms of the 350 ms, half of 0.4 gives 0.2.
  return std::clamp(started_[i].elapsed() / (REVEAL_SECONDS * 1000.0), 0.0, 1.0) * 0.4;
}

void SelectionArt::paintEvent(QPaintEvent* event) {
  // The base class paints first, so the arc lies on top of the art.
  FullArtManager::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int id = 1; id <= 2; ++id) {
    if (loading_[id == 1 ? 0 : 1] != "loop") continue;
    // A turning arc while the side's character loads.
    const QRectF r = side_rect(id);
    const QRectF mark(r.center().x() - 10, r.center().y() - 10, 20, 20);
    painter.setPen(QPen(QColor(255, 255, 255, 180), 2.0));
    // Qt measures arcs in sixteenths of a degree, and one turn takes a second: 250 ms gives 1440,
    // which is 90 degrees. Positive angles run counter-clockwise, so the minus sign below turns
    // the three-quarter arc clockwise.
    const int start = static_cast<int>(started_[id == 1 ? 0 : 1].elapsed() % 1000) * 360 * 16 / 1000;
    painter.drawArc(mark, -start, 270 * 16);
  }
}

}  // namespace app
