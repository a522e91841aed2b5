#pragma once
// The pause panel's style sub-menu: "save styles" among the panel's main controls swaps them for a
// name field, a save button for each side's fighter and "back". Entering remembers which main
// controls were shown and hides them; leaving (back, or the panel hiding) gives each its remembered
// visibility, so controls the interface had hidden (the forfeit button) stay hidden.
//
// Saving goes through `save_player_style`, which whoever knows the match and the session sets
// (OnlineMatch); its text, when not empty, goes to the panel's SaveReplayLabel.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

class PauseStyleMenu : public QObject {
  Q_OBJECT

 public:
  // The main controls the sub-menu takes the place of, by object name.
  static constexpr const char* MAIN_CONTROLS[] = {
      "ResumeButton",       "ReplayName",           "SaveReplayButton", "SaveStylesButton",
      "PauseOptionsButton", "QuitToMainMenuButton", "ForfeitButton"};

  // Adds its controls to the pause panel (whose layout is a box) and follows its hiding.
  explicit PauseStyleMenu(QWidget& pause_panel);

  // Saves side 1's or 2's style; gives the status text ("" for none).
  std::function<QString(std::int64_t side)> save_player_style;

  void show_style_save_menu(bool shown);
  bool active() const { return active_; }
  // The side's save button (disabled once its owner was asked, until the next match).
  void set_save_enabled(std::int64_t side, bool enabled);
  // The name asked for: the field's text without surrounding blanks.
  std::string requested_name() const;

  QPushButton* save_styles_button() const { return save_styles_; }
  QLineEdit* style_name() const { return style_name_; }
  QPushButton* save_button(std::int64_t side) const { return side == 2 ? save_p2_ : save_p1_; }
  QPushButton* back_button() const { return back_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void save(std::int64_t side);

  QWidget& panel_;
  bool active_ = false;
  std::map<std::string, bool> main_visibility_;
  QPushButton* save_styles_ = nullptr;
  QLineEdit* style_name_ = nullptr;
  QPushButton* save_p1_ = nullptr;
  QPushButton* save_p2_ = nullptr;
  QPushButton* back_ = nullptr;
};

}  // namespace app
