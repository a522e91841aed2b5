/*
 * Builds the replay browser and joins its list, filter, sort and file mode to the widgets.
 * load_replays starts it all: it lists the files, sorts them, makes the first rows and starts the
 * worker, after which a timer calls pass_frame to make more rows and show the data that has
 * arrived. rows_, removed_ and ticked_ run parallel to the list and share its indices, while
 * order_ holds those indices in display order. A pressed row goes through its checks and perhaps a
 * confirm dialog before _load_replay_from_button closes the browser and emits the match data.
 */
#include "app/screens/replays/ReplayWindow.h"

#include <algorithm>
#include <set>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/kit/FolderOpener.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/files/FileService.h"
#include "files/FileManager.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/Version.h"

namespace app {

namespace {

constexpr int WIDTH = 560;
constexpr int HEIGHT = 330;
constexpr int DIALOG_WIDTH = 300;

QPushButton* make_button(const char* name, const QString& text, QWidget* parent, bool checkable = false) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  b->setCheckable(checkable);
  return b;
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The list keeps the lambda and calls it when a record is applied to an entry, which happens on
// the UI thread; the worker does not use it.
ReplayWindow::ReplayWindow(Global& global, sim::ReplayManager& replays, QWidget* parent)
    : Window(parent),
      global_(global),
      replays_(replays),
      list_(replays, [this](std::string_view name) { return installed(name); }) {
  setObjectName("ReplayWindow");
  static_ = true;
  setFixedSize(WIDTH, HEIGHT);
  move((Global::RESOLUTION_WIDTH - WIDTH) / 2, (Global::RESOLUTION_HEIGHT - HEIGHT) / 2);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(4);

  auto* title = new QLabel("Replays", this);
  title->setObjectName("ReplayTitle");
  search_edit_ = new QLineEdit(this);
  search_edit_->setObjectName("ReplaySearchEdit");
  search_edit_->setPlaceholderText("search names and characters (text or regular expression)");
  search_edit_->setClearButtonEnabled(true);
  auto* top = new QHBoxLayout;
  top->addWidget(title);
  top->addWidget(search_edit_, 1);
  column->addLayout(top);

  search_note_ = new QLabel(this);
  search_note_->setObjectName("ReplaySearchNote");
  search_note_->setWordWrap(true);
  search_note_->hide();
  column->addWidget(search_note_);

  auto* filters = new QHBoxLayout;
  filters->setSpacing(4);
  version_mode_button_ = make_button("VersionModeButton", "Versions:", this);
  version_mode_label_ = new QLabel(this);
  version_mode_label_->setObjectName("VersionModeLabel");
  no_missing_toggle_ = new QCheckBox("installed only", this);
  no_missing_toggle_->setObjectName("NoMissingCharactersToggle");
  no_missing_toggle_->setFocusPolicy(Qt::NoFocus);
  show_autosaved_ = make_button("ShowAutosavedReplays", "autosaves", this, true);
  show_backup_ = make_button("ShowBackupReplays", "backups", this, true);
  sorter_ = make_button("Sorter", qt(sort_label(cur_replay_sort)), this);
  sort_invert_ = new QCheckBox("invert", this);
  sort_invert_->setObjectName("SortInvert");
  sort_invert_->setFocusPolicy(Qt::NoFocus);
  filters->addWidget(version_mode_button_);
  filters->addWidget(version_mode_label_);
  filters->addWidget(no_missing_toggle_);
  filters->addStretch(1);
  filters->addWidget(show_autosaved_);
  filters->addWidget(show_backup_);
  filters->addWidget(sorter_);
  filters->addWidget(sort_invert_);
  column->addLayout(filters);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("ReplayScroll");
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  container_ = new QWidget;
  container_->setObjectName("ReplayContainer");
  // One sheet for every row, rather than one parsed per row.
  container_->setStyleSheet("QPushButton#Button { text-align: left; padding-left: 6px; }");
  container_layout_ = new QVBoxLayout(container_);
  container_layout_->setContentsMargins(2, 2, 2, 2);
  container_layout_->setSpacing(2);
  // This stretch stays the last item of the layout: place_rows inserts the rows from position 0,
  // ahead of it, so a short list sits at the top.
  container_layout_->addStretch(1);
  scroll_->setWidget(container_);
  column->addWidget(scroll_, 1);

  replay_fm_ = new FileManagerInterface(file_manager(global_), global_.is_mobile_device, this);
  column->addWidget(replay_fm_);

  status_label_ = new QLabel(this);
  status_label_->setObjectName("ReplayStatus");
  status_label_->setWordWrap(true);
  status_label_->hide();
  column->addWidget(status_label_);

  auto* bottom = new QHBoxLayout;
  open_folder_button_ = make_button("OpenReplayFolderButton", "open folder", this);
  open_folder_button_->setVisible(!global_.is_mobile_device);
  cancel_button_ = make_button("ReplayCancelButton", "back", this);
  bottom->addWidget(open_folder_button_);
  // Needs replay_fm_ to exist already, since it connects to it and sets it up, and must come
  // before register_menu below, which takes the buttons made in it.
  build_file_mode(bottom);
  bottom->addStretch(1);
  bottom->addWidget(cancel_button_);
  column->addLayout(bottom);

  missing_dialog_ =
      make_confirm_dialog("MissingCharConfirmDialog", MISSING_CHARACTER_TEXT, "MissingConfirmButton",
                          "MissingCancelButton", missing_confirm_, missing_cancel_);
  old_version_dialog_ =
      make_confirm_dialog("OldVersionConfirmDialog", OLD_VERSION_TEXT, "OldVersionConfirmButton",
                          "OldVersionCancelButton", old_version_confirm_, old_version_cancel_);

  pass_timer_ = new QTimer(this);
  pass_timer_->setInterval(PASS_FRAME_MS);
  connect(pass_timer_, &QTimer::timeout, this, &ReplayWindow::pass_frame);

  connect(search_edit_, &QLineEdit::textChanged, this, [this] { _apply_replay_filter(); });
  connect(no_missing_toggle_, &QCheckBox::toggled, this, [this] { _apply_replay_filter(); });
  connect(version_mode_button_, &QPushButton::clicked, this, &ReplayWindow::_on_version_mode_pressed);
  // The two folder buttons change which files are listed, so they build the list again, where the
  // search and the toggle before them only filter the rows there are.
  connect(show_autosaved_, &QPushButton::toggled, this, [this] { load_replays(); });
  connect(show_backup_, &QPushButton::toggled, this, [this] { load_replays(); });
  connect(sorter_, &QPushButton::clicked, this, &ReplayWindow::_on_sorter_pressed);
  connect(sort_invert_, &QCheckBox::toggled, this, &ReplayWindow::_on_sort_invert_toggled);
  connect(cancel_button_, &QPushButton::clicked, this, &ReplayWindow::_on_cancel_pressed);
  connect(open_folder_button_, &QPushButton::clicked, this, [this] { show_folder(replays_.folders().root); });
  connect(missing_confirm_, &QPushButton::clicked, this, &ReplayWindow::_on_missing_confirm);
  connect(missing_cancel_, &QPushButton::clicked, this, &ReplayWindow::_on_missing_cancel);
  connect(old_version_confirm_, &QPushButton::clicked, this, &ReplayWindow::_on_old_version_confirm);
  connect(old_version_cancel_, &QPushButton::clicked, this, &ReplayWindow::_on_old_version_cancel);

  refresh_version_mode_label();
  if (UIManager* ui = UIManager::instance()) {
    ui->register_menu(
        this, {search_edit_, version_mode_button_, no_missing_toggle_, show_autosaved_, show_backup_, sorter_,
               sort_invert_, open_folder_button_, fm_button_, all_on_, all_off_, cancel_button_});
  }
  hide();
}

// Joins the worker and stops the timer while the window's members are still whole.
ReplayWindow::~ReplayWindow() { stop_pass(); }

// Adds the file mode's buttons to the bottom row and connects the file window. The connections are
// made before setup() at the end, so a request sent during setup already reaches its handler; the
// list is still empty then, and the handlers cope with that.
void ReplayWindow::build_file_mode(QHBoxLayout* bottom) {
  fm_button_ = make_button("ReplayFileManagerButton", "files", this, true);
  fm_row_ = new QWidget(this);
  fm_row_->setObjectName("ReplayFMRow");
  auto* row = new QHBoxLayout(fm_row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  all_on_ = make_button("AllOnButton", "tick all", fm_row_);
  all_off_ = make_button("AllOffButton", "clear all", fm_row_);
  row->addWidget(all_on_);
  row->addWidget(all_off_);
  fm_row_->hide();
  bottom->addWidget(fm_button_);
  bottom->addWidget(fm_row_);

  connect(fm_button_, &QPushButton::toggled, this, &ReplayWindow::_on_file_manager_toggled);
  connect(all_on_, &QPushButton::clicked, this, &ReplayWindow::_on_all_on_pressed);
  connect(all_off_, &QPushButton::clicked, this, &ReplayWindow::_on_all_off_pressed);
  // The window answers inside the emission, so every request is a direct call.
  connect(replay_fm_, &FileManagerInterface::get_data_requested, this, &ReplayWindow::_on_get_data_requested,
          Qt::DirectConnection);
  connect(replay_fm_, &FileManagerInterface::apply_data_requested, this,
          &ReplayWindow::_on_apply_data_requested, Qt::DirectConnection);
  connect(replay_fm_, &FileManagerInterface::get_listed_requested, this,
          &ReplayWindow::_on_get_listed_requested, Qt::DirectConnection);
  connect(replay_fm_, &FileManagerInterface::folder_updated, this, &ReplayWindow::_on_folder_updated);
  connect(replay_fm_, &FileManagerInterface::file_deleted, this, &ReplayWindow::_on_file_deleted);
  // Keeps the button in step when the file window opens or closes by another way. The toggle this
  // causes runs _on_file_manager_toggled, which asks is_open() before it opens or closes anything,
  // so the two do not drive each other in circles.
  connect(replay_fm_, &FileManagerInterface::visibility_changed, this, [this](bool shown) {
    if (fm_button_->isChecked() != shown) fm_button_->setChecked(shown);
  });
  replay_fm_->button("Close")->hide();
  // The browser's own folders: the replays listed are the replay manager's.
  replay_fm_->user_dir = replays_.folders().root.parent_path();
  replay_fm_->setup("replay", {".replay", std::string(files::PACK_EXT)}, false, false);
}

// Returns the dialog hidden and hands its two buttons back through the reference parameters, for
// the constructor to connect. The dialog is a child of this window, which therefore owns it.
Window* ReplayWindow::make_confirm_dialog(const char* name, const char* text, const char* confirm_name,
                                          const char* cancel_name, QPushButton*& confirm,
                                          QPushButton*& cancel) {
  auto* dialog = new Window(this);
  dialog->setObjectName(name);
  dialog->setFixedWidth(DIALOG_WIDTH);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(8, 8, 8, 8);
  auto* message = new QLabel(text, dialog);
  message->setObjectName("Message");
  message->setWordWrap(true);
  column->addWidget(message);
  auto* buttons = new QHBoxLayout;
  confirm = make_button(confirm_name, "load", dialog);
  cancel = make_button(cancel_name, "cancel", dialog);
  buttons->addStretch(1);
  buttons->addWidget(confirm);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  dialog->adjustSize();
  // Comes after adjustSize, because the height depends on how the message wraps. Across, the place
  // is (560 - 300) / 2 = 130.
  dialog->move((WIDTH - dialog->width()) / 2, (HEIGHT - dialog->height()) / 2);
  dialog->hide();
  return dialog;
}

bool ReplayWindow::installed(std::string_view name) const {
  // Names the match set-up takes as scene paths are always there; the match checks them itself.
  if (name.empty() || name.starts_with("res://")) return true;
  // The registry is asked first; extra_installed_ is an optional second source and may be unset,
  // in which case a name the registry lacks counts as missing.
  if (global_.has_character(name)) return true;
  return extra_installed_ && extra_installed_(name);
}

// The manager's own version takes precedence, and sim::VERSION fills in when that is empty.
// Filter, tint and the confirm before opening all ask here, so they agree on what another version
// is.
std::string ReplayWindow::current_version() const {
  return replays_.version().empty() ? std::string(sim::VERSION) : replays_.version();
}

// ---- Building ----

void ReplayWindow::load_replays() {
  // Shown before the pass starts, because pass_frame gives up as soon as it finds the window
  // hidden.
  show();
  raise();
  show_status({});
  // The timer and the worker stop before the rows go and the indices change their meaning.
  stop_pass();
  clear_rows();
  list_.build({show_autosaved_->isChecked(), show_backup_->isChecked()});
  // One slot per entry in each of the three vectors; a null row means not made yet or removed.
  rows_.assign(list_.size(), nullptr);
  removed_.assign(list_.size(), 0);
  ticked_.assign(list_.size(), 0);
  // Ticks are carried over by path, since an entry's index may differ from one build to the next.
  const std::set<std::string> selection(_pending_replay_selection.begin(), _pending_replay_selection.end());
  for (std::size_t i = 0; i < list_.size(); ++i)
    ticked_[i] = selection.count(list_.entry(i).path.string()) > 0;
  pass_generation_ = list_.generation();
  // Must follow the ticks, which the ACTIVE order reads, and precede make_rows, which walks
  // order_.
  _sort_replay_buttons();
  // Enough rows to fill the view, so the window shows at once; the other rows follow frame by frame,
  // and the data as the worker reads it.
  make_rows(FIRST_ROWS);
  list_.start_background_pass();
  // The first rows were made with the filter as it last stood; this brings it up to date with the
  // widgets and options and applies it to them.
  _apply_replay_filter();
  // For an empty list the pass is done at once (0 entries read, 0 rows made of 0), so the timer
  // does not start.
  if (!pass_done()) pass_timer_->start();
}

// Deletes the row widgets at once, so it must not run from inside a row's own signal. A QPointer
// whose row is already gone gives null, and deleting null does nothing.
void ReplayWindow::clear_rows() {
  for (const QPointer<ReplayButton>& row : rows_) delete row.data();
  rows_.clear();
  order_.clear();
  rows_made_ = 0;
}

// Makes up to count more rows, going through order_ from its start and passing over those already
// made without counting them. After a new sort the next rows are therefore the topmost ones still
// missing in the new order.
void ReplayWindow::make_rows(std::size_t count) {
  UIManager* ui = UIManager::instance();
  std::size_t made = 0;
  for (std::size_t index : order_) {
    if (made == count) break;
    if (rows_[index]) continue;
    auto* row = new ReplayButton(index, container_);
    row->setup(list_.entry(index));
    // The worker may have delivered this entry before it had a row; refresh_row did nothing then,
    // so the data is shown here.
    if (list_.entry(index).read()) row->show_data(list_.entry(index));
    row->set_tint(tint_color(row_tint(list_.entry(index), current_version())));
    row->setVisible(filter_.shows(list_.entry(index)));
    row->set_ticked(ticked(index));
    row->set_toggle_visible(replay_fm_active);
    // The handlers capture the list index, not the position on screen, so sorting does not disturb
    // them. They are connected after set_ticked, and a new row reports no tick of its own.
    connect(row, &ReplayButton::pressed, this, [this, index] { _on_replay_button_pressed(index); });
    connect(row, &ReplayButton::toggled, this, [this, index](bool on) { _on_replay_toggled(index, on); });
    if (ui != nullptr) ui->register_menu(row, {row->button()});
    rows_[index] = row;
    ++made;
  }
  rows_made_ += made;
  // Placing goes over the whole layout, so it is done once per batch and not once per row.
  if (made > 0) place_rows();
}

void ReplayWindow::place_rows() {
  // Re-inserting in order is cheaper than asking the layout to move each row.
  for (std::size_t index : order_) {
    if (rows_[index]) container_layout_->removeWidget(rows_[index].data());
  }
  // Counts made rows alone, so positions have no gaps: with order 4, 2, 7 and no row yet for 2,
  // row 4 goes to position 0 and row 7 to 1.
  int at = 0;
  for (std::size_t index : order_) {
    if (rows_[index]) container_layout_->insertWidget(at++, rows_[index].data());
  }
}

std::vector<ReplayButton*> ReplayWindow::rows_in_order() const {
  std::vector<ReplayButton*> rows;
  for (std::size_t index : order_) {
    if (ReplayButton* r = row(index)) rows.push_back(r);
  }
  return rows;
}

// Null for an index out of range, a row not made yet and a removed one; callers must check.
ReplayButton* ReplayWindow::row(std::size_t index) const {
  return index < rows_.size() ? rows_[index].data() : nullptr;
}

// ---- Data pass ----

bool ReplayWindow::pass_running() const { return pass_timer_->isActive(); }

// Reading and row making advance separately, and the timer has to run until both have finished.
bool ReplayWindow::pass_done() const { return list_.pass_done() && rows_made_ == list_.size(); }

// One tick of the timer: makes some rows, takes some of the worker's reads and filters again. It
// ends the pass when the window is hidden, when the list has been rebuilt since the pass began, or
// when nothing is left to do.
void ReplayWindow::pass_frame() {
  if (isHidden() || pass_generation_ != list_.generation()) {
    stop_pass();
    return;
  }
  make_rows(ROWS_MADE_PER_FRAME);
  for (std::size_t index : list_.take_background_reads(ReplayList::ROWS_PER_FRAME)) refresh_row(index);
  // New data can hide a row or change its tint, so the filter runs again. The order can stay, as
  // no sort key comes from a file's contents.
  _apply_replay_filter();
  if (pass_done()) stop_pass();
}

// Stops both halves of the pass and may wait for the file the worker is reading. Calling it again
// is harmless: stopping an idle timer or an absent worker does nothing.
void ReplayWindow::stop_pass() {
  if (pass_timer_ != nullptr) pass_timer_->stop();
  list_.stop_background_pass();
}

void ReplayWindow::refresh_row(std::size_t index) {
  if (ReplayButton* r = row(index)) r->show_data(list_.entry(index));
}

// However the window comes to be hidden, the worker ends with it. Showing the window alone does
// not resume the pass; load_replays does that.
void ReplayWindow::hideEvent(QHideEvent* event) {
  stop_pass();
  Window::hideEvent(event);
}

// ---- Filter, colours, sort ----

void ReplayWindow::_apply_replay_filter() {
  // All of the filter's settings are read afresh from the widgets and options on each call, so
  // callers need not say what changed.
  filter_.set_query(search_edit_->text());
  filter_.set_version_mode(parse_version_mode(global_.replay_version_mode));
  // The options menu may have changed the mode while the browser was away.
  if (version_mode_label_->text() != qt(version_mode_text(filter_.version_mode())))
    refresh_version_mode_label();
  filter_.set_hide_missing_characters(no_missing_toggle_->isChecked());
  filter_.set_current_version(current_version());
  const QString regex_error = filter_.regex_error();
  search_note_->setText(regex_error.isEmpty() ? QString()
                                              : "Not a valid regular expression (" + regex_error +
                                                    "); matching it as plain text.");
  search_note_->setVisible(!regex_error.isEmpty());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Rows are hidden, not deleted, so a looser filter brings them back without making them again.
    // Slots without a row are skipped; make_rows asks the filter when their turn comes.
    if (ReplayButton* r = rows_[i].data()) r->setVisible(filter_.shows(list_.entry(i)));
  }
  _refresh_replay_button_colors();
}

// Takes the version once for the whole loop. Calling it for unchanged rows is cheap, as set_tint
// returns when the colour is the same.
void ReplayWindow::_refresh_replay_button_colors() {
  const std::string version = current_version();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    ReplayButton* r = rows_[i].data();
    if (r == nullptr) continue;
    r->set_tint(tint_color(row_tint(list_.entry(i), version)));
  }
}

void ReplayWindow::_sort_replay_buttons() {
  // Every listed entry takes its place, made into a row yet or not: rows are made in this order.
  std::vector<ReplaySortItem> items;
  items.reserve(list_.size());
  for (std::size_t i = 0; i < list_.size(); ++i) {
    // A removed file keeps its entry and index in the list, but gets no place in the order.
    if (i < removed_.size() && removed_[i] != 0) continue;
    // The tick is taken as it stands now. Ticking a row later does not sort again, so in ACTIVE
    // mode the row stays under the pointer until the next sort.
    items.push_back({i, ticked(i)});
  }
  order_.clear();
  for (const ReplaySortItem& item :
       sort_replays(list_.entries(), std::move(items), cur_replay_sort, cur_replay_inverted))
    order_.push_back(item.index);
  place_rows();
}

void ReplayWindow::_on_sorter_pressed() {
  cur_replay_sort = next_sort_mode(cur_replay_sort);
  sorter_->setText(qt(sort_label(cur_replay_sort)));
  _sort_replay_buttons();
}

void ReplayWindow::_on_sort_invert_toggled(bool on) {
  cur_replay_inverted = on;
  _sort_replay_buttons();
}

void ReplayWindow::_on_version_mode_pressed() {
  const VersionMode next = next_version_mode(parse_version_mode(global_.replay_version_mode));
  // Saved first, because the two calls after it read the mode from global_ and not from next.
  global_.save_option("replay_version_mode", engine::Variant(version_mode_text(next)));
  refresh_version_mode_label();
  _apply_replay_filter();
}

void ReplayWindow::refresh_version_mode_label() {
  const VersionMode mode = parse_version_mode(global_.replay_version_mode);
  version_mode_label_->setText(qt(version_mode_text(mode)));
  version_mode_label_->setStyleSheet(
      QString("QLabel { color: %1; }").arg(version_mode_color(mode).name(QColor::HexArgb)));
}

// ---- Opening ----

void ReplayWindow::_on_replay_button_pressed(std::size_t index) {
  // An index whose row has been removed or not made yet is ignored.
  if (row(index) == nullptr) return;
  show_status({});
  // In the file mode a row is only picked for the file window's single-file export and delete.
  if (replay_fm_active) {
    replay_fm_->cur_item_path = list_.entry(index).path;
    return;
  }
  // A row pressed before the pass reached it is read now, so the confirms below know what it holds.
  if (!list_.entry(index).read()) {
    list_.read_entry(index);
    refresh_row(index);
    _apply_replay_filter();
  }
  const ReplayEntry& entry = list_.entry(index);
  // The checks run in this order and the first that applies ends the press. A replay with both a
  // missing character and another version asks about the character alone, since confirming goes
  // straight to loading.
  if (entry.unreadable()) {
    show_status(qt("Cannot open " + entry.key + ": " + entry.error));
    return;
  }
  if (entry.has_missing_character) {
    // The path is kept, not the index: the list may be built again while the dialog is open, and
    // an old index would then point at a different file.
    _pending_missing_char_replay = entry.path;
    missing_dialog_->show();
    missing_dialog_->raise();
    return;
  }
  // Asks in "warn" mode alone; "all" opens without a question, and "same" hides such rows once
  // their version is known.
  if (parse_version_mode(global_.replay_version_mode) == VersionMode::Warn &&
      entry.other_version(current_version())) {
    _pending_old_version_replay = entry.path;
    old_version_dialog_->show();
    old_version_dialog_->raise();
    return;
  }
  _load_replay_from_button(entry.path);
}

// Reads the file again in full, since the list holds only its record. On failure the browser stays
// open with the reason in the status line; on success it closes before the signal goes out, so a
// receiver finds it already hidden.
void ReplayWindow::_load_replay_from_button(const std::filesystem::path& path) {
  sim::ReplayReadResult loaded = replays_.load_replay(path);
  if (!loaded) {
    // The file changed since it was listed: it shows as what it now is, and nothing starts.
    for (std::size_t i = 0; i < list_.size(); ++i) {
      if (list_.entry(i).path != path) continue;
      list_.read_entry(i);
      refresh_row(i);
    }
    _apply_replay_filter();
    show_status(qt("Cannot open " + path.stem().string() + ": " + reason_of(loaded.error(), path)));
    return;
  }
  // Copied first, as close_browser clears picking_.
  const bool picked = picking_;
  close_browser();
  if (picked) {
    // The challenge is played on from before the turn that ended the recorded match.
    replays_.trim_final_turn();
    Q_EMIT replay_picked_for_challenge(loaded->match_data, QString::fromStdString(path.string()));
    return;
  }
  Q_EMIT loaded_replay(loaded->match_data);
}

void ReplayWindow::_on_missing_confirm() {
  // The exchange empties the pending path while taking it, so a second click on the button finds
  // nothing and loads nothing.
  const std::optional<std::filesystem::path> path = std::exchange(_pending_missing_char_replay, std::nullopt);
  missing_dialog_->hide();
  if (path) _load_replay_from_button(*path);
}

void ReplayWindow::_on_missing_cancel() {
  _pending_missing_char_replay.reset();
  missing_dialog_->hide();
}

void ReplayWindow::_on_old_version_confirm() {
  const std::optional<std::filesystem::path> path = std::exchange(_pending_old_version_replay, std::nullopt);
  old_version_dialog_->hide();
  if (path) _load_replay_from_button(*path);
}

void ReplayWindow::_on_old_version_cancel() {
  _pending_old_version_replay.reset();
  old_version_dialog_->hide();
}

// The flag is set before the list loads and survives rebuilds; close_browser clears it, whether a
// replay was opened or the browser was cancelled.
void ReplayWindow::pick_for_challenge() {
  picking_ = true;
  load_replays();
}

// The common way out. It drops both pending paths along with their dialogs, so a question left
// open cannot load a replay the next time the browser is shown, and hiding the window stops the
// pass.
void ReplayWindow::close_browser() {
  picking_ = false;
  _pending_missing_char_replay.reset();
  _pending_old_version_replay.reset();
  missing_dialog_->hide();
  old_version_dialog_->hide();
  hide();
}

void ReplayWindow::_on_cancel_pressed() {
  // Taken before close_browser resets it, as it decides below whether the main scene is reloaded.
  const bool picking = picking_;
  close_browser();
  Q_EMIT cancelled();
  // A challenge's pick goes back to the room it came from.
  if (picking) return;
  // A fresh main scene brings the main menu back.
  global_.reload();
}

void ReplayWindow::show_status(const QString& text) {
  status_label_->setText(text);
  status_label_->setVisible(!text.isEmpty());
}

// ---- File mode ----

void ReplayWindow::_on_file_manager_toggled(bool on) {
  replay_fm_active = on;
  fm_row_->setVisible(on);
  for (const QPointer<ReplayButton>& r : rows_) {
    if (r) r->set_toggle_visible(on);
  }
  if (on && !replay_fm_->is_open()) replay_fm_->_on_open_pressed();
  if (!on && replay_fm_->is_open()) replay_fm_->_on_close_pressed();
  // Leaving the file mode drops the picked file, so the choice does not carry over to the next
  // time.
  if (!on) replay_fm_->cur_item_path.clear();
}

// Reached by the player's own clicks, since set_ticked blocks the signal. ticked_ is what counts
// and the check box merely shows it, so ticks exist for entries without a row as well.
void ReplayWindow::_on_replay_toggled(std::size_t index, bool on) {
  if (index >= ticked_.size()) return;
  ticked_[index] = on;
  replay_fm_->persist_selected_list();
}

void ReplayWindow::set_all_ticked(bool on) {
  // Every listed entry, hidden rows and rows not made yet alike.
  for (std::size_t i = 0; i < ticked_.size(); ++i) ticked_[i] = on && removed_[i] == 0;
  apply_ticks_to_rows();
  // Ticks are a sort key in ACTIVE mode, so the rows are ordered anew.
  _sort_replay_buttons();
  replay_fm_->persist_selected_list();
}

void ReplayWindow::_on_all_on_pressed() { set_all_ticked(true); }

void ReplayWindow::_on_all_off_pressed() { set_all_ticked(false); }

void ReplayWindow::apply_ticks_to_rows() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (ReplayButton* r = rows_[i].data()) r->set_ticked(ticked(i));
  }
}

