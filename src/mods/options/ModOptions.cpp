/*
 * Keeps the option pages of mods and the JSON file of each in step. A page collects options in a
 * tree by their slash paths; `add_menu` then has it derive its default schema and its flat list
 * `nodes_` from that tree and load the stored values. Values from the file and from the window
 * both pass `Option::accept`, and reach `current_values` through `refresh_values` or
 * `option_changed`. Saving merges `current_values` over what the file already holds. The code
 * relies on copies of a `Dictionary` sharing their contents, so setting a key through a returned
 * copy changes the original, and `duplicate(true)` is used where that must not happen.
 */
#include "mods/options/ModOptions.h"

#include <algorithm>
#include <cmath>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"

namespace mods::options {

using engine::Dictionary;
using engine::Variant;

namespace {

// Empty parts are kept: "a//b" gives "a", "", "b", and an empty path gives one empty part. The
// result is therefore never empty, and callers may use `back()` unchecked.
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string last_segment(const std::string& path) { return split(path).back(); }

// Not owned. The destructor of the library it points to resets it.
ModOptions* g_current = nullptr;

}  // namespace

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Checkbutton: return "Checkbutton";
    case Kind::Spinbox: return "Spinbox";
    case Kind::Slider: return "Slider";
    case Kind::String: return "String";
    case Kind::OptionButton: return "OptionButton";
    case Kind::Label: return "Label";
    case Kind::Category: return "Category";
  }
  return "";
}

ModOptions* current() { return g_current; }
void set_current(ModOptions* library) { g_current = library; }

// Turns a slider position from 0 to 1 into a value. With limits 0 and 100 and step 5, a ratio of
// 0.33 gives 33, which snaps to 35. With `exp_edit` and limits 1 and 100, a ratio of 0.5 gives 10
// before snapping.
double NumberParams::from_ratio(double ratio) const {
  const double lo = min_value, hi = max_value;
  // Written as a negation so that a NaN limit also ends here, as does an empty range.
  if (!(hi > lo)) return lo;
  const double r = std::clamp(std::isfinite(ratio) ? ratio : 0.0, 0.0, 1.0);
  double v = lo + r * (hi - lo);
  // A lower limit of 0 or less has no logarithm, so that case is shifted by 1: limits 0 and 99 at
  // ratio 0.5 give 100^0.5 - 1 = 9.
  if (exp_edit) v = lo > 0 ? lo * std::pow(hi / lo, r) : lo + std::pow(hi - lo + 1, r) - 1;
  // Steps count from the lower limit, not from zero: from 1 by 2 the values are 1, 3, 5. Rounding
  // can pass the upper limit (limits 0 and 10, step 4: 10 becomes 12), hence the clamp that
  // follows.
  if (step > 0) v = lo + std::round((v - lo) / step) * step;
  return std::clamp(v, lo, hi);
}

// The inverse of `from_ratio` apart from the snapping to steps: with `exp_edit` and limits 1 and
// 100, the value 10 gives 0.5. A value beyond the limits, which `allow_greater` and `allow_lesser`
// permit, is shown at the nearer end.
double NumberParams::to_ratio(double value) const {
  const double lo = min_value, hi = max_value;
  if (!(hi > lo) || !std::isfinite(value)) return 0;
  const double v = std::clamp(value, lo, hi);
  if (!exp_edit) return (v - lo) / (hi - lo);
  if (lo > 0) return std::log(v / lo) / std::log(hi / lo);
  return std::log(v - lo + 1) / std::log(hi - lo + 1);
}

