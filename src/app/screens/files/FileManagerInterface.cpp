/*
 * Runs the window with which a player manages one category of files: saved lists, imports, exports
 * as packs and deletions. setup binds the window to a category and its folders and must run before
 * the buttons have anything to act on. The window knows nothing of what a list contains: it emits
 * signals whose result dictionary the owner fills in before the emit returns, and hands the file
 * work to the manager. The manager's messages come back into the status line, and its copies
 * return as folder_updated. Paths from lists and the picked file pass inside_folder before they
 * are exported or deleted.
 */
#include "app/screens/files/FileManagerInterface.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextLayout>
#include <QVBoxLayout>

#include "engine/Log.h"
#include "files/FileManager.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr int DIALOG_MIN_WIDTH = 500;
constexpr int DIALOG_MIN_HEIGHT = 300;
// The printer's fixed height and its paint agree on this number: at a line spacing of 14 the
// height is 14 * 2 + 2 = 30, and 30 / 14 gives 2 lines back.
constexpr int PRINTER_LINES = 2;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The status line: paths have no spaces to wrap at, so it wraps anywhere, and a text longer than its
// lines ends in an ellipsis (the whole text is its tool tip) rather than being cut off.
class Printer : public QLabel {
 public:
  explicit Printer(QWidget* parent) : QLabel(parent) {
    setObjectName("Printer");
    setTextFormat(Qt::PlainText);
    // The ignored width keeps a long path from widening the window, and the fixed height keeps the
    // rows above from moving when the text changes.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().lineSpacing() * PRINTER_LINES + 2);
  }

 protected:
  // Lays the text out line by line and paints each line itself, since the label's own drawing
  // cannot elide wrapped text.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const QRect area = contentsRect();
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // At least one line is laid out, even if the area is lower than a line.
    const int lines = std::max(1, area.height() / metrics.lineSpacing());
    int y = area.top();
    for (int i = 0; i < lines; ++i) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(area.width());
      const QString rest = text().mid(line.textStart());
      // On the last line, text that reaches past it is drawn again from the line's start, elided
      // to the width. simplified() turns line breaks into spaces so the remainder stays on one
      // line.
      if (i == lines - 1 && line.textStart() + line.textLength() < text().size()) {
        painter.drawText(QPoint(area.left(), y + metrics.ascent()),
                         metrics.elidedText(rest.simplified(), Qt::ElideRight, area.width()));
        break;
      }
      // drawText with a point takes the baseline, hence the ascent added to the top of the line.
      painter.drawText(QPoint(area.left(), y + metrics.ascent()),
                       text().mid(line.textStart(), line.textLength()));
      y += metrics.lineSpacing();
    }
    layout.endLayout();
  }
};

QPushButton* make_button(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // A click leaves the keyboard focus where it was, for instance in the list name being typed.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Resolves links and ".." in a path whose last parts need not exist. A path that cannot be
// resolved comes back empty, which inside_folder treats as outside.
fs::path canonical_or_empty(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::path{} : c;
}

// Said after the outcome of a list's files, so the refusal stays in view beside it.
std::string refused_note(std::size_t count) {
  return " (" + std::to_string(count) + " listed file(s) outside the folder refused)";
}

// Windows bound to each category: a main scene's reload makes the next window before the last one
// goes, and the category must stay registered while any window of it lives.
std::map<std::pair<const files::FileManager*, std::string>, int>& bound_windows() {
  // One map for all windows of the process, keyed by manager and category, so two windows on the
  // same category share a count while different managers do not.
  static std::map<std::pair<const files::FileManager*, std::string>, int> bound;
  return bound;
}

// A list without a string "list_name" counts as "default", in the menu's order as well as in
// lookups.
std::string list_name_of(const engine::Dictionary& list) {
  const engine::Variant name = list.get("list_name");
  return name.is_string() ? name.as_string() : std::string("default");
}

}  // namespace

