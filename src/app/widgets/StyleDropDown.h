#pragma once
// The two style drop-downs: LoadStyleButton offers the saved styles one by one (and, with save_style,
// keeps the choice as the player's "last_style"); StyleListButton offers the saved style lists for a
// random style per match. Both rebuild their items from the folders each time they are pressed, so they
// always show what is on disk. A style's name in a list is its file name without the ".style" ending.
// Both are the editors' drop-downs: the wheel changes the choice only while they have focus.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/widgets/DropDown.h"
#include "engine/Variant.h"

namespace app {

class Global;

// The saved styles as read from the folder "custom": records and, entry for entry, their files.
struct SavedStyles {
  engine::Array styles;
  std::vector<std::string> paths;
  // Why each style file that is not listed could not be used ("Bad.style: ..."), by file name.
  std::vector<std::string> refused;
};

// Reads the "custom" folder of the user data folder through the style files' own loader; every record
// has passed the style check.
SavedStyles load_saved_styles(const std::filesystem::path& user_dir,
                              const std::vector<std::filesystem::path>& workshop_folders = {});
// The same for the running game: its user folder and its subscribed Workshop items' styles first.
SavedStyles load_saved_styles(const Global& global);

class LoadStyleButton : public DropDown {
  Q_OBJECT

 public:
  static constexpr const char* NONE_ITEM = "load style";

  explicit LoadStyleButton(Global& global, QWidget* parent = nullptr);

  bool save_style = false;
  // Where the styles come from (the user's "custom" folder unless a test says otherwise).
  std::function<SavedStyles()> load_styles;

  void update_styles();
  // Next idle frame: the style stored as "last_style" is chosen again when it is still listed.
  void load_last_style();
  void _on_LoadStyleButton_item_selected(int index);
  void _on_LoadStyleButton_pressed();

  const engine::Array& loaded_styles() const { return loaded_styles_; }
  const std::vector<std::string>& loaded_style_paths() const { return loaded_style_paths_; }

  // Opening the list rebuilds it first.
  void showPopup() override;

 Q_SIGNALS:
  void style_selected(const engine::Variant& style);

 private:
  void choose(int index);

  Global& global_;
  engine::Array loaded_styles_;
  std::vector<std::string> loaded_style_paths_;
};

class StyleListButton : public DropDown {
  Q_OBJECT

 public:
  static constexpr const char* OFF_ITEM = "Random: Off";
  static constexpr const char* CURRENT_STATE = "_current_state";
  static constexpr const char* DEFAULT_LIST = "default";

  explicit StyleListButton(Global& global, QWidget* parent = nullptr);

  // "lists/custom" of the user data folder.
  static std::filesystem::path style_list_dir(const std::filesystem::path& user_dir);
  // A style's name in a list: the file name without its last extension ("a.b.style" is "a.b").
  static std::string list_key(const std::string& path);
  // The saved lists as the menus show them: "default" first, the current state left out.
  static engine::Array shown_lists(const std::filesystem::path& list_dir);
  // A style drawn from the list's "active" names with a fresh generator seeded by seed_value; nil when
  // the list names no saved style.
  static engine::Variant pick_from_list(const engine::Dictionary& list_data, std::int64_t seed_value,
                                        const SavedStyles& styles);
  static engine::Variant pick_from_list(const engine::Dictionary& list_data, std::int64_t seed_value,
                                        const std::filesystem::path& user_dir);

  std::function<SavedStyles()> load_styles;

  void update_lists();
  void _on_StyleListButton_item_selected(int index);
  void _on_StyleListButton_pressed();
  engine::Variant get_random_style(std::int64_t seed_value) const;

  const engine::Array& loaded_lists() const { return loaded_lists_; }
  const engine::Dictionary& cur_list_data() const { return cur_list_data_; }

  void showPopup() override;

 Q_SIGNALS:
  void list_selected(const engine::Dictionary& list_data);

 private:
  Global& global_;
  engine::Array loaded_lists_;
  engine::Dictionary cur_list_data_;
};

}  // namespace app
