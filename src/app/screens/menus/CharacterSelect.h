#pragma once
// The character select screen, where every match begins that is not a replay: one button per cached
// character under a search bar, a panel for each side, the side art, the match settings and the start
// button. In single player both sides choose on this machine, P1 first; when both have chosen the
// start button sends the match data (match_ready) and the screen hides.
//
// One instance lives for the whole run: a reload of the main scene detaches it and the new main
// scene takes it over (MenuLayer), so it is created, and scans for characters, once.
//
// Online (init_online) each machine picks its own side only: the pick goes to both machines through
// the session, the opponent's pick is shown as it arrives, and once both sides are in the host sends
// the match data (the guest never builds one). At the lock-in both machines load what the match needs;
// the host's start button shows, and opens once the guest has reported that it is ready. The host's
// press starts the match on the host and, on its next frame, on the guest, both from the locked-in
// data. A machine that lacks the match's characters says so on both screens and nothing starts.
//
// The match settings panel is not part of this screen's code: its data comes through settings_data
// (only the panel's own keys are merged, so the screen's own are never replaced) and its opening
// through settings_init; it sits in settings_slot().
//
// Custom fighters (Global::custom_characters): once the archive scan has ended, each registered
// fighter gets a button named by its fighter id, showing the placeholder portrait and colours read
// from its scene's text. A press queues its load; presses are ignored while a load runs and for 20
// frames after a press on a page arrow at the screen's edges, and the quit button is off while a load
// runs. The loader's finish steps are run here every frame on the main thread: a loaded fighter is
// selected as a built-in one is, a failed load shows its error on the hover display and nothing starts.
//
// The chat button shows online only; it toggles the chat window the match uses, found by its name
// under the screen's parent (this screen makes none).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "app/screens/menus/CharacterDisplay.h"
#include "app/view/PoseCache.h"
#include "engine/ResourceTree.h"
#include "engine/Variant.h"

class QLabel;
class QMouseEvent;
class QPushButton;
class QScrollArea;

namespace mods::chars {
class CustomCharacters;
struct CharEntry;
struct CharLoadFinish;
}  // namespace mods::chars

namespace app {

class BetterSearchBar;
class ImportWarningLabel;
class LoadingLabel;
class ButtonSoundPlayer;
class CharacterButton;
class Global;
class SelectionArt;
class UIManager;

class CharacterSelect : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* P1_PROMPT = "P1 SELECT YOUR CHARACTER";
  static constexpr const char* P2_PROMPT = "P2 SELECT YOUR CHARACTER";
  static constexpr const char* ONLINE_PROMPT = "SELECT YOUR CHARACTER";
  static constexpr const char* BROKEN_NAME = "(broken)";
  // Once both sides have chosen: what is left to do, and who does it.
  static constexpr const char* READY_PROMPT = "READY - PRESS START";
  static constexpr const char* WAITING_PICK_PROMPT = "WAITING FOR THE OPPONENT'S PICK";
  static constexpr const char* WAITING_GUEST_PROMPT = "READY - WAITING FOR THE OPPONENT TO LOAD";
  static constexpr const char* WAITING_HOST_PROMPT = "READY - THE HOST STARTS THE MATCH";
  static QColor ready_prompt_color() { return QColor(90, 220, 120); }
  static QColor p1_prompt_color() { return QColor(30, 144, 255); }
  static QColor p2_prompt_color() { return QColor(255, 64, 64); }

  // `ui` may be null (no touch scaling).
  CharacterSelect(Global& global, UIManager* ui, QWidget* parent = nullptr);
  ~CharacterSelect() override;

  // What an online select needs of the session (set by whoever holds it, OnlineMatch).
  struct Online {
    std::int64_t player_id = 1;
    bool host = false;
    // The own pick, to both machines (whose character_selected comes back here).
    std::function<void(const engine::Variant& character, const engine::Variant& style)> select_character;
    // The host's match data, once both sides have picked.
    std::function<void(const engine::Dictionary& match_data)> send_match_data;
    // The host's start press, to the guest.
    std::function<void()> press_start;
    // The match starts on this machine from the locked-in data.
    std::function<void(const engine::Dictionary& match_data)> start_match;
    // Leaving the screen ends the session.
    std::function<void()> quit;
    // A store lobby match: the lobby's match settings, checked, which the host's match data carries,
    // and whether the lobby's owner locked them (the panel then shows them, read-only).
    std::optional<engine::Dictionary> lobby_settings;
    bool lobby_settings_locked = false;
  };