// Builds and wires the controls but binds no category; that is setup's work. The manager is still
// called in the destructor, so it has to outlive the window.
FileManagerInterface::FileManagerInterface(files::FileManager& manager, bool mobile, QWidget* parent)
    : QWidget(parent), user_dir(manager.user_dir()), manager_(manager), mobile_(mobile) {
  setObjectName("FileManagerInterface");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  window_ = new QFrame(this);
  window_->setObjectName("Window");
  outer->addWidget(window_);

  auto* column = new QVBoxLayout(window_);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(3);

  // The window gets half of a 640-pixel menu: the list row is split in two and the file buttons sit
  // three to a row with captions short enough for a third of it; the tool tips say the rest.
  auto* lists = new QHBoxLayout;
  lists->setSpacing(3);
  option_button_ = new QComboBox(window_);
  option_button_->setObjectName("OptionButton");
  option_button_->setFocusPolicy(Qt::NoFocus);
  option_button_->setPlaceholderText("no list");
  // The width follows the minimum of 8 characters set below, not the longest list name, so a long
  // name cannot push the edit and the close button out of the row.
  option_button_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  option_button_->setMinimumContentsLength(8);
  list_edit_ = new QLineEdit(window_);
  list_edit_->setObjectName("ListEdit");
  list_edit_->setPlaceholderText("list name");
  lists->addWidget(option_button_, 1);
  lists->addWidget(list_edit_, 1);
  lists->addWidget(make_button("Close", "close", window_));
  column->addLayout(lists);

  constexpr int COLUMNS = 3;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(3);
  struct Caption {
    const char* name;
    const char* text;
    const char* tip;
  };
  const Caption list_buttons[] = {{"SaveList", "save list", "Save the rows' state under the typed name"},
                                  {"DeleteList", "delete list", "Delete the chosen list"},
                                  {"ImportFiles", "import...", "Import a file or a pack"}};
  const Caption exports[] = {{"ExportFile", "export one", "Export the picked file as a pack"},
                             {"ExportFileCustom", "export...", "Choose a file to export as a pack"},
                             {"ExportListed", "export on", "Export the files the chosen list has on as one pack"},
                             {"ExportFolder", "export all", "Export every file of the folder as one pack"},
                             {"ExportList", "copy list", "Copy the chosen list's file to the exports"}};
  const Caption deletes[] = {{"DeleteFile", "delete one", "Delete the picked file"},
                             {"DeleteListed", "delete on", "Delete the files the chosen list has on"},
                             {"DeleteFolder", "delete all", "Delete every file of the folder"}};
  int row = 0;
  // Each group starts a row of its own.
  const auto add_group = [&](const auto& group) {
    int at = 0;
    for (const Caption& caption : group) {
      QPushButton* b = make_button(caption.name, caption.text, window_);
      b->setToolTip(caption.tip);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      // The counter runs through a group left to right: the fifth export button has at = 4 and
      // lands in the group's second row (4 / 3 = 1), second column (4 % 3 = 1).
      grid->addWidget(b, row + at / COLUMNS, at % COLUMNS);
      ++at;
    }
    // Rounds up to whole rows: five buttons take (5 + 2) / 3 = 2. The groups of 3, 5 and 3
    // therefore start at rows 0, 1 and 3.
    row += (at + COLUMNS - 1) / COLUMNS;
  };
  add_group(list_buttons);
  add_group(exports);
  add_group(deletes);
  for (int c = 0; c < COLUMNS; ++c) grid->setColumnStretch(c, 1);
  column->addLayout(grid);

  printer_ = new Printer(window_);
  column->addWidget(printer_);

  // Both the inner frame and the widget start hidden, and opening and closing switch both; is_open
  // reads the frame's flag.
  window_->hide();
  hide();
  if (mobile_) button("ExportFileCustom")->hide();

  // The names are the object names given to the buttons above and are looked up by text, so a
  // button renamed there must be renamed here too or its click goes nowhere.
  const std::pair<const char*, void (FileManagerInterface::*)()> handlers[] = {
      {"Close", &FileManagerInterface::_on_close_pressed},
      {"ImportFiles", &FileManagerInterface::_on_import_pressed},
      {"SaveList", &FileManagerInterface::_on_save_list_pressed},
      {"ExportFile", &FileManagerInterface::_on_export_file_pressed},
      {"ExportFileCustom", &FileManagerInterface::_on_export_file_custom_pressed},
      {"ExportListed", &FileManagerInterface::_on_export_listed_pressed},
      {"ExportFolder", &FileManagerInterface::_on_export_folder_pressed},
      {"ExportList", &FileManagerInterface::_on_export_list_pressed},
      {"DeleteFile", &FileManagerInterface::_on_delete_file_pressed},
      {"DeleteListed", &FileManagerInterface::_on_delete_listed_pressed},
      {"DeleteFolder", &FileManagerInterface::_on_delete_folder_pressed},
      {"DeleteList", &FileManagerInterface::_on_delete_list_pressed}};
  for (const auto& [name, handler] : handlers) connect(button(name), &QPushButton::clicked, this, handler);
  // activated fires for the user's choice only, not for setCurrentIndex, so refilling the menu or
  // selecting a list from code does not apply a list through this connection.
  connect(option_button_, &QComboBox::activated, this, &FileManagerInterface::_on_list_chosen);
  connect(list_edit_, &QLineEdit::returnPressed, this, &FileManagerInterface::_on_list_edit_entered);

  // The callbacks hold a guarded pointer rather than this, so a call after the widget is gone does
  // nothing.
  const QPointer<FileManagerInterface> self(this);
  status_connection_ = manager_.status_message.connect([self](const std::string& text) {
    if (self) self->print(text);
  });
  copied_connection_ =
      manager_.file_copied.connect([self](const std::string& path, const std::string& category) {
        // Copies for other categories belong to other windows, and announcing_copies_ is off while
        // a list file is being exported.
        if (self && self->announcing_copies_ && category == self->dir_name)
          Q_EMIT self->folder_updated(qt(path));
      });
}