// Decides what an option may hold, returning the value in the form it is kept in, or nothing when
// the kind refuses it. Numbers beyond their limits are pulled in, not refused, unless
// `allow_greater` or `allow_lesser` lets them through.
std::optional<Variant> Option::accept(const Variant& value) const {
  switch (kind) {
    case Kind::Checkbutton:
      if (!value.is_bool()) return std::nullopt;
      return value;
    case Kind::Spinbox:
    case Kind::Slider: {
      if (!value.is_number()) return std::nullopt;
      double v = value.is_int() ? static_cast<double>(value.as_int()) : value.as_real();
      if (!std::isfinite(v)) return std::nullopt;
      if (!number.allow_greater) v = std::min(v, number.max_value);
      if (!number.allow_lesser) v = std::max(v, number.min_value);
      if (number.rounded) {
        v = std::round(v);
        // Past what a whole number holds, a rounded value has no safe form.
        if (std::abs(v) > 9.0e15) return std::nullopt;
        return Variant(static_cast<std::int64_t>(v));
      }
      // Without `rounded` the result is a real even for a whole input: 3 is kept as 3.0.
      return Variant(v);
    }
    case Kind::String:
      if (!value.is_string()) return std::nullopt;
      return value;
    case Kind::OptionButton: {
      if (!value.is_number()) return std::nullopt;
      const double v = value.is_int() ? static_cast<double>(value.as_int()) : value.as_real();
      // A whole number may arrive as a real, so 2.0 is taken as index 2, while 2.5 is refused.
      if (!std::isfinite(v) || v != std::floor(v)) return std::nullopt;
      // Before its items are in, any whole index may wait for them; after, it must name one.
      if (v < 0 || (!items.empty() && v >= static_cast<double>(items.size()))) return std::nullopt;
      return Variant(static_cast<std::int64_t>(v));
    }
    case Kind::Label:
    case Kind::Category:
      // Neither kind takes a value from outside, so `set_value` leaves them unchanged; `record`
      // gives them their current value directly.
      return std::nullopt;
  }
  return std::nullopt;
}

// A refused value is dropped silently and the old one stays. Only the option and what is shown
// change here: the page's `current_values` follows when `refresh_values` runs.
void Option::set_value(const Variant& value) {
  std::optional<Variant> kept = accept(value);
  if (!kept) return;
  current_value = *kept;
  if (page && page->on_value_shown) page->on_value_shown(*this);
}

Page::Page(ModOptions& library, std::string internal_name, std::string tab)
    : tab_name(std::move(tab)), library_(library), name_(std::move(internal_name)) {}

// The page owns the option through a pointer of its own, so the reference handed to the mod stays
// valid while `options_` grows. An option that `record` later refuses also stays alive here, with
// `placed` left as it was.
Option& Page::build(Kind kind, const std::string& path, const std::string& label, Variant value) {
  auto option = std::make_unique<Option>();
  Option& o = *option;
  options_.push_back(std::move(option));
  o.kind = kind;
  o.page = this;
  o.fullpath = path;
  o.internal_name = last_segment(path);
  o.display_name = label;
  o.default_value = std::move(value);
  o.ignore = kind == Kind::Label;
  return o;
}

