#pragma once
// The replay browser: lists the replay files of the user data folder ("replay", or its "autosave" and
// "backup" subfolders as the two toggles say), one row per file, lets the player search them (plain
// text ignoring case, or a regular expression), hide replays of another version or with a missing
// character, sort them, and open one.
//
// Opening reads the file again through the replay manager it was given (the main scene's), which
// makes its frames the record in memory, hides the window and emits loaded_replay with the match
// record; whoever connects it starts the playback (MainScene::_on_loaded_replay). A file that cannot
// be read shows as unreadable and never emits anything.
//
// Picking a replay for a replay challenge (pick_for_challenge) lists the same files; the chosen one
// is loaded the same way, without the final turn that decided it, and goes out through
// replay_picked_for_challenge instead of being played. Cancel then only closes the list.
//
// The file mode (ReplayFileManagerButton) couples the rows to the replay category's file window: the
// rows get tick boxes whose state is kept as named lists, and the window exports the ticked replays
// as a pack, imports packs and replays, and deletes them. The window asks for the ticks through its
// request signals; a row pressed in this mode only becomes the window's picked file.
//
// The rows' data is read by an incremental pass (see ReplayList): the first row at once, then a batch
// every frame while the window is shown; the rows themselves are made the same way. Searching, sorting
// and pressing rows work throughout, on the rows as they are at that moment.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "app/core/Window.h"
#include "app/screens/replays/ReplayButton.h"
#include "app/screens/replays/ReplayFilter.h"
#include "app/screens/replays/ReplayList.h"
#include "app/screens/replays/ReplaySort.h"
#include "engine/Variant.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace sim {
class ReplayManager;
}

namespace app {

class FileManagerInterface;
class Global;

class ReplayWindow : public Window {
  Q_OBJECT

 public:
  // The pass's frame: one batch of rows every frame at 60 frames a second.
  static constexpr int PASS_FRAME_MS = 16;
  // Rows are widgets under the theme's style sheet, and making and showing one costs about as much as
  // reading a small replay, so they are made in display order a batch at a time as well: enough to
  // fill the view at once, then a batch a frame.
  static constexpr std::size_t FIRST_ROWS = 24;
  static constexpr std::size_t ROWS_MADE_PER_FRAME = 24;
  static constexpr const char* MISSING_CHARACTER_TEXT =
      "This replay uses a character that is not installed. Load it anyway?";
  static constexpr const char* OLD_VERSION_TEXT =
      "This replay was made with another version of the game and may not play back as it was "
      "played. Load it anyway?";

  // replays: the manager whose record the opened replay goes into (the main scene's).
  ReplayWindow(Global& global, sim::ReplayManager& replays, QWidget* parent = nullptr);
  ~ReplayWindow() override;

  // Characters the running character select offers beyond the registry (mod characters being
  // loaded); none by default.
  void set_extra_character_check(CharacterInstalled check) { extra_installed_ = std::move(check); }

  // Builds the list from the files on disk and shows the window; the data pass starts.
  void load_replays();
  // Opens the list to pick a replay for a replay challenge (until it is closed).
  void pick_for_challenge();
  bool picking_for_challenge() const { return picking_; }
  // Hides the window; the data pass stops and nothing is opened.
  void close_browser();

  // ---- Handlers (public for the controls' wiring and tests) ----
  void _apply_replay_filter();
  void _refresh_replay_button_colors();
  void _sort_replay_buttons();
  void _on_replay_button_pressed(std::size_t index);
  void _load_replay_from_button(const std::filesystem::path& path);
  void _on_sorter_pressed();
  void _on_sort_invert_toggled(bool on);
  void _on_version_mode_pressed();
  void _on_missing_confirm();
  void _on_missing_cancel();
  void _on_old_version_confirm();
  void _on_old_version_cancel();
  void _on_cancel_pressed();
  // ---- File mode ----
  void _on_file_manager_toggled(bool on);
  void _on_replay_toggled(std::size_t index, bool on);
  void _on_all_on_pressed();
  void _on_all_off_pressed();
  void _on_get_data_requested(bool use_default, engine::Dictionary& result);
  void _on_apply_data_requested(const engine::Dictionary& data);
  void _on_get_listed_requested(const engine::Dictionary& list_data, engine::Dictionary& result);
  void _on_folder_updated(const QString& path);
  void _on_file_deleted(const QString& path);

  // ---- State ----
  SortMode cur_replay_sort = SortMode::DATE;
  bool cur_replay_inverted = false;
  std::optional<std::filesystem::path> _pending_missing_char_replay;
  std::optional<std::filesystem::path> _pending_old_version_replay;
  bool replay_fm_active = false;
  // The ticked paths last applied from a saved list; a build ticks the rows from it.
  std::vector<std::string> _pending_replay_selection;

