#pragma once
// The large art of each side behind the character select: the chosen character's portrait over its
// background, revealed when a character is picked, with a loading mark while it loads and the
// character's select sounds. Everything it does is skipped while the "show_selection_art" option is
// off, except putting a side back (unreveal), which must always restore the border.

#include <array>

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include "app/screens/menus/FullArtManager.h"
#include "engine/Variant.h"

namespace app {

class Global;
class VariableSound;

class SelectionArt : public FullArtManager {
  Q_OBJECT

 public:
  static constexpr double SELECT_SFX_TRIM_DB = -10.0;
  static constexpr double REVEAL_SECONDS = 0.35;
  static constexpr double MIN_SFX_DELAY = 0.00001;

  explicit SelectionArt(Global& global, QWidget* parent = nullptr);

  void reset();
  void apply_visibility_setting();
  void animate_reveal(int id);
  void animate_unreveal(int id);
  void animate_load_started(int id);
  void animate_load_done(int id);
  // Up to two select sounds for a side: entries with "sfx", "delay", "volume_db", "base_pitch",
  // "pitch_variation"; entries that are not dictionaries are skipped.
  void set_sfx_data(int id, const engine::Array& sfx_data);

  // The animation each side's players play now ("RESET", "reveal"; "RESET", "loop", "load_done").
  QString animation(int id) const { return anims_[id == 1 ? 0 : 1]; }
  QString loading_animation(int id) const { return loading_[id == 1 ? 0 : 1]; }
  // A side's k-th (1 or 2) select sound player and its timer.
  VariableSound* sfx(int id, int k) const;
  QTimer* sfx_timer(int id, int k) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  QRectF side_rect(int id) const override;
  double portrait_opacity(int id) const override;

 private:
  void play(int index, const QString& anim, bool loading);
  void make_sfx_player(int side_index, int k, double pitch);

  Global& global_;
  std::array<QString, 2> anims_{"RESET", "RESET"};
  std::array<QString, 2> loading_{"RESET", "RESET"};
  std::array<QElapsedTimer, 2> started_;
  std::array<std::array<VariableSound*, 2>, 2> sfx_{};
  std::array<std::array<QTimer*, 2>, 2> timers_{};
  QTimer repaint_;
};

}  // namespace app
