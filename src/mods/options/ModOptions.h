#pragma once
// The mod options library: one common options window for every mod. A mod's Lua builds pages of
// options (switches, numbers, sliders, texts, drop-downs, labels and categories that nest) through the
// global `ModOptions` of its state, hands them to the window and reads their values back by page and
// slash path. Each page keeps its values in "modoptions/<name>.json" of the user data folder, written
// through a temporary file and a rename.
//
// The files are the player's, and mods come from anywhere: a file that is not a JSON object, or a
// value of the wrong type, leaves those values at their defaults and keeps the rest (numbers out of
// bounds are clamped, drop-down indices out of range fall back); a page builder that errors leaves
// that page out and the window goes on.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace engine {
class ResourceTree;
}

namespace mods {
class LuaSandbox;
}

namespace mods::options {

enum class Kind { Checkbutton, Spinbox, Slider, String, OptionButton, Label, Category };
const char* kind_name(Kind kind);

struct NumberParams {
  double min_value = 0, max_value = 100, step = 1, value = 0;
  bool exp_edit = false, rounded = true, allow_greater = false, allow_lesser = false;

  // A slider's place (0 at the minimum, 1 at the maximum) and back. With `exp_edit` equal slider
  // distances multiply the value (from a positive minimum) or the distance above the minimum plus one
  // (from a minimum of 0 or less), so small values get most of the slider; else the scale is linear.
  // Values come back in bounds and on a step from the minimum.
  double from_ratio(double ratio) const;
  double to_ratio(double value) const;
};

struct DropItem {
  std::string type;  // "item", "sep" or "item_ic"
  std::string name;
  std::string icon;                          // an icon item's image: its resource path
  std::shared_ptr<const std::string> image;  // and its bytes, shared by every item of that path; null
                                             // when it could not be read
};

enum class Align { Left, Center, Right, Fill };

class Page;

struct Option {
  Kind kind = Kind::Label;
  std::string internal_name, display_name, fullpath;
  engine::Variant default_value, current_value;
  bool ignore = false;
  NumberParams number;
  std::vector<DropItem> items;
  Align align = Align::Center;
  engine::Color color{1, 1, 1, 1};
  bool placed = false;   // false when its path named a category the page lacks
  bool expanded = true;  // a category's switch; not kept
  Page* page = nullptr;
  std::vector<Option*> children;  // a category's options, in order

  // The value as this kind keeps it, or none when the value does not fit the kind.
  std::optional<engine::Variant> accept(const engine::Variant& value) const;
  // Shows the value (when it fits) and makes it the current value.
  void set_value(const engine::Variant& value);
};

class ModOptions;

class Page {
 public:
  Page(ModOptions& library, std::string internal_name, std::string tab_name);

  const std::string& name() const { return name_; }
  std::string tab_name;
  engine::Dictionary default_schema, current_values;
  engine::Dictionary userdata;
  bool needs_to_save = false;
  bool late_inited = false;
  bool in_window() const { return in_window_; }
  // Taken out of the window by clear_menu, or left out when its builder failed: it can no longer be
  // added.
  bool cleared() const { return cleared_; }
  const std::vector<Option*>& top() const { return top_; }

  // Builders; each places the option at its path and gives it back.
  Option& add_bool(const std::string& path, const std::string& label, bool value = false);
  Option& add_number_spinbox(const std::string& path, const std::string& label, double value,
                             const engine::Dictionary& params = {});
  Option& add_number_slider(const std::string& path, const std::string& label, double value,
                            const engine::Dictionary& params = {});
  Option& add_string_single(const std::string& path, const std::string& label, const std::string& value = {});
  Option& add_dropdown_menu(const std::string& path, const std::string& label, int index = 0);
  Option& add_label(const std::string& path, const std::string& label, Align align = Align::Center,
                    engine::Color color = {1, 1, 1, 1});
  Option& add_category(const std::string& path, const std::string& label, engine::Color color = {1, 1, 1, 1});
  void add_item(Option& dropdown, const std::string& name);
  void add_separator(Option& dropdown);
  // The image is read from the game's resources (mods mounted); one that cannot be read leaves the
  // item without its icon.
  void add_icon_item(Option& dropdown, const std::string& texture, const std::string& name);