// Places the option in the tree and, when the page is already in the window, also in the schema,
// `nodes_` and the loaded values. The caller must have set the default and the number limits
// before, because they are used here.
void Page::record(Option& o) {
  // Placing: the container of the path, walking categories by position.
  const std::vector<std::string> parts = split(o.fullpath);
  std::vector<Option*>* list = &top_;
  Option* parent = nullptr;
  // Stops before the last part, which is the option's own name: "video/shadows/size" walks
  // "video", then "shadows". Each category must therefore have been recorded before anything
  // inside it.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = std::find_if(list->begin(), list->end(),
                           [&](Option* c) { return c->internal_name == parts[i]; });
    if (it == list->end() || (*it)->kind != Kind::Category) {
      engine::log_warning("mods", "mod options: " + o.fullpath + " names no category of the page " + name_);
      return;
    }
    parent = *it;
    list = &parent->children;
  }
  // "self" is kept out because `load_values` skips a value under that key, so such an option would
  // not get its stored value back.
  if (o.internal_name.empty() || o.internal_name == "self" ||
      std::any_of(list->begin(), list->end(), [&](Option* c) { return c->internal_name == o.internal_name; })) {
    engine::log_warning("mods", "mod options: " + o.fullpath + " is no free option name on the page " + name_);
    return;
  }
  list->push_back(&o);
  // Set before the callback, so a listener gets an option that is already in its list and holds
  // its value.
  o.placed = true;
  o.current_value = o.default_value;
  if (on_option_added) on_option_added(o);
  // Before the page enters the window the tree is enough, since `enter_window` builds the schema
  // from it. Labels never get into the schema.
  if (!in_window_ || o.kind == Kind::Label) return;
  // A page in use takes the option at the place the walk of its path gives.
  std::vector<std::string> prefix;
  std::optional<Dictionary> holder = ModOptions::slash_path_dict(default_schema, o.fullpath, &prefix);
  if (!holder) return;
  holder->set(o.internal_name, o.default_value);
  // The stored path can be shorter than the full one. A category added to a page in use is held as
  // `true`, not as a dictionary, so the walk for "new/x" stops at the root, `prefix` stays empty
  // and the option is stored as "x".
  std::string stored;
  for (const std::string& p : prefix) stored += p + "/";
  nodes_.emplace_back(stored + o.internal_name, &o);
  // Needs the new entry in `nodes_`, because `set_option` looks there for the option to fill.
  library_.load_single_setting(*this, o.fullpath);
  refresh_values();
  needs_to_save = false;
}

Option& Page::add_bool(const std::string& path, const std::string& label, bool value) {
  Option& o = build(Kind::Checkbutton, path, label, value);
  record(o);
  return o;
}

namespace {
// A key that is absent, of another type or not finite leaves the field as it was, so the struct's
// own defaults show through.
void apply_params(NumberParams& n, const Dictionary& params) {
  auto number = [&](const char* key, double& field) {
    const Variant* v = params.find(key);
    if (v && v->is_number()) {
      const double d = v->is_int() ? static_cast<double>(v->as_int()) : v->as_real();
      if (std::isfinite(d)) field = d;
    }
  };
  auto flag = [&](const char* key, bool& field) {
    const Variant* v = params.find(key);
    if (v && v->is_bool()) field = v->as_bool();
  };
  number("min_value", n.min_value);
  number("max_value", n.max_value);
  number("step", n.step);
  number("value", n.value);
  flag("exp_edit", n.exp_edit);
  flag("rounded", n.rounded);
  flag("allow_greater", n.allow_greater);
  flag("allow_lesser", n.allow_lesser);
  // Limits in the wrong order collapse to the minimum: 5 and 3 become 5 and 5. The bounds that
  // `accept` and the ratio functions work with then never cross.
  if (n.max_value < n.min_value) n.max_value = n.min_value;
  // `from_ratio` divides by the step, so zero and negative steps become 1.
  if (!(n.step > 0)) n.step = 1;
}
}  // namespace

Option& Page::add_number_spinbox(const std::string& path, const std::string& label, double value,
                                 const Dictionary& params) {
  Option& o = build(Kind::Spinbox, path, label, Variant());
  apply_params(o.number, params);
  // The limits have to be in before this, because the default passes through `accept` too: with a
  // maximum of 10, a default of 50 becomes 10 unless `allow_greater` is set. A default that is
  // refused, such as NaN, becomes 0.
  o.default_value = o.accept(Variant(value)).value_or(Variant(static_cast<std::int64_t>(0)));
  record(o);
  return o;
}

Option& Page::add_number_slider(const std::string& path, const std::string& label, double value,
                                const Dictionary& params) {
  Option& o = build(Kind::Slider, path, label, Variant());
  apply_params(o.number, params);
  // Depends on `apply_params` in the same way as the spinbox.
  o.default_value = o.accept(Variant(value)).value_or(Variant(static_cast<std::int64_t>(0)));
  record(o);
  return o;
}

Option& Page::add_string_single(const std::string& path, const std::string& label, const std::string& value) {
  Option& o = build(Kind::String, path, label, value);
  record(o);
  return o;
}