// Both connections go before the category is released, so nothing the manager says meanwhile
// reaches a half-destroyed window.
FileManagerInterface::~FileManagerInterface() {
  manager_.status_message.disconnect(status_connection_);
  manager_.file_copied.disconnect(copied_connection_);
  unbind();
}

// Releases this window's hold on its category; a second call does nothing. With two windows on one
// category the count goes 2, 1, 0, and only the step to 0 unregisters it. The key is built from
// dir_name, so this must run before dir_name changes.
void FileManagerInterface::unbind() {
  if (!registered_) return;
  registered_ = false;
  int& count = bound_windows()[{&manager_, dir_name}];
  if (--count <= 0) {
    bound_windows().erase({&manager_, dir_name});
    manager_.unregister_category(dir_name);
  }
}

QPushButton* FileManagerInterface::button(const char* name) const {
  return window_->findChild<QPushButton*>(name);
}

// Asks for the frame's own hidden flag, not for what is on screen: an open window inside a hidden
// screen still counts as open.
bool FileManagerInterface::is_open() const { return !window_->isHidden(); }

// Replaces the last message and keeps the full text as the tool tip. The handlers for listed files
// read the text back to add their note, so it must stay the unshortened message.
void FileManagerInterface::print(const std::string& text) {
  printer_->setText(qt(text));
  printer_->setToolTip(qt(text));
  printer_->update();
}

// ---- Set-up ----