  // A change made by the player.
  void option_changed(const std::string& fullpath, const engine::Variant& value);
  // Sets the option stored at the path (as the schema holds it).
  void set_option(const std::string& path, const engine::Variant& value);
  void refresh_values();
  engine::Variant get(const std::string& path) const;

  // Entering the window: schema, defaults shown, file loaded.
  void enter_window();

  // The window's view of the page: told when an option is placed or shows a new value.
  std::function<void(Option&)> on_option_added, on_value_shown;
  // Handlers: menu_opened, menu_closed, late_init (the owner's Lua handlers by name).
  std::function<void(const std::string& signal)> on_signal;
  bool handlers = false;  // bound when the library became ready
  void emit(const std::string& signal) {
    if (handlers && on_signal) on_signal(signal);
  }

  LuaSandbox* owner = nullptr;  // the state that built it; not owned
  int lua_ref = -1;             // the page's Lua object in that state

 private:
  Option& build(Kind kind, const std::string& path, const std::string& label, engine::Variant value);
  void record(Option& option);
  void load_values(const engine::Dictionary& data, const std::string& path);
  friend struct Option;
  friend class ModOptions;

  ModOptions& library_;
  std::string name_;
  bool in_window_ = false;
  bool cleared_ = false;
  std::vector<std::unique_ptr<Option>> options_;
  std::vector<Option*> top_;
  std::vector<std::pair<std::string, Option*>> nodes_;  // storage path -> option, in order
};

class ModOptions {
 public:
  // `folder` is the user data folder (the files go to its "modoptions").
  explicit ModOptions(std::filesystem::path folder);
  ~ModOptions();

  Page& generate_menu(const std::string& internal_name, const std::string& display_name);
  // Enters the page in the window; a second page of a name already there is refused.
  engine::Expected<void> add_menu(Page& page);
  // Leaves a page that was generated but never added (its builder failed): it can no longer be added.
  void drop(Page& page);

  engine::Variant get_setting(const std::string& internal_name, const std::string& setting) const;
  void load_settings(Page& page);
  void load_single_setting(Page& page, const std::string& setting);
  // Fails (and keeps the values in memory) when the file cannot be written.
  engine::Expected<void> save_settings(Page& page);

  std::filesystem::path get_file_path(const std::string& internal_name) const;
  static std::string sanitize_string(std::string text);
  static engine::Dictionary dict_deep_merge(engine::Dictionary dict1, engine::Dictionary dict2,
                                            bool duplicate = true);
  // The slash-path walk: the dictionary that holds, or is to hold, the path's last segment; `prefix`
  // gets the segments walked into.
  static std::optional<engine::Dictionary> slash_path_dict(const engine::Dictionary& dict, const std::string& path,
                                                           std::vector<std::string>* prefix = nullptr);

  Page* page(const std::string& internal_name) const;
  // Pages in the window, in the order of adding.
  const std::vector<Page*>& menus() const { return menus_; }

  // Takes every page out of the window, which frees their tabs and views. Pages with unsaved changes
  // are saved first, so no edit of the player's is lost. The page objects stay alive for the mods'
  // states that still hold them, out of the window for good.
  void clear_menu();
  // Nothing to fill: pages come from the mods' builders.
  void fill_menu() {}

  // The window shows a page added after it was built, and drops its pages when they are cleared.
  std::function<void(Page&)> on_menu_added;
  std::function<void()> on_menus_cleared;

  // Where icon items read their images; none reads nothing. Each path is read once.
  const engine::ResourceTree* resources = nullptr;
  std::shared_ptr<const std::string> icon_image(const std::string& path);

  // Once every mod has run: pages then in the window get their handlers; later ones get none.
  void ready();
  void late_init();

  // Gives a mod's state the global `ModOptions` (generate_menu, add_menu, get_setting). The library
  // must outlive the state.
  void bind(LuaSandbox& sandbox);
  // The state is going: its pages lose their handlers.
  void unbind(LuaSandbox& sandbox);

 private:
  engine::Expected<engine::Dictionary> read_file(const Page& page, bool* exists) const;

  std::filesystem::path folder_;
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<Page*> menus_;
  std::map<std::string, std::shared_ptr<const std::string>> icon_images_;
};

// The running game's library while mods are loaded, or null.
ModOptions* current();
void set_current(ModOptions* library);

}  // namespace mods::options
