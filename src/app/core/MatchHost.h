#pragma once
// What the screens and the HUD may ask of the main scene that hosts the match, so that they need not
// know the scene itself (it lives in the shell, above them). The main scene implements it; the
// classes named here are only pointed to, each caller includes the ones it uses.

#include <cstdint>
#include <string>

#include <QObject>

#include "engine/Variant.h"

class QLabel;
class QWidget;

namespace sim {
class FrameDriver;
class Game;
class GhostPreview;
class ReplayManager;
}  // namespace sim

namespace app {

class ActionPanel;
class GhostSpeed;
class Hotkeys;
class HudLayer;
class MatchView;
class NudgeWindow;
class ReplayControls;
class ReplayFileWriter;
class ResimRequestScreen;
class UILayer;

class MatchHost : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // ---- The match ----
  virtual sim::Game* game() const = 0;
  virtual const engine::Dictionary& match_data() const = 0;
  // Counts the matches opened (a playback or undo rebuild is the same match).
  virtual std::uint64_t match_serial() const = 0;
  virtual sim::ReplayManager& replays() = 0;
  // Writes the match's replay files (backups, autosaves) off the GUI thread.
  virtual ReplayFileWriter& replay_writer() = 0;
  virtual sim::FrameDriver& driver() = 0;
  virtual const sim::GhostPreview* ghost() const = 0;
  // Builds and shows a match from its match data (a local or an online one).
  virtual void _on_match_ready(const engine::Dictionary& match_data) = 0;

  // ---- Its layers and windows ----
  virtual Hotkeys* hotkeys() const = 0;
  virtual MatchView* view() const = 0;
  virtual HudLayer* hud() const = 0;
  virtual UILayer* ui_layer() const = 0;
  // The action panel of side 1 or 2.
  virtual ActionPanel* action_panel(std::int64_t side) const = 0;
  virtual NudgeWindow* nudge_window() const = 0;
  virtual ReplayControls* replay_controls() const = 0;
  virtual GhostSpeed* ghost_speed_selector() const = 0;
  virtual ResimRequestScreen* resim_request_screen() const = 0;
  virtual QWidget* pause_panel() const = 0;
  virtual QLabel* save_replay_label() const = 0;
  virtual QLabel* error_label() const = 0;

  // ---- What the players ask of it ----
  virtual void show_pause_panel(bool shown) = 0;
  virtual void request_playback() = 0;
  virtual void request_edit_replay() = 0;
  virtual void set_ghost_enabled(bool on) = 0;
  virtual void set_ghost_option(const std::string& option, bool on) = 0;
  virtual void _start_ghost() = 0;
  virtual void _reset_save_replay_button() = 0;

 Q_SIGNALS:
  void game_started();
};

}  // namespace app