  // ---- Access ----
  const ReplayList& list() const { return list_; }
  const ReplayFilter& filter() const { return filter_; }
  // The rows made so far in display order (hidden ones included).
  std::vector<ReplayButton*> rows_in_order() const;
  // The row of the list entry; null until it is made, and once a rebuild has dropped it.
  ReplayButton* row(std::size_t index) const;
  // Rows still to be made or entries still to be read, while the window is shown.
  bool pass_running() const;
  QWidget* replay_container() const { return container_; }
  QLineEdit* search_edit() const { return search_edit_; }
  QLabel* search_note() const { return search_note_; }
  QLabel* status_label() const { return status_label_; }
  QPushButton* version_mode_button() const { return version_mode_button_; }
  QLabel* version_mode_label() const { return version_mode_label_; }
  QCheckBox* no_missing_characters_toggle() const { return no_missing_toggle_; }
  QPushButton* show_autosaved_replays() const { return show_autosaved_; }
  QPushButton* show_backup_replays() const { return show_backup_; }
  QPushButton* sorter() const { return sorter_; }
  QCheckBox* sort_invert() const { return sort_invert_; }
  QPushButton* cancel_button() const { return cancel_button_; }
  Window* missing_char_confirm_dialog() const { return missing_dialog_; }
  Window* old_version_confirm_dialog() const { return old_version_dialog_; }
  QPushButton* missing_confirm_button() const { return missing_confirm_; }
  QPushButton* missing_cancel_button() const { return missing_cancel_; }
  QPushButton* old_version_confirm_button() const { return old_version_confirm_; }
  QPushButton* old_version_cancel_button() const { return old_version_cancel_; }
  FileManagerInterface* replay_fm() const { return replay_fm_; }
  QPushButton* file_manager_button() const { return fm_button_; }
  QWidget* fm_row() const { return fm_row_; }
  QPushButton* all_on_button() const { return all_on_; }
  QPushButton* all_off_button() const { return all_off_; }
  // Whether the entry's box is ticked (made into a row yet or not).
  bool ticked(std::size_t index) const { return index < ticked_.size() && ticked_[index] != 0; }

 Q_SIGNALS:
  // A replay was opened: its frames are the manager's record, match_data its record without them.
  void loaded_replay(const engine::Dictionary& match_data);
  // The player left the browser with its cancel button.
  void cancelled();
  // A replay picked for a challenge: its frames (the final deciding turn taken off) are the
  // manager's record, match_data its record without them.
  void replay_picked_for_challenge(const engine::Dictionary& match_data, const QString& path);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  bool installed(std::string_view name) const;
  void build_file_mode(QHBoxLayout* bottom);
  void set_all_ticked(bool on);
  void apply_ticks_to_rows();
  std::optional<std::size_t> entry_of(const std::filesystem::path& path) const;
  std::string current_version() const;
  void make_rows(std::size_t count);
  void place_rows();
  void clear_rows();
  bool pass_done() const;
  void pass_frame();
  void stop_pass();
  void refresh_row(std::size_t index);
  void refresh_version_mode_label();
  void show_status(const QString& text);
  Window* make_confirm_dialog(const char* name, const char* text, const char* confirm_name,
                              const char* cancel_name, QPushButton*& confirm, QPushButton*& cancel);

  Global& global_;
  sim::ReplayManager& replays_;
  CharacterInstalled extra_installed_;
  ReplayList list_;
  ReplayFilter filter_;
  std::vector<QPointer<ReplayButton>> rows_;  // by entry index; null until made
  std::vector<std::size_t> order_;            // every entry index, in display order
  std::size_t rows_made_ = 0;
  QTimer* pass_timer_ = nullptr;
  std::size_t pass_generation_ = 0;
  bool picking_ = false;
  std::vector<char> ticked_;   // by entry index
  std::vector<char> removed_;  // by entry index: deleted by the file window since the build
  bool rebuild_queued_ = false;

  QLineEdit* search_edit_ = nullptr;
  QLabel* search_note_ = nullptr;
  QPushButton* version_mode_button_ = nullptr;
  QLabel* version_mode_label_ = nullptr;
  QCheckBox* no_missing_toggle_ = nullptr;
  QPushButton* show_autosaved_ = nullptr;
  QPushButton* show_backup_ = nullptr;
  QPushButton* sorter_ = nullptr;
  QCheckBox* sort_invert_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* container_ = nullptr;
  QVBoxLayout* container_layout_ = nullptr;
  QLabel* status_label_ = nullptr;
  QPushButton* open_folder_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  Window* missing_dialog_ = nullptr;
  QPushButton* missing_confirm_ = nullptr;
  QPushButton* missing_cancel_ = nullptr;
  Window* old_version_dialog_ = nullptr;
  QPushButton* old_version_confirm_ = nullptr;
  QPushButton* old_version_cancel_ = nullptr;
  FileManagerInterface* replay_fm_ = nullptr;
  QPushButton* fm_button_ = nullptr;
  QWidget* fm_row_ = nullptr;
  QPushButton* all_on_ = nullptr;
  QPushButton* all_off_ = nullptr;
};

}  // namespace app
