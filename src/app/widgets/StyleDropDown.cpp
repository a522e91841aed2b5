/*
 * Fills two drop-downs from files on disk and turns a chosen row into a signal carrying the style
 * or list behind it. In both, row 0 means no choice and row i + 1 stands for entry i of the loaded
 * array, so rows and arrays have to be rebuilt together. Opening a popup rebuilds first, with
 * signals blocked, and only then shows the rows. Styles come through load_saved_styles, which also
 * gathers the reasons for refused files; the list button uses them when a random style is drawn.
 */
#include "app/widgets/StyleDropDown.h"

#include <algorithm>
#include <set>

#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>

#include "app/core/Global.h"
#include "engine/BetterRng.h"
#include "files/FileManager.h"
#include "sim/style/StyleFiles.h"

namespace app {

namespace {

engine::Dictionary dictionary_of(const engine::Variant& v) {
  return v.is_dictionary() ? v.as_dictionary() : engine::Dictionary();
}

QString style_label(const engine::Variant& style) {
  const engine::Variant name = dictionary_of(style).get("style_name");
  return name.is_string() ? QString::fromStdString(name.as_string()) : QString();
}

// A list without a text name is labelled DEFAULT_LIST; update_lists compares these labels, so such
// a list can still be found again after a rebuild.
QString list_label(const engine::Dictionary& list) {
  const engine::Variant name = list.get("list_name");
  return name.is_string() ? QString::fromStdString(name.as_string()) : QString(StyleListButton::DEFAULT_LIST);
}

}  // namespace

// ----- LoadStyleButton -----

LoadStyleButton::LoadStyleButton(Global& global, QWidget* parent) : DropDown(parent), global_(global) {
  setObjectName("LoadStyleButton");
  load_styles = [this] { return load_saved_styles(global_); };
  // activated is sent for a user's choice only, not for setCurrentIndex, so restoring the row
  // after a rebuild doesn't count as choosing.
  connect(this, qOverload<int>(&QComboBox::activated), this,
          &LoadStyleButton::_on_LoadStyleButton_item_selected);
  addItem(NONE_ITEM);
}

void LoadStyleButton::update_styles() {
  const QSignalBlocker quiet(this);
  clear();
  loaded_styles_.clear();
  loaded_style_paths_.clear();
  addItem(NONE_ITEM);
  SavedStyles saved = load_styles ? load_styles() : SavedStyles{};
  // The shorter length bounds the loop, so each style kept has its path at the same index.
  const std::size_t n = std::min(saved.styles.size(), saved.paths.size());
  for (std::size_t i = 0; i < n; ++i) {
    addItem(style_label(saved.styles[i]));
    loaded_styles_.push_back(saved.styles[i]);
    loaded_style_paths_.push_back(saved.paths[i]);
  }
  // Files that could not be used say why, after the styles; they cannot be chosen.
  auto* items = qobject_cast<QStandardItemModel*>(model());
  // These rows come after the last style and get no entry in loaded_styles_, so choose would drop
  // their index at its bounds check even without the disabling.
  for (const std::string& reason : saved.refused) {
    addItem(QString::fromStdString(reason));
    if (items) items->item(count() - 1)->setEnabled(false);
  }
}

// Maps a row to its style: row 3 is loaded_styles_[2]. Row 0 or a negative index announces a nil
// style, and with save_style stores an empty path, which load_last_style reads as nothing to
// restore.
void LoadStyleButton::choose(int index) {
  if (index <= 0) {
    if (save_style) global_.save_player_data(engine::Dictionary{{"last_style", std::string()}});
    Q_EMIT style_selected(engine::Variant());
    return;
  }
  const auto i = static_cast<std::size_t>(index - 1);
  if (i >= loaded_styles_.size()) return;
  if (save_style) global_.save_player_data(engine::Dictionary{{"last_style", loaded_style_paths_[i]}});
  Q_EMIT style_selected(loaded_styles_[i]);
}

void LoadStyleButton::_on_LoadStyleButton_item_selected(int index) { choose(index); }

void LoadStyleButton::_on_LoadStyleButton_pressed() {
  const int kept = currentIndex();
  update_styles();
  const QSignalBlocker quiet(this);
  // The row number is what survives the rebuild. If row 5 was current and only 4 rows remain, the
  // choice falls back to row 0.
  setCurrentIndex(kept >= 0 && kept < count() ? kept : 0);
}

void LoadStyleButton::showPopup() {
  _on_LoadStyleButton_pressed();
  DropDown::showPopup();
}

// The search runs over loaded_style_paths_, so update_styles must have filled it by the time the
// timer fires. The stored path has to match an entry exactly; when it doesn't, nothing is chosen
// and no signal is sent.
void LoadStyleButton::load_last_style() {
  QPointer<LoadStyleButton> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    const engine::Variant last = self->global_.get_player_data().get("last_style");
    if (!last.is_string() || last.as_string().empty()) return;
    const auto& paths = self->loaded_style_paths_;
    const auto found = std::find(paths.begin(), paths.end(), last.as_string());
    if (found != paths.end()) self->choose(static_cast<int>(found - paths.begin()) + 1);
  });
}