void FileManagerInterface::setup(const std::string& _dir_name, std::vector<std::string> _ext_names,
                                 bool _use_game_folder, bool _use_deferred_delete) {
  // The order matters: the old category is released under its old name, the paths are set before
  // they are registered, and the saved state is restored last. Restoring can emit
  // apply_data_requested, so an owner that wants the saved state must be connected before calling
  // setup.
  unbind();
  dir_name = _dir_name;
  ext_names = std::move(_ext_names);
  deferred_delete = _use_deferred_delete;
  if (_use_game_folder) {
    fs::path game(QCoreApplication::applicationDirPath().toStdString());
#ifdef Q_OS_MACOS
    // Climbs out of the application bundle: /Games/X.app/Contents/MacOS becomes /Games, the folder
    // that holds the bundle.
    game = game.parent_path().parent_path().parent_path();
#endif
    // A game_dir that is set is used as it stands, without the category's name appended.
    dir_path = game_dir.empty() ? game / dir_name : game_dir;
  } else {
    dir_path = user_dir / dir_name;
  }
  list_dir_path = user_dir / "lists" / dir_name;
  // A pack may install into the category only what the window itself handles, packs aside.
  std::vector<std::string> installable;
  for (const std::string& ext : ext_names) {
    if (ext != files::PACK_EXT) installable.push_back(ext);
  }
  manager_.register_category(dir_name, dir_path, installable);
  registered_ = true;
  ++bound_windows()[{&manager_, dir_name}];
  _restore_current_state();
}

// ---- Opening ----

void FileManagerInterface::_on_open_pressed() {
  // The lists are read from disk at each opening, so the menu shows files added or removed since
  // the last one.
  _refresh_lists_menu();
  show();
  window_->show();
  Q_EMIT visibility_changed(true);
}

void FileManagerInterface::_on_close_pressed() {
  window_->hide();
  hide();
  Q_EMIT visibility_changed(false);
}

// ---- Lists ----

void FileManagerInterface::_refresh_lists_menu() {
  // Rebuilds loaded_lists and the combo box together. They run in parallel: a combo index is used
  // directly as an index into loaded_lists, so an entry added to one must be added to the other.
  engine::Array lists = files::FileManager::load_all_lists(list_dir_path);
  engine::Dictionary result;
  // The owner may hand back its own order under "data"; without an array there the loaded order
  // stands. The result is read right after the emit, so the slot has to be connected directly.
  Q_EMIT sort_requested(lists, result);
  if (result.get("data").is_array()) lists = result.get("data").as_array();
  engine::Array ordered;
  // Two passes put the default list first and keep the order of the rest: a, default, b becomes
  // default, a, b. Entries that are not dictionaries drop out here, which later as_dictionary
  // calls on loaded_lists rely on.
  for (const engine::Variant& list : lists) {
    if (list.is_dictionary() && list_name_of(list.as_dictionary()) == "default") ordered.push_back(list);
  }
  for (const engine::Variant& list : lists) {
    if (list.is_dictionary() && list_name_of(list.as_dictionary()) != "default") ordered.push_back(list);
  }
  loaded_lists = engine::Array();
  option_button_->clear();
  for (const engine::Variant& list : ordered) {
    const std::string name = list_name_of(list.as_dictionary());
    // The saved state lies among the lists as a file of its own but is not one the player can
    // choose.
    if (name == CURRENT_STATE) continue;
    loaded_lists.push_back(list);
    option_button_->addItem(qt(name));
  }
  // If the current list is not among those loaded, the index stays -1 and the combo shows its "no
  // list" placeholder.
  int selected = -1;
  for (std::size_t i = 0; i < loaded_lists.size(); ++i) {
    if (list_name_of(loaded_lists[i].as_dictionary()) == cur_list_name) {
      selected = static_cast<int>(i);
      break;
    }
  }
  option_button_->setCurrentIndex(selected);
}

// Has the owner take the list over, then stores its name together with its data as the current
// state, from which _restore_current_state starts at the next setup.
void FileManagerInterface::_apply_list(const engine::Dictionary& list) {
  Q_EMIT apply_data_requested(list);
  cur_list_name = list_name_of(list);
  engine::Dictionary state{{"selected_list_name", cur_list_name}, {"data", list.duplicate(true)}};
  manager_.save_current_state(list_dir_path, state);
}

