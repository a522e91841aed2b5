/*
 * Runs the mod list: a row with a switch and an info page for each mod, held as entries that point
 * to the loader's records. The list is filled a few mods per frame, first from those records and
 * then from zips found in the folder, and is rescanned when the menu is opened again. Switches
 * change the entries and the saved list but not which mods are running, so applying means quitting
 * the program. The file manager asks for and applies lists through signals, and a mod's name is
 * the key that ties rows, lists and loader together.
 */
#include "app/screens/mods/ModLoaderMenu.h"

#include <algorithm>
#include <iostream>

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/kit/FolderOpener.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/mods/ModLoaderWindows.h"
#include "app/screens/mods/ModdedRichText.h"
#include "engine/Json.h"
#include "files/FileManager.h"
#include "mods/ModManifest.h"
#include "mods/gdunzip.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The character goes in as unsigned char because tolower is undefined for negative values, which
// bytes above 127 can give as plain char. It works byte by byte, which is enough for comparing
// extensions and file names.
std::string lower_text(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A missing key gives an empty text, and a value that is not a string gives its display form, so a
// page still has something to print for a bare number.
std::string text_of(const engine::Dictionary& manifest, const char* key) {
  const engine::Variant value = manifest.get(key);
  if (value.is_nil()) return {};
  return value.is_string() ? value.as_string() : value.to_display_string();
}

std::string zip_of(const mods::ModRecordPtr& mod) { return mod ? text_of(mod->manifest, "zip_path") : ""; }

// The names a mod requires, blank ones left out.
std::vector<std::string> required_names(const engine::Dictionary& manifest) {
  std::vector<std::string> names;
  const engine::Variant requires_ = manifest.get("requires");
  if (!requires_.is_array()) return names;
  for (const engine::Variant& name : requires_.as_array()) {
    if (!name.is_string()) continue;
    const std::string& text = name.as_string();
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) names.push_back(text);
  }
  return names;
}

bool names_contain(const engine::Dictionary& list, const char* key, const std::string& name) {
  const engine::Variant names = list.get(key);
  if (!names.is_array()) return false;
  for (const engine::Variant& item : names.as_array()) {
    if (item.is_string() && item.as_string() == name) return true;
  }
  return false;
}

// Removes records by zip and, in the same pass, their names from the disabled list. The caller
// must pass a non-empty path: a null record has an empty zip, so only such a path keeps r->name()
// from being reached on null.
void erase_record(std::vector<mods::ModRecordPtr>& records, const std::string& zip_path,
                  std::map<std::string, bool>& disabled) {
  records.erase(std::remove_if(records.begin(), records.end(),
                               [&](const mods::ModRecordPtr& r) {
                                 if (zip_of(r) != zip_path) return false;
                                 disabled.erase(r->name());
                                 return true;
                               }),
                records.end());
}

}  // namespace