// ----- StyleListButton -----

StyleListButton::StyleListButton(Global& global, QWidget* parent) : DropDown(parent), global_(global) {
  setObjectName("StyleListButton");
  load_styles = [this] { return load_saved_styles(global_); };
  connect(this, qOverload<int>(&QComboBox::activated), this,
          &StyleListButton::_on_StyleListButton_item_selected);
  addItem(OFF_ITEM);
}

std::filesystem::path StyleListButton::style_list_dir(const std::filesystem::path& user_dir) {
  return user_dir / "lists" / "custom";
}

std::string StyleListButton::list_key(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

engine::Array StyleListButton::shown_lists(const std::filesystem::path& list_dir) {
  engine::Array all = files::FileManager::load_all_lists(list_dir);
  const auto is_default = [](const engine::Variant& v) {
    return dictionary_of(v).get("list_name") == engine::Variant(DEFAULT_LIST);
  };
  // Only the first "default" moves to the front; the rest keep the listing's order.
  const auto first_default = std::find_if(all.begin(), all.end(), is_default);
  // Rotating the range that ends just past the match moves it alone: a, b, default, c becomes
  // default, a, b, c.
  if (first_default != all.end()) std::rotate(all.begin(), first_default, first_default + 1);
  engine::Array shown;
  for (const engine::Variant& list : all) {
    // Entries that are no dictionary are dropped here, which lets update_lists call as_dictionary
    // on the result without checking.
    if (!list.is_dictionary()) continue;
    if (list.as_dictionary().get("list_name") == engine::Variant(CURRENT_STATE)) continue;
    shown.push_back(list);
  }
  return shown;
}

engine::Variant StyleListButton::pick_from_list(const engine::Dictionary& list_data, std::int64_t seed_value,
                                                const SavedStyles& styles) {
  const engine::Variant active = list_data.get("active");
  if (!active.is_array() || active.as_array().empty()) return {};
  // As a set, a name repeated in "active" doesn't raise that style's chance.
  std::set<std::string> names;
  for (const engine::Variant& name : active.as_array())
    if (name.is_string()) names.insert(name.as_string());
  // The pool follows the order of the loaded styles, not of "active", so the style a seed yields
  // depends on which styles are loaded and in what order.
  engine::Array pool;
  const std::size_t n = std::min(styles.styles.size(), styles.paths.size());
  for (std::size_t i = 0; i < n; ++i)
    if (names.contains(list_key(styles.paths[i]))) pool.push_back(styles.styles[i]);
  if (pool.empty()) return {};
  engine::BetterRng rng;
  rng.set_seed(seed_value);
  // The upper bound is the last index: a pool of 3 draws from 0 to 2. An empty pool would make it
  // -1, hence the return above.
  const std::int64_t at = rng.randi_range(0, static_cast<std::int64_t>(pool.size()) - 1);
  return pool[static_cast<std::size_t>(at)];
}

engine::Variant StyleListButton::pick_from_list(const engine::Dictionary& list_data, std::int64_t seed_value,
                                                const std::filesystem::path& user_dir) {
  // Checked here as well as in the other overload, so a list with no active names costs no read of
  // the style folder.
  const engine::Variant active = list_data.get("active");
  if (!active.is_array() || active.as_array().empty()) return {};
  return pick_from_list(list_data, seed_value, load_saved_styles(user_dir));
}

void StyleListButton::update_lists() {
  const QSignalBlocker quiet(this);
  // The current list is remembered by label before the rows are cleared, since its row may change;
  // nil stands for no list chosen.
  const engine::Variant current = cur_list_data_.empty() ? engine::Variant() : engine::Variant(list_label(cur_list_data_).toStdString());
  clear();
  loaded_lists_.clear();
  addItem(OFF_ITEM);
  for (const engine::Variant& list : shown_lists(style_list_dir(global_.data_dir()))) {
    addItem(list_label(list.as_dictionary()));
    loaded_lists_.push_back(list);
  }
  // Emptied first, so a list that is gone from disk leaves the button on OFF_ITEM. One that is
  // still there is replaced by its freshly read contents.
  cur_list_data_ = {};
  if (!current.is_string()) return;
  for (std::size_t i = 0; i < loaded_lists_.size(); ++i) {
    if (list_label(loaded_lists_[i].as_dictionary()).toStdString() != current.as_string()) continue;
    cur_list_data_ = loaded_lists_[i].as_dictionary();
    setCurrentIndex(static_cast<int>(i) + 1);
    return;
  }
}

// An empty dictionary tells listeners that the random style is off. An index past the loaded lists
// keeps the current list and announces it again.
void StyleListButton::_on_StyleListButton_item_selected(int index) {
  if (index <= 0) {
    cur_list_data_ = {};
  } else if (static_cast<std::size_t>(index - 1) < loaded_lists_.size()) {
    cur_list_data_ = loaded_lists_[static_cast<std::size_t>(index - 1)].as_dictionary();
  }
  Q_EMIT list_selected(cur_list_data_);
}

void StyleListButton::_on_StyleListButton_pressed() { update_lists(); }

void StyleListButton::showPopup() {
  _on_StyleListButton_pressed();
  DropDown::showPopup();
}

engine::Variant StyleListButton::get_random_style(std::int64_t seed_value) const {
  if (cur_list_data_.empty()) return {};
  return pick_from_list(cur_list_data_, seed_value, load_styles ? load_styles() : SavedStyles{});
}

}  // namespace app