Option& Page::add_dropdown_menu(const std::string& path, const std::string& label, int index) {
  // Only the lower end can be checked at this point, because the items are added after the
  // dropdown exists.
  Option& o = build(Kind::OptionButton, path, label, static_cast<std::int64_t>(std::max(index, 0)));
  record(o);
  return o;
}

Option& Page::add_label(const std::string& path, const std::string& label, Align align, engine::Color color) {
  Option& o = build(Kind::Label, path, label, label);
  o.align = align;
  o.color = color;
  record(o);
  return o;
}

Option& Page::add_category(const std::string& path, const std::string& label, engine::Color color) {
  // The value `true` marks the category's place in a page that is already in use; `refresh_values`
  // tests for it.
  Option& o = build(Kind::Category, path, label, true);
  o.color = color;
  record(o);
  return o;
}

void Page::add_item(Option& dropdown, const std::string& name) {
  dropdown.items.push_back({"item", name, {}, {}});
  // Shown again because the chosen index may have been set before the item it names was there.
  if (on_value_shown && dropdown.placed) on_value_shown(dropdown);
}

// A separator takes up an index like any item: after an item and a separator, the next item is
// number 2.
void Page::add_separator(Option& dropdown) { dropdown.items.push_back({"sep", {}, {}, {}}); }

void Page::add_icon_item(Option& dropdown, const std::string& texture, const std::string& name) {
  // The item is added even when the icon cannot be read; its image is then null.
  dropdown.items.push_back({"item_ic", name, texture, library_.icon_image(texture)});
}

// The way in for a change made by the user. It finds the option by its full path, whereas
// `set_option` goes by the stored path, and updates both the option and `current_values` before
// marking the page for saving. `on_value_shown` is not called from here.
void Page::option_changed(const std::string& fullpath, const Variant& value) {
  // Only what the option keeps: a value its kind refuses changes nothing.
  for (auto& [stored, o] : nodes_) {
    if (o->fullpath != fullpath) continue;
    std::optional<Variant> kept = o->accept(value);
    if (!kept) return;
    o->current_value = *kept;
    std::optional<Dictionary> holder = ModOptions::slash_path_dict(current_values, fullpath);
    if (holder) holder->set(o->internal_name, *kept);
    needs_to_save = true;
    return;
  }
}

// A path that matches no option is ignored, so entries in the file that the page does not know
// have no effect on it.
void Page::set_option(const std::string& path, const Variant& value) {
  for (auto& [stored, o] : nodes_)
    if (stored == path) o->set_value(value);
}

// Copies the options' values into `current_values`, overwriting what is there. Callers of
// `set_value` depend on this to bring the dictionary up to date.
void Page::refresh_values() {
  for (auto& [stored, o] : nodes_) {
    if (o->kind == Kind::Category && o->current_value.is_bool()) {
      // A category added to a page in use keeps its place as true.
      std::optional<Dictionary> holder = ModOptions::slash_path_dict(current_values, o->fullpath);
      if (holder && !holder->has(o->internal_name)) holder->set(o->internal_name, true);
      continue;
    }
    std::optional<Dictionary> holder = ModOptions::slash_path_dict(current_values, o->fullpath);
    if (holder) holder->set(o->internal_name, o->current_value);
  }
}

// Reads `current_values`, not the options. An unknown path gives an empty Variant. An option in a
// category added during use is found too, since the walk stops at the dictionary that really holds
// it.
Variant Page::get(const std::string& path) const {
  std::optional<Dictionary> holder = ModOptions::slash_path_dict(current_values, path);
  if (!holder) return Variant();
  const Variant* v = holder->find(last_segment(path));
  return v ? *v : Variant();
}