ModLoaderMenu::ModLoaderMenu(mods::ModLoader& loader, files::FileManager& files, Config config, QWidget* parent)
    : Window(parent), loader_(loader), files_(files), config_(std::move(config)) {
  setObjectName("ModLoaderMenu");
  auto* root = new QVBoxLayout(this);

  auto* title_bar = new QHBoxLayout();
  auto* title = new QLabel("Mod List", this);
  title->setObjectName("Title");
  title_bar->addWidget(title, 1);
  QPushButton* location = make_button("Mods Folder", "ModsLocation", this);
  open_fm_ = make_button("Files", "OpenFileManager", this);
  open_fm_->setCheckable(true);
  QPushButton* apply = make_button("Apply Changes", "ApplyChanges", this);
  QPushButton* close = make_button("Close", "Close", this);
  for (QPushButton* b : {location, open_fm_, apply, close}) title_bar->addWidget(b);
  root->addLayout(title_bar);

  fm_row_ = new QWidget(this);
  fm_row_->setObjectName("FMRow");
  auto* fm_layout = new QHBoxLayout(fm_row_);
  fm_layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* sorter =
      make_button(QString::fromStdString(files::FileManager::sort_label(cur_sort)), "Sorter", fm_row_);
  QPushButton* invert = make_button("Invert", "SortInvert", fm_row_);
  invert->setCheckable(true);
  QPushButton* all_on = make_button("All On", "AllOnButton", fm_row_);
  QPushButton* all_off = make_button("All Off", "AllOffButton", fm_row_);
  for (QPushButton* b : {sorter, invert, all_on, all_off}) fm_layout->addWidget(b);
  fm_row_->hide();
  root->addWidget(fm_row_);

  auto* body = new QHBoxLayout();
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* list_widget = new QWidget(scroll);
  list_widget->setObjectName("Mods");
  list_ = new QVBoxLayout(list_widget);
  list_->setAlignment(Qt::AlignTop);
  scroll->setWidget(list_widget);
  body->addWidget(scroll, 2);
  info_container_ = new QWidget(this);
  info_container_->setObjectName("ModInfoContainer");
  info_layout_ = new QVBoxLayout(info_container_);
  info_layout_->setContentsMargins(0, 0, 0, 0);
  body->addWidget(info_container_, 3);
  root->addLayout(body, 1);

  auto* bottom = new QHBoxLayout();
  QPushButton* credits_button = make_button("Credits", "ModCredits", this);
  QPushButton* workshop = make_button("Workshop", "WorkshopButton", this);
  QPushButton* uploader = make_button("Upload", "WorkshopUploader", this);
  QPushButton* data_folder = make_button("Player Data Folder", "PlayerDataFolder", this);
  QPushButton* browse = make_button("Browse Trovix", "ModioButton", this);
  for (QPushButton* b : {credits_button, workshop, uploader, data_folder, browse}) bottom->addWidget(b);
  bottom->addStretch(1);
  root->addLayout(bottom);
  if (UIManager* ui = UIManager::instance())
    ui->register_menu(this, {close, apply, open_fm_, location, fm_row_, sorter, invert, all_on, all_off,
                             credits_button, workshop, uploader, data_folder, browse});
  if (config_.global) connect(config_.global, &Global::mobile_ui_changed, this, [this] { adjust_ui(); });
  adjust_ui();

  file_manager = new FileManagerInterface(files_, config_.mobile, this);
  file_manager->setObjectName("FileManagerInterface");
  // It lies over the info page: its own background keeps the two texts apart.
  file_manager->setAttribute(Qt::WA_StyledBackground);
  file_manager->setStyleSheet("#FileManagerInterface { background-color: #1f2430; }");
  if (!config_.user_dir.empty()) file_manager->user_dir = config_.user_dir;
  file_manager->game_dir = config_.mods_dir;
  // The slot fills a dictionary that belongs to the sender, so it has to run as a direct call
  // during the emit; a queued call could write after the reference is gone.
  connect(file_manager, &FileManagerInterface::get_data_requested, this,
          [this](bool, engine::Dictionary& result) { result.set("data", get_current_list()); });
  connect(file_manager, &FileManagerInterface::apply_data_requested, this,
          [this](const engine::Dictionary& data) { apply_new_list(data); });
  connect(file_manager, &FileManagerInterface::get_listed_requested, this,
          [this](const engine::Dictionary& data, engine::Dictionary& result) { result.set("paths", get_listed(data)); });
  connect(file_manager, &FileManagerInterface::folder_updated, this, &ModLoaderMenu::on_mod_folder_updated);
  file_manager->setup(std::string(mods::MODS_FOLDER), {".zip", std::string(files::PACK_EXT)},
                      config_.use_game_folder && !config_.mobile, true);
  connect(file_manager, &FileManagerInterface::visibility_changed, this, [this](bool shown) {
    // Without the blocker, setChecked would emit toggled, and its slot would call the file
    // manager's open or close again from inside its own visibility change.
    const QSignalBlocker block(open_fm_);
    open_fm_->setChecked(shown);
    fm_row_->setVisible(shown);
    reapply_touch();
    // Over the info side, so the list and its switches stay in reach.
    if (shown) {
      // fm_row_ has just been shown, so its place may not be laid out yet; activate does this now,
      // before the bottom edge is read.
      layout()->activate();
      const int top = fm_row_->geometry().bottom() + 4;
      // The panel takes the right half and leaves an eighth of the height free below. With a width
      // of 641 it starts at 320 and is 321 wide, so no column is lost to rounding.
      file_manager->setGeometry(width() / 2, top, width() - width() / 2, height() - top - height() / 8);
      file_manager->raise();
    }
  });
  file_manager->hide();

  connect(close, &QPushButton::clicked, this, [this] {
    _close_clicked();
    file_manager->_on_close_pressed();
  });
  connect(apply, &QPushButton::clicked, this, [this] {
    if (config_.quit)
      config_.quit();
    else
      QCoreApplication::quit();
  });
  connect(open_fm_, &QPushButton::toggled, this, [this](bool on) {
    if (on)
      file_manager->_on_open_pressed();
    else
      file_manager->_on_close_pressed();
  });
  connect(location, &QPushButton::clicked, this, &ModLoaderMenu::open_mods_folder);
  connect(data_folder, &QPushButton::clicked, this, &ModLoaderMenu::open_mods_folder);
  connect(browse, &QPushButton::clicked, this, &ModLoaderMenu::_modio_clicked);
  connect(credits_button, &QPushButton::clicked, this, [this] {
    if (!credits) return;
    credits->show();
    credits->raise();
  });
  connect(workshop, &QPushButton::clicked, this, [this] {
    if (config_.open_workshop_page) config_.open_workshop_page();
  });
  connect(uploader, &QPushButton::clicked, this, [this] {
    hide();
    Q_EMIT uploader_clicked();
  });
  connect(sorter, &QPushButton::clicked, this, [this, sorter] {
    cur_sort = static_cast<int>(files::FileManager::next_sort_mode(cur_sort));
    sorter->setText(QString::fromStdString(files::FileManager::sort_label(cur_sort)));
    _sort_mod_buttons();
  });
  connect(invert, &QPushButton::toggled, this, [this](bool on) {
    cur_sort_inverted = on;
    _sort_mod_buttons();
  });
  // _set_toggle_state blocks the switches' signals, so the list is saved once at the end and not
  // once per mod. The lambda is copied into both slots because it is a local of the constructor.
  const auto set_all = [this](bool on) {
    for (Entry& e : mods_) _set_toggle_state(e, on);
    _sort_mod_buttons();
    persist();
  };
  connect(all_on, &QPushButton::clicked, this, [set_all] { set_all(true); });
  connect(all_off, &QPushButton::clicked, this, [set_all] { set_all(false); });

  placeholder_ = new QLabel(LOADING_TEXT, list_widget);
  placeholder_->setAlignment(Qt::AlignCenter);
  list_->addWidget(placeholder_);
  // The zero timer puts the reading off until the event loop runs, so the constructor returns with
  // the placeholder in place. With the menu as context, the call is dropped if the menu is
  // destroyed first.
  QTimer::singleShot(0, this, [this] { _prebuild_list(); });
}