void FileManagerInterface::_on_list_chosen(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= loaded_lists.size()) return;
  _apply_list(loaded_lists[static_cast<std::size_t>(index)].as_dictionary());
}

// Changing the index from code does not fire activated, so the list is applied here explicitly. An
// unknown name changes nothing.
void FileManagerInterface::select_list_by_name(const std::string& list_name) {
  for (std::size_t i = 0; i < loaded_lists.size(); ++i) {
    if (list_name_of(loaded_lists[i].as_dictionary()) != list_name) continue;
    option_button_->setCurrentIndex(static_cast<int>(i));
    _apply_list(loaded_lists[i].as_dictionary());
    return;
  }
}

// Asks the owner for its present data, saves it, then rereads the lists and selects the new one,
// which also applies it and makes it the current state. An owner that gives no dictionary gets an
// empty list saved.
std::string FileManagerInterface::save_current_list(const std::string& name_text, bool use_default) {
  engine::Dictionary result;
  Q_EMIT get_data_requested(use_default, result);
  const engine::Variant data = result.get("data");
  const std::string name = files::FileManager::_safe_name(name_text);
  const std::string saved = manager_.save_list(
      list_dir_path, data.is_dictionary() ? data.as_dictionary() : engine::Dictionary{}, name);
  // A failed save has been said by the service; nothing is selected or applied in its name.
  if (saved.empty()) return {};
  _refresh_lists_menu();
  // Selects by the name the service returned, since that may differ from what was typed.
  select_list_by_name(saved);
  return saved;
}

void FileManagerInterface::_on_list_edit_entered() {
  const std::string text = list_edit_->text().toStdString();
  // The reserved name is refused, as a list saved under it would take the place of the stored
  // state. Enter clears the field either way, while the save button leaves the text in place.
  if (text != CURRENT_STATE) save_current_list(text);
  list_edit_->clear();
}

void FileManagerInterface::_on_save_list_pressed() {
  const std::string text = list_edit_->text().toStdString();
  if (text != CURRENT_STATE) save_current_list(text);
}

std::string FileManagerInterface::selected_list_name() const {
  const int index = option_button_->currentIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= loaded_lists.size()) return {};
  return list_name_of(loaded_lists[static_cast<std::size_t>(index)].as_dictionary());
}

// found tells an existing but empty list from a missing one, as both return an empty dictionary.
engine::Dictionary FileManagerInterface::loaded_list(const std::string& name, bool& found) const {
  for (const engine::Variant& list : loaded_lists) {
    if (list_name_of(list.as_dictionary()) == name) {
      found = true;
      return list.as_dictionary();
    }
  }
  found = false;
  return {};
}

// Writes the owner's present data back under the name of the list chosen in the menu.
void FileManagerInterface::persist_selected_list() { save_current_list(selected_list_name()); }

void FileManagerInterface::_restore_current_state() {
  const engine::Dictionary state = files::FileManager::load_list(list_dir_path, CURRENT_STATE);
  const engine::Variant selected = state.get("selected_list_name");
  cur_list_name = selected.is_string() ? selected.as_string() : std::string();
  if (!cur_list_name.empty()) {
    const std::string safe = files::FileManager::_safe_name(cur_list_name);
    std::error_code ec;
    // The state names a list whose file may have been removed since. In that case the state is
    // deleted and nothing is applied, so data of a vanished list does not come back.
    if (safe.empty() || !fs::exists(list_dir_path / (safe + std::string(files::LIST_EXT)), ec)) {
      files::FileManager::delete_list(list_dir_path, CURRENT_STATE);
      cur_list_name.clear();
      return;
    }
  }
  const engine::Variant data = state.get("data");
  // Data is applied even when the state names no list; an empty dictionary is not passed on.
  if (data.is_dictionary() && !data.as_dictionary().empty())
    Q_EMIT apply_data_requested(data.as_dictionary());
}