  // Opens the screen for a match.
  void init(bool singleplayer = true);
  // Opens the screen for an online match with the session's side.
  void init_online(Online online);
  // A pick from the session (the own one included); a record without a text "name" or a side other
  // than 1 and 2 is ignored.
  void _on_network_character_selected(std::int64_t player_id, const engine::Variant& character,
                                      const engine::Variant& style);
  // The host's match data came; `ready` when this machine has what the match needs. The host's start
  // button shows (closed until the guest is ready).
  void _on_network_match_locked_in(const engine::Dictionary& match_data, bool ready);
  // Host: the guest is ready; the start button opens once it shows.
  void _on_start_activated();
  // Guest: the host pressed start; the match starts on the next frame (run_buffered_go).
  void _on_network_start_pressed();
  void run_buffered_go();
  // The locked-in match will not start: the reason stays on the screen and the start stays closed.
  void show_refusal(const QString& text);
  QLabel* refusal_label() const { return refusal_label_; }
  const engine::Dictionary& network_match_data() const { return network_match_data_; }
  // The side art back to empty, the art option applied, the screen hidden.
  void reset();
  void apply_selection_art_setting();
  void go();
  void quit();
  // The settings panel by the kind of match: a store lobby's settings, read-only; else the panel's own.
  void show_lobby_settings();
  // The back gesture: closes an open style menu, else leaves.
  void _on_swiped_back();
  // The match it started was refused: the screen shows again with the choices as they were.
  void reopen();
  // Places the character buttons the search shows in the grid, in order and without gaps.
  void place_buttons();
  engine::Dictionary get_match_data();
  // The record a match names the button's character by: {"name": ...}.
  engine::Dictionary get_character_data(const CharacterButton* button) const;
  engine::Dictionary get_portrait_data(const CharacterButton* button) const;
  CharacterDisplayData get_display_data(const CharacterButton* button);
  void display_character(int id, const CharacterDisplayData& data);
  void _on_button_mouse_entered(CharacterButton* button);
  void _on_button_pressed(CharacterButton* button);
  void _on_style_selected(const engine::Variant& style, int player_id);
  // Online: shows the chat window above the screen, or hides it.
  void _on_chat_button_pressed();
  // The per-frame step (the custom fighters' loads and buttons, the search bar's filter, the
  // portraits' auras).
  void process_frame(double delta_seconds = 1.0 / 60.0);

  // ---- custom fighters
  static constexpr int PAGE_ARROW_DISABLE_FRAMES = 20;
  // Whether custom fighters may be picked now (the lobby's or connection's setting; unset: allowed),
  // and whether a fighter may be picked online (unset: all); the online half sets them.
  std::function<bool()> custom_chars_allowed;
  std::function<bool(const std::string& name)> is_character_available;
  // Rebuild of the buttons: the built-in ones kept, the custom ones made again from the registry.
  void createButtons();
  // One custom button; nothing when the container already holds one of its id.
  CharacterButton* addCharButton(const mods::chars::CharEntry& entry);
  bool is_custom_button(const CharacterButton* button) const;
  CharacterButton* custom_button(const std::string& id) const;
  // The loader's finish step of one job (main thread).
  void _finish_char_load(const mods::chars::CharLoadFinish& finish);
  void _update_import_warning();
  double btt_disableTimer() const { return btt_disableTimer_; }
  LoadingLabel* loading_label() const { return loading_label_; }
  ImportWarningLabel* import_warning_label() const { return import_warning_label_; }
  int customCharNumber() const { return customCharNumber_; }

  // The settings panel's data and opening (set by whoever places the panel, MenuLayer); the match
  // settings come from nowhere else.
  std::function<engine::Dictionary()> settings_data;
  std::function<void(bool singleplayer)> settings_init;
  QWidget* settings_slot() const { return settings_slot_; }