ModLoaderMenu::~ModLoaderMenu() = default;

QPushButton* ModLoaderMenu::make_button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Searches all descendants by object name and gives null when none matches. adjust_ui dereferences
// the result, so the names it asks for must stay the ones given in the constructor.
QPushButton* ModLoaderMenu::button(const char* name) const { return findChild<QPushButton*>(name); }

bool ModLoaderMenu::mobile_device() const {
  return config_.global ? config_.global->is_mobile_device : config_.mobile;
}

void ModLoaderMenu::adjust_ui() {
  const bool mobile = mobile_device();
  // The Workshop buttons need the store; phones never get them.
  const bool workshop = !mobile && config_.open_workshop_page != nullptr;
  button("WorkshopUploader")->setVisible(workshop);
  button("WorkshopButton")->setVisible(workshop);
  button("ModsLocation")->setVisible(!mobile);
  button("PlayerDataFolder")->setVisible(mobile);
  reapply_touch();
}

void ModLoaderMenu::reapply_touch() {
  UIManager* ui = UIManager::instance();
  if (ui && ui->is_mobile()) ui->reapply_menu(this);
}

// On a desktop the mods folder is opened; on a phone the absolute player data path is copied to
// the clipboard and shown in a dialog. If the path cannot be made absolute, it is used as
// configured.
void ModLoaderMenu::open_mods_folder() {
  if (!mobile_device()) {
    show_folder(file_manager->dir_path);
    return;
  }
  std::error_code ec;
  fs::path folder = fs::absolute(file_manager->user_dir, ec);
  if (ec) folder = file_manager->user_dir;
  const QString path = QString::fromStdString(folder.lexically_normal().string());
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(path);
  QWidget* area = parentWidget() ? parentWidget() : this;
  // One message at a time: a second press replaces the first (hidden, it frees itself).
  if (auto* shown = area->findChild<ModMessageDialog*>(DATA_FOLDER_DIALOG, Qt::FindDirectChildrenOnly))
    shown->hide();
  auto* dialog = new ModMessageDialog(DATA_FOLDER_TITLE,
                                      "Copied to clipboard:\n" + path + "\n\n" + DATA_FOLDER_TEXT, area);
  dialog->setObjectName(DATA_FOLDER_DIALOG);
  dialog->popup_centered();
}