void FileManagerInterface::_on_delete_list_pressed() {
  const std::string name = selected_list_name();
  if (name.empty()) return;
  files::FileManager::delete_list(list_dir_path, name);
  // The stored state goes too, as it may carry a copy of the deleted list's data. What the owner
  // has applied stays as it is: no signal is emitted, and the menu falls back to no selection.
  files::FileManager::delete_list(list_dir_path, CURRENT_STATE);
  cur_list_name.clear();
  _refresh_lists_menu();
}

// ---- Confinement ----

bool FileManagerInterface::inside_folder(const fs::path& path) const {
  if (path.empty() || dir_path.empty()) return false;
  // Both sides are resolved before they are compared, so "..", links and relative spellings cannot
  // change the answer: with the folder /u/chars, /u/chars/../x resolves to /u/x and is outside.
  // The folder itself is no member either.
  const fs::path folder = canonical_or_empty(dir_path);
  const fs::path target = canonical_or_empty(path);
  if (folder.empty() || target.empty() || target == folder) return false;
  // Lists name files: a folder inside is no member (removing it would take an empty one away).
  std::error_code ec;
  if (fs::is_directory(target, ec)) return false;
  return files::FileManager::_path_within(folder, target);
}

std::vector<fs::path> FileManagerInterface::listed_paths(const engine::Dictionary& list,
                                                         std::size_t& refused_count) {
  // Asks the owner which paths a list has on and splits them into those inside the folder, which
  // are returned, and the refused ones, which are counted.
  engine::Dictionary result;
  Q_EMIT get_listed_requested(list, result);
  std::vector<fs::path> inside;
  std::vector<std::string> refused;
  const engine::Variant paths = result.get("paths");
  // This return leaves refused_count untouched, so callers start it at 0.
  if (!paths.is_array()) return inside;
  for (const engine::Variant& item : paths.as_array()) {
    // Empty and non-string entries are skipped without counting as refused.
    if (!item.is_string() || item.as_string().empty()) continue;
    if (inside_folder(item.as_string())) {
      inside.emplace_back(item.as_string());
    } else {
      refused.push_back(item.as_string());
    }
  }
  // A list file is the player's to edit: members outside the folder are never deleted or packed.
  for (const std::string& path : refused) {
    engine::log_warning("FileManager", "refused a list member outside " + dir_path.string() + ": " + path);
  }
  refused_count = refused.size();
  // The log names each refused path, but the status line has room for the first only; the callers
  // add the count.
  if (!refused.empty()) print(OUTSIDE_FOLDER_TEXT + refused.front());
  return inside;
}

// ---- Importing ----

fs::path FileManagerInterface::import_start_dir() {
  // The user's downloads folder; a folder that is not there would open the dialog at the root with
  // its name typed in as a file name, so the home folder stands in for a missing one.
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  std::error_code ec;
  if (!downloads.isEmpty() && fs::is_directory(downloads.toStdString(), ec)) return downloads.toStdString();
  return QDir::homePath().toStdString();
}

QFileDialog* FileManagerInterface::make_dialog(const QString& title, const fs::path& start) {
  // One dialog at a time: the previous one closes first, and WA_DeleteOnClose below has it
  // deleted. The caller connects the new dialog and shows it.
  if (dialog_) dialog_->close();
  QWidget* screen = window();
  // A widget of the game's screen, never a window among its children (the screen's view would frame
  // such a window as an item of its own): it scales with the screen, stays inside it and paints its
  // own background there.
  auto* dialog = new QFileDialog(nullptr);
  dialog->setParent(screen, Qt::Widget);
  dialog->setObjectName("FileManagerDialog");
  dialog->setWindowTitle(title);
  // Qt's own dialog, so the game's theme reaches it.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setDirectory(qt(start.string()));
  dialog->setAutoFillBackground(true);
  dialog->setAttribute(Qt::WA_StyledBackground);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setMinimumSize(DIALOG_MIN_WIDTH, DIALOG_MIN_HEIGHT);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Nine tenths of the screen, but not below the minimum, and centred: a 640 x 360 screen gives
  // 576 x 324 at (32, 18).
  const QSize size(std::max(DIALOG_MIN_WIDTH, screen->width() * 9 / 10),
                   std::max(DIALOG_MIN_HEIGHT, screen->height() * 9 / 10));
  dialog->setGeometry(
      QRect(QPoint((screen->width() - size.width()) / 2, (screen->height() - size.height()) / 2), size));
  dialog_ = dialog;
  return dialog;
}