  bool singleplayer() const { return singleplayer_; }
  bool match_data_sent() const { return match_data_sent_; }
  int current_player() const { return current_player_; }
  const engine::Dictionary& selected_characters() const { return selected_characters_; }
  const engine::Dictionary& selected_styles() const { return selected_styles_; }
  const std::vector<CharacterButton*>& buttons() const { return buttons_; }
  QWidget* button_container() const { return container_; }
  QLabel* selecting_label() const { return selecting_label_; }
  QPushButton* go_button() const { return go_button_; }
  QPushButton* quit_button() const { return quit_button_; }
  QPushButton* chat_button() const { return chat_button_; }
  CharacterDisplay* display(int id) const { return id == 1 ? p1_display_ : p2_display_; }
  SelectionArt* selection_art() const { return art_; }
  BetterSearchBar* search_bar() const { return search_bar_; }
  ButtonSoundPlayer* button_sounds() const { return sounds_; }
  // The portrait of a character scene (its pose library, the base fighter's when it has none).
  // With a mod's overwritten portrait of the character (its registry name; none: the first the scene is
  // registered under), that image.
  Portrait portrait_for(const std::string& scene_path, std::string character = {});

 Q_SIGNALS:
  void match_ready(const engine::Dictionary& data);
  void opened();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void rebuild_buttons();
  mods::chars::CustomCharacters* custom() const;
  void custom_frame(double delta_seconds);
  // A press at this screen point on a page arrow starts the press pause.
  void note_press(QPointF at);
  bool custom_allowed() const { return !custom_chars_allowed || custom_chars_allowed(); }
  void connect_button(CharacterButton* button);
  void apply_custom_visibility();
  // `textureGet` of a placeholder portrait, capped; null when it cannot be read.
  const QImage* placeholder_image(const std::string& path);
  static constexpr std::size_t PLACEHOLDER_MAX_BYTES = 8u << 20;
  static constexpr int PLACEHOLDER_MAX_SIDE = 2048;
  void buffer_select(CharacterButton* button);
  void set_prompt(const QString& text, const QColor& color);
  // Online: the prompt for where the pick stands (own pick in, both in, the host's start open).
  void show_online_progress();
  void show_choice(int side, const CharacterButton* button);
  CharacterButton* button_named(const std::string& name) const;
  QWidget* chat_window() const;
  void hide_chat_window();

  Global& global_;
  UIManager* ui_ = nullptr;
  engine::ResourceTree resources_;
  PoseCache poses_{resources_};
  bool singleplayer_ = true;
  int current_player_ = 1;
  Online online_;
  bool match_data_sent_ = false;
  engine::Dictionary network_match_data_;
  // Online start: the host's lock-in is ready, the guest reported ready before the button showed, the
  // guest's start waits for its next frame, the locked-in match was refused.
  bool locked_in_ready_ = false;
  bool enable_online_go_ = false;
  bool buffer_go_ = false;
  bool refused_ = false;
  engine::Dictionary selected_characters_;
  engine::Dictionary selected_styles_;
  std::vector<CharacterButton*> buttons_;

  SelectionArt* art_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* container_ = nullptr;
  BetterSearchBar* search_bar_ = nullptr;
  QWidget* display_row_ = nullptr;
  CharacterDisplay* p1_display_ = nullptr;
  CharacterDisplay* p2_display_ = nullptr;
  QLabel* selecting_label_ = nullptr;
  QLabel* loading_text_ = nullptr;
  QLabel* refusal_label_ = nullptr;
  QPushButton* go_button_ = nullptr;
  QPushButton* quit_button_ = nullptr;
  QPushButton* chat_button_ = nullptr;
  QWidget* settings_slot_ = nullptr;
  ButtonSoundPlayer* sounds_ = nullptr;
  LoadingLabel* loading_label_ = nullptr;
  ImportWarningLabel* import_warning_label_ = nullptr;
  double btt_disableTimer_ = 0.0;
  int customCharNumber_ = 0;
  mods::chars::CustomCharacters* bound_custom_ = nullptr;
  std::string last_loading_text_;
  std::set<std::string> art_applied_;
  // Decoded placeholder portraits by image path (an empty image: it does not decode).
  std::map<std::string, QImage> placeholder_images_;
};

}  // namespace app