// Answers by filling result before it returns, which is why the connection is direct. Going
// through order_ gives the paths in display order and leaves out removed files, while ticked rows
// hidden by the filter are included.
void ReplayWindow::_on_get_data_requested(bool, engine::Dictionary& result) {
  engine::Array selected;
  for (std::size_t index : order_) {
    if (ticked(index)) selected.push_back(list_.entry(index).path.string());
  }
  result.set("data", engine::Dictionary{{"selected", selected}});
}

namespace {
// Stored data may have another shape: anything but an array gives an empty list, and items that
// are not strings are skipped.
std::vector<std::string> texts_of(const engine::Variant& value) {
  std::vector<std::string> texts;
  if (!value.is_array()) return texts;
  for (const engine::Variant& item : value.as_array()) {
    if (item.is_string()) texts.push_back(item.as_string());
  }
  return texts;
}
}  // namespace

// Replaces the ticks with the saved selection. The paths are also kept in
// _pending_replay_selection, because the list may not hold those files yet; load_replays ticks
// them from there when it builds.
void ReplayWindow::_on_apply_data_requested(const engine::Dictionary& data) {
  _pending_replay_selection = texts_of(data.get("selected"));
  const std::set<std::string> selection(_pending_replay_selection.begin(), _pending_replay_selection.end());
  for (std::size_t i = 0; i < ticked_.size(); ++i)
    ticked_[i] = removed_[i] == 0 && selection.count(list_.entry(i).path.string()) > 0;
  apply_ticks_to_rows();
}