// Builds the schema and `nodes_` from the finished tree, sets every listed option to its default,
// then loads the file on top. `record` takes over this work for options added later.
void Page::enter_window() {
  // The schema, walking the lists in order; labels keep nothing.
  std::function<void(const std::vector<Option*>&, Dictionary, const std::string&)> walk =
      [&](const std::vector<Option*>& list, Dictionary into, const std::string& prefix) {
        for (Option* o : list) {
          if (o->kind == Kind::Label) continue;
          if (o->kind == Kind::Category) {
            Dictionary inner;
            // Put into its parent while still empty; the recursive call fills it through the
            // shared contents.
            into.set(o->internal_name, inner);
            walk(o->children, inner, prefix + o->internal_name + "/");
            continue;
          }
          into.set(o->internal_name, o->default_value);
          nodes_.emplace_back(prefix + o->internal_name, o);
        }
      };
  walk(top_, default_schema, "");
  engine::log_info("mods", name_ + " schema: " + engine::to_json_text(Variant(default_schema)));
  // A deep copy, or a changed setting would also change the defaults in the schema.
  current_values = default_schema.duplicate(true);
  for (auto& [stored, o] : nodes_) o->set_value(o->default_value);
  in_window_ = true;
  library_.load_settings(*this);
  needs_to_save = false;
}

// Flattens nested dictionaries into stored paths: {"video": {"size": 3}} becomes
// `set_option("video/size", 3)`.
void Page::load_values(const Dictionary& data, const std::string& path) {
  for (const auto& [key, value] : data) {
    if (!key.is_string()) continue;
    const std::string& k = key.as_string();
    if (value.is_dictionary()) {
      load_values(value.as_dictionary(), path + k + "/");
      continue;
    }
    if (k == "self") continue;
    set_option(path + k, value);
  }
}

ModOptions::ModOptions(std::filesystem::path folder) : folder_(std::move(folder)) {}
ModOptions::~ModOptions() {
  // Another library may have become the current one since, and that one must stay.
  if (g_current == this) g_current = nullptr;
}

// The page is owned here but not yet in the window: `pages_` keeps every page alive, while
// `menus_` lists those shown, in order. Each page has its own allocation, so the reference
// outlives growth of the vector.
Page& ModOptions::generate_menu(const std::string& internal_name, const std::string& display_name) {
  pages_.push_back(std::make_unique<Page>(*this, internal_name, display_name));
  return *pages_.back();
}

// Every check comes before the first change, so a refused page leaves the library as it was.
// `on_menu_added` runs last and therefore sees a page with its stored values loaded.
engine::Expected<void> ModOptions::add_menu(Page& page) {
  if (page.cleared()) return engine::fail("the page " + page.name() + " is out of the window for good");
  if (page.in_window()) return engine::fail("the page " + page.name() + " is in the window already");
  if (this->page(page.name())) return engine::fail("a page named " + page.name() + " is in the window already");
  if (page.name().empty()) return engine::fail("a page needs a name");
  // Names that differ only in characters a file name cannot hold ("a b", "a_b") map to one file: the
  // first page keeps it, or each would overwrite the other's settings.
  const std::filesystem::path file = get_file_path(page.name());
  for (const Page* other : menus_) {
    if (get_file_path(other->name()) == file)
      return engine::fail("the page " + page.name() + " is refused: its settings file modoptions/" +
                          file.filename().string() + " belongs to the page " + other->name());
  }
  menus_.push_back(&page);
  page.enter_window();
  if (on_menu_added) on_menu_added(page);
  return {};
}

std::shared_ptr<const std::string> ModOptions::icon_image(const std::string& path) {
  // Returns before the cache is touched, so an icon asked for before the resources are set can
  // still be read later.
  if (!resources) return nullptr;
  if (const auto known = icon_images_.find(path); known != icon_images_.end()) return known->second;
  constexpr std::size_t MAX_ICON_BYTES = 1u << 20;
  std::shared_ptr<const std::string> image;
  const engine::ResourceData data = resources->read(path);
  if (data && data->size() <= MAX_ICON_BYTES)
    image = std::make_shared<const std::string>(*data);
  else
    engine::log_warning("mods", "mod options: the icon " + path + " cannot be read: " +
                                    (data ? std::string("larger than 1 MB") : data.error()));
  // A failed read is cached as null as well, so a bad icon is read and warned about once.
  icon_images_[path] = image;
  return image;
}