void FileManagerInterface::_on_import_pressed() {
  QFileDialog* dialog = make_dialog("Import", import_start_dir());
  QStringList filters;
  // One filter per extension; the extension brings its own dot, so ".abc" gives "*.abc".
  for (const std::string& ext : ext_names) filters << "Game Files (*" + qt(ext) + ")";
  dialog->setNameFilters(filters);
  connect(dialog, &QFileDialog::fileSelected, this,
          [this](const QString& file) { import_file(file.toStdString()); });
  dialog->show();
  // As a child widget the dialog is stacked among its siblings, so it has to be raised above them.
  dialog->raise();
}

void FileManagerInterface::import_file(const fs::path& path) {
  // The manager is given the accepted extensions and the category. A copy it reports under this
  // category reaches the owner as folder_updated.
  manager_.copy_file_to_directory(path, dir_path, ext_names, dir_name);
}

// ---- Exporting ----

fs::path FileManagerInterface::export_destination() const {
  // A set export_dir comes first, then the downloads folder, and "exports" in the user folder if
  // the platform names none.
  if (!export_dir.empty()) return export_dir;
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return downloads.isEmpty() ? user_dir / "exports" : fs::path(downloads.toStdString());
}

void FileManagerInterface::export_as_pack(const std::vector<fs::path>& paths, const fs::path& destination,
                                          const std::string& name) {
  std::vector<files::ExportEntry> entries;
  entries.reserve(paths.size());
  // Each file is entered under this window's category.
  for (const fs::path& path : paths) entries.push_back({path, dir_name});
  std::error_code ec;
  fs::create_directories(destination, ec);
  manager_.export_pack(entries, destination, name);
}

void FileManagerInterface::export_file(const fs::path& path) {
  // The pack takes the file's name without its last extension: "hero.dat" gives "hero".
  export_as_pack({path}, export_destination(), path.stem().string());
}

void FileManagerInterface::_on_export_file_pressed() {
  if (cur_item_path.empty()) return;
  if (!inside_folder(cur_item_path)) {
    print(OUTSIDE_FOLDER_TEXT + cur_item_path.string());
    return;
  }
  export_file(cur_item_path);
}

void FileManagerInterface::_on_export_file_custom_pressed() {
  QFileDialog* dialog = make_dialog("Export a file", export_destination());
  connect(dialog, &QFileDialog::fileSelected, this,
          [this](const QString& file) { export_file(file.toStdString()); });
  dialog->show();
  dialog->raise();
}

void FileManagerInterface::_on_export_listed_pressed() {
  const std::string name = selected_list_name();
  bool found = false;
  // With nothing chosen the lookup is skipped and found stays false, so no choice and a list no
  // longer loaded end in the same message.
  const engine::Dictionary list = name.empty() ? engine::Dictionary{} : loaded_list(name, found);
  if (!found) {
    print(NO_LIST_TEXT);
    return;
  }
  std::size_t refused = 0;
  const std::vector<fs::path> paths = listed_paths(list, refused);
  if (paths.empty()) {
    // A list whose members were all refused has said so already.
    if (refused == 0) print(NO_LISTED_FILES_TEXT);
    return;
  }
  export_as_pack(paths, export_destination(), name + "_pack");
  // Reads back what the status line shows after the export and appends the count, so the outcome
  // and the refusal stand in one message.
  if (refused > 0) print(printer_->text().toStdString() + refused_note(refused));
}