namespace app {

SavedStyles load_saved_styles(const Global& global) {
  return load_saved_styles(global.data_dir(), global.workshop_item_folders ? global.workshop_item_folders()
                                                                           : std::vector<std::filesystem::path>{});
}

SavedStyles load_saved_styles(const std::filesystem::path& user_dir,
                              const std::vector<std::filesystem::path>& workshop_folders) {
  const std::filesystem::path folder = user_dir / sim::STYLE_FOLDER;
  sim::LoadedStyles loaded = sim::load_all_styles(folder, workshop_folders);
  SavedStyles out;
  // Names of the styles that did load, used below to tell which files in the folder were left out.
  std::set<std::string> names;
  for (std::size_t i = 0; i < loaded.records.size() && i < loaded.paths.size(); ++i) {
    out.styles.push_back(sim::style_to_variant(loaded.records[i]));
    out.paths.push_back(loaded.paths[i].string());
    names.insert(sim::get_style_name(loaded.paths[i]));
  }
  // The files that were left out, each with its reason, so the menu can say why a style is missing.
  std::error_code error;
  // The error_code forms keep a missing or unreadable folder from throwing; the loop just ends and
  // the styles already gathered are returned.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    const std::string file = path.filename().string();
    if (file.empty() || file.front() == '.' || !file.ends_with(sim::STYLE_EXTENSION)) continue;
    if (names.contains(sim::get_style_name(path))) continue;
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    // The file is loaded again only to get its error text; if it loads this time, nothing is
    // reported.
    if (const sim::StyleResult record = sim::load_style_file(path); !record) out.refused.push_back(record.error());
  }
  // Directory iteration has no set order, so sorting keeps the refused rows in the same places
  // from one opening to the next.
  std::sort(out.refused.begin(), out.refused.end());
  return out;
}

}  // namespace app