// Writes the pages marked as changed before the list is emptied. `cleared_` is final, as
// `add_menu` refuses such a page, but the objects live on in `pages_`.
void ModOptions::clear_menu() {
  for (Page* p : menus_) {
    if (p->needs_to_save) (void)save_settings(*p);
    p->cleared_ = true;
    p->handlers = false;
  }
  menus_.clear();
  if (on_menus_cleared) on_menus_cleared();
}

void ModOptions::drop(Page& page) {
  // Kept alive: the mod's state may still hold the page and its options.
  if (page.in_window()) return;
  // A page that never entered the window is barred from it from now on.
  page.cleared_ = true;
  page.handlers = false;
}

Page* ModOptions::page(const std::string& internal_name) const {
  for (Page* p : menus_)
    if (p->name() == internal_name) return p;
  return nullptr;
}

Variant ModOptions::get_setting(const std::string& internal_name, const std::string& setting) const {
  Page* p = page(internal_name);
  return p ? p->get(setting) : Variant();
}

std::filesystem::path ModOptions::get_file_path(const std::string& internal_name) const {
  return folder_ / "modoptions" / (sanitize_string(internal_name) + ".json");
}

// The slash, backslash and dot are among the replaced characters, so the result is one plain file
// name: "My Mod: v1.2" becomes "My_Mod__v1_2".
std::string ModOptions::sanitize_string(std::string text) {
  for (char& c : text)
    if (std::string_view("\\<>/.\":?* ").find(c) != std::string_view::npos) c = '_';
  return text;
}

// Every failure is an error, so `exists` tells the caller whether there was no file at all or one
// that could not be used.
engine::Expected<Dictionary> ModOptions::read_file(const Page& page, bool* exists) const {
  const std::filesystem::path path = get_file_path(page.name());
  std::error_code error;
  *exists = std::filesystem::is_regular_file(path, error);
  if (!*exists) return engine::fail("no file");
  std::optional<std::string> text = engine::read_file(path, 4u << 20);
  if (!text) return engine::fail("the file " + path.string() + " cannot be read");
  engine::JsonResult parsed = engine::parse_json(*text, 4u << 20, 32);
  if (!parsed) return engine::fail(parsed.error());
  if (!parsed->is_dictionary()) return engine::fail("the file holds no JSON object");
  return parsed->as_dictionary();
}

void ModOptions::load_settings(Page& page) {
  bool exists = false;
  engine::Expected<Dictionary> data = read_file(page, &exists);
  // The first time a page is used its file is written from the defaults and read back.
  if (!exists) {
    (void)save_settings(page);
    data = read_file(page, &exists);
  }
  Dictionary stored;
  if (data) {
    stored = *data;
  } else {
    if (exists) {
      engine::log_warning("mods", "mod options: " + get_file_path(page.name()).string() + ": " + data.error() +
                          "; the page takes its defaults");
      std::error_code error;
      // With the unusable file gone, the save that follows starts from the default schema.
      std::filesystem::remove(get_file_path(page.name()), error);
      (void)save_settings(page);
    }
    // Also reached when the new file could not be written or read back; the page then works on its
    // defaults in memory.
    stored = page.default_schema.duplicate(true);
  }
  // Defaults go in first, so a setting that the file lacks, or holds in a form the option refuses,
  // keeps its default.
  page.load_values(page.default_schema.duplicate(true), "");
  page.load_values(stored, "");
  page.refresh_values();
}