void FileManagerInterface::_on_export_folder_pressed() {
  std::vector<fs::path> paths;
  // This scan gives names relative to the folder, hence the join. The scan in
  // _on_delete_folder_pressed passes two more flags and its results are used as full paths.
  for (const std::string& name : files::FileManager::scan_directory_for_files(dir_path, ext_names))
    paths.push_back(dir_path / name);
  if (paths.empty()) {
    print(NO_FOLDER_FILES_TEXT + dir_path.string());
    return;
  }
  export_as_pack(paths, export_destination(), dir_name + "_pack");
}

void FileManagerInterface::_on_export_list_pressed() {
  const std::string name = selected_list_name();
  if (name.empty()) {
    print(NO_LIST_TEXT);
    return;
  }
  const std::string safe = files::FileManager::_safe_name(name);
  const fs::path file = list_dir_path / (safe + std::string(files::LIST_EXT));
  std::error_code ec;
  if (safe.empty() || !fs::is_regular_file(file, ec)) {
    print(LIST_GONE_TEXT + name);
    return;
  }
  // A list file is no file of the category: the owner hears nothing of this copy.
  announcing_copies_ = false;
  manager_.copy_file_to_directory(file, export_destination(), {std::string(files::LIST_EXT)}, dir_name);
  // Has to be switched back on, or later imports would no longer be announced to the owner.
  announcing_copies_ = true;
}

// ---- Deleting ----

void FileManagerInterface::delete_paths(const std::vector<fs::path>& paths, bool single) {
  if (!deferred_delete) {
    _delete_now(paths);
    return;
  }
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const fs::path& path : paths) texts.push_back(path.string());
  const int queued = manager_.mark_for_deletion(texts);
  if (queued <= 0) {
    // Already queued, refused or the queue could not be written: nothing new waits for the next start.
    print(NOTHING_QUEUED_TEXT);
    return;
  }
  print(single ? QUEUED_FILE_TEXT : QUEUED_FILES_TEXT);
}

void FileManagerInterface::_delete_now(const std::vector<fs::path>& paths) {
  for (const fs::path& path : paths) {
    std::error_code ec;
    // symlink_status looks at a link itself, so a link whose target is gone still counts as
    // present and can be removed. A path that no longer exists is skipped without a message.
    if (!fs::exists(fs::symlink_status(path, ec))) continue;
    if (!fs::remove(path, ec) || ec) {
      print(DELETE_FAILED_TEXT + path.string());
      // One failure does not stop the rest, and the owner gets file_deleted only for files that
      // were really removed.
      continue;
    }
    Q_EMIT file_deleted(qt(path.string()));
  }
}

void FileManagerInterface::_on_delete_file_pressed() {
  if (cur_item_path.empty()) return;
  // The pick is cleared before anything else, even if the path is then refused, so a second press
  // does nothing until another file is picked.
  const fs::path path = std::exchange(cur_item_path, fs::path{});
  if (!inside_folder(path)) {
    print(OUTSIDE_FOLDER_TEXT + path.string());
    return;
  }
  delete_paths({path}, true);
}

void FileManagerInterface::_on_delete_listed_pressed() {
  const std::string name = selected_list_name();
  bool found = false;
  const engine::Dictionary list = name.empty() ? engine::Dictionary{} : loaded_list(name, found);
  if (!found) return;
  std::size_t refused = 0;
  const std::vector<fs::path> paths = listed_paths(list, refused);
  if (paths.empty()) return;
  delete_paths(paths, false);
  // A direct deletion that succeeds prints nothing, so the count then follows the refusal text
  // from listed_paths; a deferred one follows the queue's message.
  if (refused > 0) print(printer_->text().toStdString() + refused_note(refused));
}

void FileManagerInterface::_on_delete_folder_pressed() {
  std::vector<fs::path> paths;
  for (const std::string& path : files::FileManager::scan_directory_for_files(dir_path, {}, true, true))
    paths.emplace_back(path);
  if (paths.empty()) return;
  delete_paths(paths, false);
}

}  // namespace app