// The pointer holds only until mods_ gains or loses an entry, so it is for use at once and not for
// keeping.
ModLoaderMenu::Entry* ModLoaderMenu::find(const std::string& name) {
  for (Entry& e : mods_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const ModLoaderMenu::Entry* ModLoaderMenu::entry(const std::string& name) const {
  return const_cast<ModLoaderMenu*>(this)->find(name);
}

// Compares record pointers, not names: a record built by refresh_mod is a new object and counts as
// not running even if a mod of the same name was started.
bool ModLoaderMenu::running(const mods::ModRecordPtr& mod) const {
  return std::find(loader_.active_mods.begin(), loader_.active_mods.end(), mod) != loader_.active_mods.end();
}

// ---- Building ----

void ModLoaderMenu::_prebuild_list() {
  // Both the constructor's timer and an early opening of the menu come here; the flags let only
  // the first one start a build.
  if (building_ || built_) return;
  building_ = true;
  build_step(0, 0, 0);
}

// Works through two queues, the loader's records and then the folder's zips, and carries its place
// in both to the next call. The limit is tested before an item is taken, so the item that did not
// fit is the first of the next frame.
void ModLoaderMenu::build_step(std::size_t next_record, std::size_t next_path, int handled) {
  std::set<std::string> known;
  for (const auto& [name, path] : loader_.zips_by_name) known.insert(path);
  // Six mods a frame, so a long list never stalls one.
  while (next_record < loader_.all_mods.size()) {
    if (handled == MODS_PER_FRAME) {
      QTimer::singleShot(0, this, [this, next_record, next_path] { build_step(next_record, next_path, 0); });
      return;
    }
    const mods::ModRecordPtr record = loader_.all_mods[next_record++];
    const std::string name = record ? record->name() : "";
    const auto zip = loader_.zips_by_name.find(name);
    // Leaves out records without a name, already listed or without a known zip. The second case
    // includes records that refresh_mod added to all_mods in an earlier step.
    if (name.empty() || find(name) || zip == loader_.zips_by_name.end()) continue;
    // zip_of reads this key, so removal, the path given to the sort and the file manager's current
    // item depend on it being set.
    record->manifest.set("zip_path", zip->second);
    add_mod(record);
    // add_mod starts each row switched on, so the true state is set after it. find cannot be null
    // here, as the name was not empty and not yet listed.
    _set_toggle_state(*find(name), running(record));
    ++handled;
  }
  const std::vector<fs::path> paths = _scan_mod_paths();
  while (next_path < paths.size()) {
    if (handled == MODS_PER_FRAME) {
      QTimer::singleShot(0, this, [this, next_record, next_path] { build_step(next_record, next_path, 0); });
      return;
    }
    const std::string path = paths[next_path++].string();
    if (known.count(path)) continue;
    refresh_mod(path);
    // A zip counts towards the frame's limit even when refresh_mod adds nothing from it, since
    // opening and hashing it may already have taken the time.
    ++handled;
  }
  remove_missing();
  if (placeholder_) {
    placeholder_->deleteLater();
    placeholder_->hide();
    placeholder_ = nullptr;
  }
  _sort_mod_buttons();
  building_ = false;
  built_ = true;
}

// After the first build an opening only looks for differences in the folder; before that it starts
// the build, or does nothing more if one is under way.
void ModLoaderMenu::_mainmenu_button_pressed() {
  show();
  raise();
  if (built_)
    _scan_new_and_missing();
  else
    _prebuild_list();
}

void ModLoaderMenu::_scan_new_and_missing() {
  std::set<std::string> known;
  for (const auto& [name, path] : loader_.zips_by_name) known.insert(path);
  for (const fs::path& path : _scan_mod_paths()) {
    if (!known.count(path.string())) refresh_mod(path.string());
  }
  remove_missing();
  _sort_mod_buttons();
}

// The browser is made on the first press and kept, so its signals are connected once. Open upload
// forms are closed first, and the main menu is hidden until the closed signal brings it back.
void ModLoaderMenu::_modio_clicked() {
  for (const auto& form : std::as_const(modio_uploaders))
    if (form) form->close_menu();
  if (!modio_browser) {
    QWidget* layer = parentWidget() ? parentWidget() : this;
    modio_browser = new ModIOBrowser(config_.browser, layer);
    modio_browser->menu = this;
    modio_browser->setGeometry(0, 0, layer->width(), layer->height());
    // The forms send through the sign-in service itself: without one there are no forms to open.
    if (config_.browser.modio && config_.browser.sign_in) {
      modio_browser->set_uploads_available(true);
      connect(modio_browser, &ModIOBrowser::upload_mod_requested, this, [this] { open_uploader("mod"); });
      connect(modio_browser, &ModIOBrowser::upload_guide_requested, this, [this] { open_uploader("guide"); });
      connect(modio_browser, &ModIOBrowser::upload_collection_requested, this,
              [this] { open_uploader("collection"); });
    }
    connect(modio_browser, &ModIOBrowser::closed, this, [this] {
      if (config_.show_main_menu) config_.show_main_menu();
    });
    // The browser's Workshop upload goes to the uploader, as the menu's own button does.
    connect(modio_browser, &ModIOBrowser::upload_workshop_requested, this, [this] {
      if (modio_browser) modio_browser->hide();
      hide();
      Q_EMIT uploader_clicked();
    });
  }
  if (config_.hide_main_menu) config_.hide_main_menu();
  modio_browser->open();
}

// Keeps one form per kind and closes them all before opening the one asked for. The QPointer turns
// null when its form is destroyed, and the next call then builds and connects a new one.
void ModLoaderMenu::open_uploader(const QString& kind) {
  for (const auto& form : std::as_const(modio_uploaders))
    if (form) form->close_menu();
  QPointer<ModIOUploaderUI>& form = modio_uploaders[kind];
  if (!form) {
    QWidget* layer = parentWidget() ? parentWidget() : this;
    form = new ModIOUploaderUI(kind,
                               {config_.browser.modio, config_.browser.sign_in, file_manager->user_dir,
                                config_.global, {}},
                               layer);
    connect(form, &ModIOUploaderUI::upload_complete, this, [this] {
      file_manager->_refresh_lists_menu();
      if (modio_browser) modio_browser->reload_current();
    });
  }
  form->open();
}

void ModLoaderMenu::_close_clicked() {
  hide();
  if (current_mod) current_mod->hide();
}

// Lists the regular .zip files of the folder itself, not of subfolders, leaving out names that
// start with a dot. The ending is compared in lower case, so A.ZIP counts.
std::vector<fs::path> ModLoaderMenu::_scan_mod_paths() const {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (fs::directory_iterator it(file_manager->dir_path, ec), end; !ec && it != end; it.increment(ec)) {
    // The file type has its own error code: an entry that cannot be examined is skipped, while an
    // error in ec ends the walk.
    std::error_code kind_ec;
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.' || !it->is_regular_file(kind_ec)) continue;
    if (lower_text(it->path().extension().string()) == ".zip") paths.push_back(it->path());
  }
  // directory_iterator gives no fixed order, and build_step scans again in each step and goes on
  // by index, so the order must be the same each time.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// ---- Reading and removing zips ----

void ModLoaderMenu::refresh_mod(const std::string& path) {
  // Reads one zip and registers mods in it that the menu does not list yet, as inactive records. A
  // zip that cannot be opened or hashed ends the call with nothing changed, while an entry with
  // missing or invalid metadata only moves the loop to the next one.
  if (lower_text(fs::path(path).extension().string()) != ".zip") return;
  mods::gdunzip zip;
  if (!zip.load(path)) return;
  const engine::Expected<std::string> hash = loader_._hash_file(path);
  if (!hash) return;
  for (const mods::ZipEntry& item : zip.files()) {
    const std::string entry_path = item.file_name;
    const std::string base = lower_text(fs::path(entry_path).filename().string());
    // base is in lower case, so the prefix and ending only match if they are written that way. The
    // size test comes before the subtraction, which would wrap round for a name shorter than the
    // ending.
    if (base.rfind(mods::ENTRY_SCRIPT_PREFIX, 0) != 0 ||
        base.size() < mods::ENTRY_SCRIPT_ENDING.size() ||
        base.compare(base.size() - mods::ENTRY_SCRIPT_ENDING.size(), std::string::npos, mods::ENTRY_SCRIPT_ENDING) != 0)
      continue;
    // The first part of the path is taken as the mod's folder: MyMod/scripts/a gives MyMod. An
    // entry without a slash gives its whole name, since substr then gets npos as its length.
    const std::string folder = entry_path.substr(0, entry_path.find('/'));
    const std::string manifest_path = folder + "/" + std::string(mods::METADATA_ENTRY);
    if (!zip.find(manifest_path)) {
      std::cout << "No metadata in mod: " << folder << std::endl;
      continue;
    }
    const engine::Expected<std::string> bytes = zip.uncompress(manifest_path);
    if (!bytes || bytes->empty()) continue;
    const engine::JsonResult parsed = engine::parse_json(*bytes, 1u << 20, 16);
    if (!parsed || !parsed->is_dictionary()) continue;
    engine::Dictionary manifest = parsed->as_dictionary().duplicate(true);
    if (const std::optional<std::string> problem = mods::_verifyMetadata(manifest)) {
      std::cout << "Metadata error: " << *problem << std::endl;
      continue;
    }
    const std::string name = text_of(manifest, "name");
    const bool merged = std::any_of(std::begin(mods::knownMergedModNames), std::end(mods::knownMergedModNames),
                                    [&](const mods::MergedMod& m) { return m.name == name; });
    if (merged) {
      std::cout << "Skipping merged mod: " << name << " (integrated into base game)" << std::endl;
      continue;
    }
    // A mod listed already is left alone, which also covers a second entry script in the same
    // folder.
    if (find(name)) continue;
    auto record = std::make_shared<mods::ModRecord>();
    record->hash = *hash;
    record->has_script = false;
    record->mod_folder = folder;
    record->package = path;
    manifest.set("zip_path", path);
    record->manifest = manifest;
    // Read before the next line writes the name; taken afterwards it would be true each time and
    // the loop would not stop early.
    const bool was_known = loader_.zips_by_name.count(name) > 0;
    loader_.zips_by_name[name] = path;
    loader_.disabled_mod_names[name] = true;
    loader_.all_mods.push_back(record);
    // The new mod goes to inactive_mods and not to active_mods, so running is false for it and its
    // switch, on by default, shows as a pending change.
    loader_.inactive_mods.push_back(record);
    add_mod(record);
    file_manager->_refresh_lists_menu();
    _sort_mod_buttons();
    // One reading adds at most one mod the loader did not know.
    if (!was_known) break;
  }
}

void ModLoaderMenu::remove_missing() {
  // The zips are collected first because remove_mod_by_zip erases from mods_, which would break a
  // loop over it. The paths are copies, so they outlive the entries they come from.
  std::vector<std::string> gone;
  for (const Entry& e : mods_) {
    const std::string zip = zip_of(e.mod);
    std::error_code ec;
    if (!zip.empty() && !fs::exists(zip, ec)) gone.push_back(zip);
  }
  for (const std::string& zip : gone) remove_mod_by_zip(zip);
}

void ModLoaderMenu::remove_mod_by_zip(const std::string& zip_path) {
  if (zip_path.empty()) return;
  // One call removes one entry, but all matching records from the loader's full and inactive
  // lists. When a zip holds two listed mods, remove_missing names it twice and the second call
  // takes the second entry.
  const auto it = std::find_if(mods_.begin(), mods_.end(), [&](const Entry& e) { return zip_of(e.mod) == zip_path; });
  if (it == mods_.end()) return;
  erase_record(loader_.all_mods, zip_path, loader_.disabled_mod_names);
  // A started mod stays in active_mods while it runs: its package is still mounted and its scripts
  // still hook the match, so the fingerprint, match_mods and replays keep counting it until the next start.
  erase_record(loader_.inactive_mods, zip_path, loader_.disabled_mod_names);
  for (auto z = loader_.zips_by_name.begin(); z != loader_.zips_by_name.end();) {
    z = z->second == zip_path ? loader_.zips_by_name.erase(z) : std::next(z);
  }
  // Cleared before the page is freed, as show_page and _close_clicked call hide on it.
  if (current_mod == it->page) current_mod = nullptr;
  it->page->deleteLater();
  it->page->hide();
  it->parent->deleteLater();
  it->parent->hide();
  mods_.erase(it);
  file_manager->_refresh_lists_menu();
}

// ---- Rows and pages ----

void ModLoaderMenu::add_mod(const mods::ModRecordPtr& mod) {
  // Null records, empty names and names already listed are ignored, so a name stays unique in
  // mods_ and can serve as the key in find.
  if (!mod) return;
  const std::string name = mod->name();
  if (name.empty() || find(name)) return;
  const QString friendly = QString::fromStdString(mod->friendly_name());
  auto* row = new QWidget(list_->parentWidget());
  row->setObjectName(friendly);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* name_button = make_button(friendly, "ModButton", row);
  name_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* toggle = new QCheckBox(row);
  toggle->setObjectName("ModToggle");
  toggle->setCursor(Qt::PointingHandCursor);
  layout->addWidget(name_button, 1);
  layout->addWidget(toggle, 0);
  list_->addWidget(row);
  if (UIManager* ui = UIManager::instance()) ui->register_menu(this, {row, name_button, toggle});

  Entry entry;
  entry.name = name;
  entry.mod = mod;
  entry.toggle = toggle;
  entry.button = name_button;
  entry.parent = row;
  entry.page = make_page(mod->manifest);
  entry.page->setObjectName(friendly);
  mods_.push_back(entry);

  // The slots capture the name, not the entry's address, because adding or removing mods can move
  // the entries. A click for a name that is gone does nothing.
  connect(name_button, &QPushButton::clicked, this, [this, name] {
    if (Entry* e = find(name)) show_page(*e);
  });
  connect(toggle, &QCheckBox::toggled, this, [this, name](bool on) {
    Entry* e = find(name);
    if (!e) return;
    _set_toggle_state(*e, on);
    persist();
  });
  _set_toggle_state(mods_.back(), true);
}

// Builds the page hidden, from the manifest as it is now; later changes to the manifest do not
// reach it. The labels are children of the tab, so deleting the page frees them.
QTabWidget* ModLoaderMenu::make_page(const engine::Dictionary& manifest) {
  auto* page = new QTabWidget(info_container_);
  auto* tab = new QWidget(page);
  auto* layout = new QVBoxLayout(tab);
  auto* description = new ModdedRichText(tab);
  description->setObjectName("Description");
  description->set_text("Description: " + QString::fromStdString(text_of(manifest, "description")));
  layout->addWidget(description);
  auto add_label = [&](const QString& text, const char* object_name) {
    auto* label = new QLabel(text, tab);
    label->setObjectName(object_name);
    label->setWordWrap(true);
    // Manifest text is shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
  };
  add_label("Author: " + QString::fromStdString(text_of(manifest, "author")), "Author");
  add_label("Version: " + QString::fromStdString(text_of(manifest, "version")), "Version");
  const std::vector<std::string> required = required_names(manifest);
  if (!required.empty()) {
    std::string text = "Requires: [";
    for (std::size_t i = 0; i < required.size(); ++i) text += (i ? ", " : "") + required[i];
    add_label(QString::fromStdString(text + "]"), "Requires");
  }
  layout->addStretch(1);
  page->addTab(tab, "Mod Info");
  page->tabBar()->setExpanding(false);
  page->hide();
  info_layout_->addWidget(page);
  return page;
}

void ModLoaderMenu::show_page(Entry& entry) {
  // Set before the early return, so a click on the row of the page already open still tells the
  // file manager which zip is meant.
  file_manager->cur_item_path = zip_of(entry.mod);
  // _close_clicked hides the page but keeps current_mod, so the pointer alone does not prove that
  // the page is on screen.
  if (current_mod == entry.page && entry.page->isVisible()) return;
  if (current_mod) current_mod->hide();
  current_mod = entry.page;
  current_mod->show();
}

// Sets flag, switch and colour together without sending toggled, so callers that want the list
// saved must call persist themselves. The colour marks a difference from the running state, not on
// or off: a running mod switched off and an idle mod switched on both count as changed.
void ModLoaderMenu::_set_toggle_state(Entry& entry, bool on) {
  entry.active = on;
  {
    const QSignalBlocker block(entry.toggle);
    entry.toggle->setChecked(on);
  }
  const bool changed = on != running(entry.mod);
  entry.button->setStyleSheet(QString("color: %1;").arg(changed ? CHANGED_COLOR : SAME_COLOR));
  entry.button->setProperty("pending_change", changed);
}

void ModLoaderMenu::persist() { file_manager->persist_selected_list(); }

// ---- Lists ----

engine::Dictionary ModLoaderMenu::get_current_list() const {
  engine::Array active;
  engine::Array inactive;
  for (const Entry& e : mods_) (e.active ? active : inactive).push_back(engine::Variant(e.name));
  return engine::Dictionary{{"active", active}, {"inactive", inactive}};
}

void ModLoaderMenu::apply_new_list(const engine::Dictionary& data) {
  // Only the "inactive" names count: a mod that the list does not mention, such as one added after
  // it was saved, is switched on.
  for (Entry& e : mods_) _set_toggle_state(e, !names_contain(data, "inactive", e.name));
  _sort_mod_buttons();
}

engine::Array ModLoaderMenu::get_listed(const engine::Dictionary& list_data) const {
  engine::Array paths;
  const engine::Variant active = list_data.get("active");
  if (!active.is_array()) return paths;
  for (const engine::Variant& name : active.as_array()) {
    if (!name.is_string()) continue;
    if (const Entry* e = entry(name.as_string())) paths.push_back(engine::Variant(zip_of(e->mod)));
  }
  return paths;
}

// mods_ itself is not reordered. Each item carries its index through sort_items, and the rows are
// moved in the layout instead: sorted indexes 2, 0, 1 put the rows of mods_[2], mods_[0] and
// mods_[1] at positions 0, 1 and 2.
void ModLoaderMenu::_sort_mod_buttons() {
  engine::Array items;
  for (std::size_t i = 0; i < mods_.size(); ++i) {
    items.push_back(engine::Variant(engine::Dictionary{{"name", mods_[i].button->text().toStdString()},
                                                       {"active", mods_[i].active},
                                                       {"path", zip_of(mods_[i].mod)},
                                                       {"index", static_cast<std::int64_t>(i)}}));
  }
  const engine::Array sorted = files_.sort_items(items, cur_sort, cur_sort_inverted);
  int position = 0;
  for (const engine::Variant& item : sorted) {
    const std::int64_t index = item.as_dictionary().get("index").as_int();
    list_->removeWidget(mods_[static_cast<std::size_t>(index)].parent);
    list_->insertWidget(position++, mods_[static_cast<std::size_t>(index)].parent);
  }
}

}  // namespace app