void ModOptions::load_single_setting(Page& page, const std::string& setting) {
  bool exists = false;
  engine::Expected<Dictionary> data = read_file(page, &exists);
  // Without a usable file the option simply keeps its default; nothing is written here, unlike in
  // `load_settings`.
  if (!data) return;
  std::optional<Dictionary> holder = slash_path_dict(*data, setting);
  const std::string key = split(setting).back();
  if (holder) {
    // A dictionary under this key belongs to a category and is no value for an option.
    if (const Variant* v = holder->find(key); v && !v->is_dictionary()) {
      // Stored where the schema holds it: beside a category that was added while in use.
      std::vector<std::string> prefix;
      if (slash_path_dict(page.default_schema, setting, &prefix)) {
        std::string stored;
        for (const std::string& p : prefix) stored += p + "/";
        page.set_option(stored + key, *v);
      }
    }
  }
  page.refresh_values();
}

engine::Expected<void> ModOptions::save_settings(Page& page) {
  // Brings in values set through `set_value`, which do not reach `current_values` by themselves.
  page.refresh_values();
  page.needs_to_save = false;
  std::error_code error;
  std::filesystem::create_directories(folder_ / "modoptions", error);
  bool exists = false;
  engine::Expected<Dictionary> data = read_file(page, &exists);
  // Starting from the file's content keeps settings of options that the page does not have at the
  // moment, for instance ones added only later. When the file cannot be read, the defaults are the
  // base.
  Dictionary existing = data ? *data : page.default_schema.duplicate(true);
  Dictionary merged = dict_deep_merge(existing, page.current_values);
  nlohmann::ordered_json json = engine::to_json(Variant(merged));
  engine::FileResult written = engine::write_file_atomic(get_file_path(page.name()), json.dump(1, '\t') + "\n");
  if (!written) {
    engine::log_warning("mods", "mod options: the page " + page.name() + " cannot be saved: " + written.error());
    return written;
  }
  return {};
}

// The second dictionary wins key by key, and two dictionaries under one key are merged instead of
// replaced: {"a": 1, "v": {"x": 1, "y": 2}} with {"v": {"x": 5}} gives {"a": 1, "v": {"x": 5, "y":
// 2}}.
Dictionary ModOptions::dict_deep_merge(Dictionary dict1, Dictionary dict2, bool duplicate) {
  if (duplicate) {
    dict1 = dict1.duplicate(true);
    dict2 = dict2.duplicate(true);
  }
  for (const auto& [key, value] : dict2) {
    if (value.is_dictionary()) {
      Variant* mine = dict1.find(key);
      if (mine && mine->is_dictionary()) {
        // Merged in place: the outer call has made its copies if they were wanted, and another
        // copy here would lose the result, which is not taken from the return value.
        dict_deep_merge(mine->as_dictionary(), value.as_dictionary(), false);
        continue;
      }
    }
    dict1.set(key, value);
  }
  return dict1;
}

// Finds the dictionary that holds, or would hold, the last part of a path. For {"video": {"size":
// 3}}, both "video/size" and "video/new" give the inner dictionary with `prefix` "video", while
// "audio/x" gives nothing. Callers write through the result, which works because it shares its
// contents with `dict`.
std::optional<Dictionary> ModOptions::slash_path_dict(const Dictionary& dict, const std::string& path,
                                                      std::vector<std::string>* prefix) {
  const std::vector<std::string> parts = split(path);
  if (parts.size() == 1) return dict;
  Dictionary at = dict;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Variant* v = at.find(parts[i]);
    if (!v) {
      // Only the last part may be missing; the caller can then add it here.
      if (i + 1 == parts.size()) return at;
      return std::nullopt;
    }
    // A plain value ends the walk early, and the dictionary around it is the answer. This is how
    // options in a category held as `true` come to be stored beside it.
    if (!v->is_dictionary()) return at;
    at = v->as_dictionary();
    if (prefix) prefix->push_back(parts[i]);
  }
  // Reached when every part named a dictionary, so a nested path to a category gives the category
  // itself.
  return at;
}

void ModOptions::ready() {
  // Covers the pages in the window at this moment; `clear_menu` switches the handlers off again.
  for (Page* p : menus_) p->handlers = true;
}

void ModOptions::late_init() {
  for (Page* p : menus_) p->emit("late_init");
}

}  // namespace mods::options