// Returns the paths stored in the given list as they are, without checking that the files are
// listed or exist.
void ReplayWindow::_on_get_listed_requested(const engine::Dictionary& list_data, engine::Dictionary& result) {
  engine::Array paths;
  for (const std::string& path : texts_of(list_data.get("selected"))) paths.push_back(path);
  result.set("paths", paths);
}

// Compares normalized paths, so "a/./b.replay" finds "a/b.replay". This works on the text alone:
// the disk is not asked and links are not followed. Removed entries are passed over, so a file
// that comes back after a delete counts as new and leads to a rebuild.
std::optional<std::size_t> ReplayWindow::entry_of(const std::filesystem::path& path) const {
  const std::filesystem::path wanted = path.lexically_normal();
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (removed_[i] == 0 && list_.entry(i).path.lexically_normal() == wanted) return i;
  }
  return std::nullopt;
}

void ReplayWindow::_on_folder_updated(const QString& text) {
  const std::filesystem::path path(text.toStdString());
  if (const std::optional<std::size_t> index = entry_of(path)) {
    // Reads the entry even if it was read before, as the file's contents may have changed. A
    // result the worker still holds for it is then dropped when taken.
    list_.read_entry(*index);
    refresh_row(*index);
    _apply_replay_filter();
    return;
  }
  if (!text.contains(".replay")) return;
  // A pack brings many files at once: the list is built again once, after the import has finished,
  // and keeps its ticks through the saved selection.
  if (rebuild_queued_) return;
  rebuild_queued_ = true;
  // With this as its context the call is dropped if the window is destroyed first. The flag is
  // cleared before loading, so a file arriving later can queue another rebuild.
  QTimer::singleShot(0, this, [this] {
    rebuild_queued_ = false;
    load_replays();
  });
}

void ReplayWindow::_on_file_deleted(const QString& text) {
  const std::optional<std::size_t> index = entry_of(std::filesystem::path(text.toStdString()));
  if (!index) return;
  const std::size_t i = *index;
  const std::size_t generation = list_.generation();
  // Removed at the end of the frame, as the window may still be inside the row's own handler.
  QTimer::singleShot(0, this, [this, i, generation] {
    // Until this runs the list may have been built again, making i another file, or a second
    // signal may have removed the same entry; in both cases nothing is left to do.
    if (generation != list_.generation() || i >= removed_.size() || removed_[i] != 0) return;
    removed_[i] = 1;
    ticked_[i] = 0;
    // The entry stays in the list and is merely marked, because erasing it would shift the indices
    // that rows, ticks and the worker's results rely on.
    order_.erase(std::remove(order_.begin(), order_.end(), i), order_.end());
    // rows_made_ has to reach list_.size() for the pass to end. With 25 entries and 10 rows made,
    // deleting one without a row gives 11, and the 14 still to come bring it to 25. A row already
    // made was counted when it was made.
    if (rows_[i]) {
      delete rows_[i].data();
    } else {
      // Never to be made: it counts as done for the pass.
      ++rows_made_;
    }
    rows_[i] = nullptr;
  });
}

}  // namespace app
