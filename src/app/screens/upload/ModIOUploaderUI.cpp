/*
 * Builds and drives the upload form for one kind of content. The constructor lays out the
 * controls, then ties the client's signals to handlers that move the form between its states.
 * Those states rest on created_mod_id and uploading, which the buttons, the status line and the
 * progress pulse follow. A press on create checks the fields and hands them to the client; the
 * answer arrives later as a signal, and for a mod it opens the second step, sending the zip.
 * Device picks take a separate path, copied into the upload folder and listed in temp_copies until
 * they are removed.
 */
#include "app/screens/upload/ModIOUploaderUI.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/screens/repository/ModIOAccountBar.h"
#include "app/screens/repository/ModIOAuthWindow.h"
#include "files/FileManager.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/ModIOUploads.h"
#include "repository/TextCharacters.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The match is exact, so "Guide" with a capital also becomes "mod". Later code can therefore treat
// kind as one of three values and use a plain else for the last.
QString checked_kind(const QString& kind) {
  return kind == "guide" || kind == "collection" ? kind : QStringLiteral("mod");
}

// Hands back the same pointer with its concrete type, so a control can be created, named and
// stored in one expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Plain text is forced because Qt labels otherwise guess the format: an error text or name
// containing tags would be drawn as rich text.
QLabel* plain_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Only the part after the last dot counts: "pack.ZIP" passes, "pack.zip.txt" does not. The content
// of the file is not looked at.
bool has_zip_extension(const QString& path) { return QFileInfo(path).suffix().compare("zip", Qt::CaseInsensitive) == 0; }

// The error_code overload turns a failed lookup into false instead of an exception. A folder also
// gives false, since only regular files count.
bool file_exists(const QString& path) {
  std::error_code ec;
  return !path.isEmpty() && fs::is_regular_file(fs::path(path.toStdU16String()), ec);
}

}  // namespace

// kind is set first because build() and connect_client() branch on it. The timer is made after
// both, which works because the handlers using it run only on later signals. mobile_ is read
// before fit(), which picks the size from it.
ModIOUploaderUI::ModIOUploaderUI(const QString& kind_in, Services services, QWidget* parent)
    : Window(parent), kind(checked_kind(kind_in)), services_(std::move(services)) {
  setObjectName("ModIOUploaderUI");
  build();
  connect_client();
  pulse_timer_ = new QTimer(this);
  // 16 ms gives roughly 60 steps a second; tick() measures the real time between them, so a late
  // timer does not slow the pulse.
  pulse_timer_->setInterval(16);
  connect(pulse_timer_, &QTimer::timeout, this, &ModIOUploaderUI::tick);
  if (services_.global) {
    connect(services_.global, &Global::mobile_ui_changed, this, [this](bool mobile) { adjust_ui(mobile); });
    mobile_ = services_.global->mobile_ui;
  }
  fit();
  hide();
}

ModIOUploaderUI::~ModIOUploaderUI() { remove_temp_copies(); }

QString ModIOUploaderUI::kind_title() const { return kind.left(1).toUpper() + kind.mid(1); }

// Makes only the controls that the kind needs. The others stay null, and that null is what the
// rest of the class tests, so a new kind-specific control needs the same test wherever it is used.
void ModIOUploaderUI::build() {
  setAttribute(Qt::WA_StyledBackground);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(10, 8, 10, 8);
  root->setSpacing(4);

  auto* top = new QHBoxLayout();
  title = named(plain_label(QString("Upload %1 to Trovix").arg(kind_title()), this), "Title");
  account_bar = named(new ModIOAccountBar(services_.auth, services_.modio, this), "AccountBar");
  close_btn = named(new QPushButton("Close", this), "CloseBtn");
  // Close and Cancel both hide the form; what tells them apart is what happens to a send under way.
  close_btn->setToolTip("Hide this window. An upload under way goes on.");
  top->addWidget(title, 1);
  top->addWidget(account_bar);
  top->addWidget(close_btn);
  root->addLayout(top);

  fields = named(new QWidget(this), "Fields");
  auto* grid = new QGridLayout(fields);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  int row = 0;
  // The grid has three columns: label, field, button. Without a button the field spans the last
  // two, so all fields end at the same right edge.
  const auto add_row = [&](QWidget* label, QWidget* field, QWidget* extra = nullptr) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, extra ? 1 : 2);
    if (extra) grid->addWidget(extra, row, 2);
    ++row;
  };
  name_label = named(plain_label(QString("%1 Name:").arg(kind_title()), fields), "NameLabel");
  name_edit = named(new QLineEdit(fields), "NameEdit");
  name_edit->setPlaceholderText(QString("My %1").arg(kind_title()));
  add_row(name_label, name_edit);
  summary_edit = named(new QLineEdit(fields), "SummaryEdit");
  add_row(plain_label("Summary:", fields), summary_edit);
  description_edit = named(new QPlainTextEdit(fields), "DescriptionEdit");
  description_edit->setFixedHeight(44);
  add_row(plain_label("Description:", fields), description_edit);
  if (!is_collection()) {
    tags_edit = named(new QLineEdit(fields), "TagsEdit");
    tags_edit->setPlaceholderText("tag, another tag");
    add_row(plain_label("Tags:", fields), tags_edit);
  }
  logo_edit = named(new QLineEdit(fields), "LogoEdit");
  logo_browse = named(new QPushButton("Browse", fields), "LogoBrowse");
  add_row(plain_label("Logo:", fields), logo_edit, logo_browse);
  if (is_mod()) {
    zip_edit = named(new QLineEdit(fields), "ZipEdit");
    zip_browse = named(new QPushButton("Browse", fields), "ZipBrowse");
    add_row(plain_label("Mod zip:", fields), zip_edit, zip_browse);
    auto* versions = new QWidget(fields);
    auto* vl = new QHBoxLayout(versions);
    vl->setContentsMargins(0, 0, 0, 0);
    version_edit = named(new QLineEdit(versions), "VersionEdit");
    version_edit->setMaximumWidth(70);
    changelog_edit = named(new QLineEdit(versions), "ChangelogEdit");
    vl->addWidget(version_edit);
    vl->addWidget(plain_label("Changelog:", versions));
    vl->addWidget(changelog_edit, 1);
    add_row(plain_label("Version:", fields), versions);
  }
  if (is_collection()) {
    mod_ids_edit = named(new QLineEdit(fields), "ModIdsEdit");
    mod_ids_edit->setPlaceholderText("101, 102");
    add_row(plain_label("Mod IDs:", fields), mod_ids_edit);
    visible_switch = named(new QCheckBox("Visible", fields), "VisibleSwitch");
    // The checkbox carries its own caption, so it bypasses add_row and must advance row itself;
    // otherwise a row added after it would land in the same cells.
    grid->addWidget(visible_switch, row++, 1);
  }
  grid->setColumnStretch(1, 1);
  root->addWidget(fields, 1);
  // Takes the room while signed out (the fields hidden), so the buttons stay at the bottom, apart from
  // Close at the top.
  root->addStretch(0);

  if (is_mod()) {
    progress_row = named(new QWidget(this), "ProgressRow");
    auto* pl = new QHBoxLayout(progress_row);
    pl->setContentsMargins(0, 0, 0, 0);
    progress_bar = named(new QProgressBar(progress_row), "ProgressBar");
    // Matches the range of pulse, which tick() keeps from 0 up to, but not including, 100.
    progress_bar->setRange(0, 100);
    progress_bar->setTextVisible(false);
    progress_text = named(plain_label("0 / 0 MB", progress_row), "ProgressText");
    pl->addWidget(progress_bar, 1);
    pl->addWidget(progress_text);
    root->addWidget(progress_row);
  }

  auto* buttons = new QHBoxLayout();
  if (is_mod()) {
    create_btn = named(new QPushButton("Create Mod", this), "CreateModBtn");
    upload_file_btn = named(new QPushButton("Upload File", this), "UploadFileBtn");
  } else {
    create_btn = named(new QPushButton(QString("Upload %1").arg(kind_title()), this), "CreateBtn");
  }
  cancel_btn = named(new QPushButton("Cancel", this), "CancelBtn");
  cancel_btn->setToolTip("Stop any upload under way, clear the form and close.");
  buttons->addWidget(create_btn);
  if (upload_file_btn) buttons->addWidget(upload_file_btn);
  buttons->addStretch(1);
  buttons->addWidget(cancel_btn);
  root->addLayout(buttons);
  status = named(plain_label("", this), "Status");
  status->setWordWrap(true);
  root->addWidget(status);

  // Kept inside the form, so the dialogs scale with the game's screen.
  const auto make_dialog = [this](const char* name, const QString& filter) {
    auto* dialog = named(new QFileDialog(this), name);
    // A native dialog is a window of the operating system and could not be placed inside the form.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    // QFileDialog is a top-level window by default; plain widget flags make it an ordinary child
    // that is positioned within its parent.
    dialog->setWindowFlags(Qt::Widget);
    dialog->hide();
    return dialog;
  };
  logo_dialog = make_dialog("LogoDialog", "Images (*.png *.jpg *.jpeg *.webp)");
  connect(logo_dialog, &QFileDialog::fileSelected, this, &ModIOUploaderUI::_on_logo_chosen);
  if (is_mod()) {
    zip_dialog = make_dialog("ZipDialog", "Mod zips (*.zip)");
    connect(zip_dialog, &QFileDialog::fileSelected, this, &ModIOUploaderUI::_on_zip_chosen);
  }

  connect(close_btn, &QPushButton::clicked, this, &ModIOUploaderUI::close_menu);
  connect(create_btn, &QPushButton::clicked, this, &ModIOUploaderUI::on_create_pressed);
  if (upload_file_btn) connect(upload_file_btn, &QPushButton::clicked, this, &ModIOUploaderUI::on_upload_file_pressed);
  connect(cancel_btn, &QPushButton::clicked, this, &ModIOUploaderUI::on_cancel_pressed);
  connect(logo_browse, &QPushButton::clicked, this, [this] { browse("logo"); });
  if (zip_browse) connect(zip_browse, &QPushButton::clicked, this, [this] { browse("zip"); });
  // Signing in and signing out share one handler, because refresh_auth_state() reads the current
  // state afresh instead of relying on which signal came.
  connect(account_bar, &ModIOAccountBar::signed_in, this, &ModIOUploaderUI::refresh_auth_state);
  connect(account_bar, &ModIOAccountBar::signed_out, this, &ModIOUploaderUI::refresh_auth_state);

  if (UIManager* ui = UIManager::instance()) {
    QList<UIManager::ElementEntry> elements{close_btn, name_edit, summary_edit, description_edit,
                                            logo_edit, logo_browse, create_btn, cancel_btn};
    // Kind-specific controls are added only where build() made them, so no null pointer enters the
    // list.
    if (tags_edit) elements << tags_edit;
    if (is_mod()) elements << zip_edit << zip_browse << upload_file_btn << version_edit << changelog_edit;
    if (is_collection()) elements << mod_ids_edit << visible_switch;
    ui->register_menu(this, elements);
  }
}

// Without both services client_ stays null and the form still opens; the methods that send or
// cancel test for it. The client is a child of the form and is destroyed with it.
void ModIOUploaderUI::connect_client() {
  if (!services_.modio || !services_.auth) return;
  client_ = new repository::ModIOUploadAPI(*services_.modio, *services_.auth, this);
  using API = repository::ModIOUploadAPI;
  // The three created signals have the same shape, so one adapter serves them all and passes on
  // only the id.
  const auto created = [this](qint64 id, const QJsonObject&) { on_created(id); };
  if (kind == "mod") {
    connect(client_, &API::mod_created, this, created);
    connect(client_, &API::mod_create_failed, this, &ModIOUploaderUI::on_create_failed);
    // The clock starts before the timer, so the first tick measures from here. The text shows the
    // total size, not the amount sent: 5242880 bytes reads "5.0 MB".
    connect(client_, &API::file_upload_started, this, [this](qint64 total) {
      uploading = true;
      progress_bar->setValue(0);
      pulse = 0.0;
      pulse_clock_.start();
      pulse_timer_->start();
      progress_text->setText(QString::asprintf("%.1f MB", static_cast<double>(total) / 1048576.0));
    });
    // The create button stays off because the mod now exists, while the file button comes back so
    // that another file can be sent to it. The pulse timer is not stopped here; tick() stops it
    // once uploading is false.
    connect(client_, &API::file_upload_done, this, [this](qint64 modfile_id, const QJsonObject&) {
      uploading = false;
      progress_row->hide();
      upload_file_btn->setEnabled(true);
      create_btn->setEnabled(false);
      set_status(QString("Upload complete! Modfile ID: %1").arg(modfile_id));
      Q_EMIT upload_complete();
    });
    // Which button returns depends on how far the form got: with a mod id the file can be retried,
    // without one the mod must be created first.
    connect(client_, &API::file_upload_failed, this, [this](const QString& error) {
      uploading = false;
      progress_row->hide();
      upload_file_btn->setEnabled(created_mod_id != 0);
      create_btn->setEnabled(created_mod_id == 0);
      set_status("Upload failed: " + error);
    });
  } else if (kind == "guide") {
    connect(client_, &API::guide_created, this, created);
    connect(client_, &API::guide_create_failed, this, &ModIOUploaderUI::on_create_failed);
  } else {
    connect(client_, &API::collection_created, this, created);
    connect(client_, &API::collection_create_failed, this, &ModIOUploaderUI::on_create_failed);
  }
}

fs::path ModIOUploaderUI::upload_dir() const { return services_.user_dir / UPLOAD_TEMP_DIR; }

void ModIOUploaderUI::set_status(const QString& text) { status->setText(text); }

// The last two calls must keep this order: reset() turns the create button on regardless of
// sign-in, and refresh_auth_state() then corrects it and writes the opening status.
void ModIOUploaderUI::open() {
  logo_dialog->hide();
  if (zip_dialog) zip_dialog->hide();
  fit();
  show();
  raise();
  reset();
  refresh_auth_state();
}

void ModIOUploaderUI::close_menu() {
  // Forgetting the target makes _on_file_picked() ignore a pick that arrives after the form was
  // closed.
  picker_target.clear();
  logo_dialog->hide();
  if (zip_dialog) zip_dialog->hide();
  remove_temp_copies();
  hide();
}

void ModIOUploaderUI::adjust_ui(bool is_mobile) {
  mobile_ = is_mobile;
  fit();
}

// Centres the form in its parent, or in the game's base resolution when it has none. The desktop
// size is fixed; on mobile it shrinks to leave a margin of 8 on each side. A 480 x 320 parent
// gives 464 x 304 at (8, 8). The lower bound of 1 keeps the size positive in a tiny parent.
void ModIOUploaderUI::fit() {
  int w = WINDOW_WIDTH;
  int h = WINDOW_HEIGHT;
  const QSize screen = parentWidget() ? parentWidget()->size() : QSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  const int margin = static_cast<int>(2 * MOBILE_SCREEN_MARGIN);
  if (mobile_) {
    w = std::max(1, std::min(w, screen.width() - margin));
    h = std::max(1, std::min(h, screen.height() - margin));
  }
  setGeometry((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
}

// Derives field visibility, buttons and status from the sign-in state, created_mod_id and
// uploading. The status goes by priority: signed out, then a mod waiting for its file, then the
// hint to fill in the form. With an upload running and no mod id, the present message is left
// alone.
void ModIOUploaderUI::refresh_auth_state() {
  account_bar->refresh();
  const bool signed_in = services_.auth && services_.auth->is_logged_in();
  fields->setVisible(signed_in);
  create_btn->setEnabled(signed_in && !uploading && created_mod_id == 0);
  if (upload_file_btn) upload_file_btn->setEnabled(signed_in && created_mod_id != 0);
  if (!signed_in)
    set_status(QString("Sign in to Trovix to upload a %1.").arg(kind));
  else if (created_mod_id != 0)
    set_status(QString("Ready to upload a file for mod ID %1.").arg(created_mod_id));
  else if (!uploading)
    set_status("Fill in the form and click " + create_btn->text());
}

// Returns the form to its first state but does not tell the client to stop; on_cancel_pressed()
// does that beforehand.
void ModIOUploaderUI::reset() {
  remove_temp_copies();
  // The list holds edits of every kind, so those this form did not build are null and skipped.
  for (QLineEdit* edit : {name_edit, summary_edit, tags_edit, logo_edit, zip_edit, mod_ids_edit})
    if (edit) edit->clear();
  description_edit->clear();
  if (visible_switch) {
    // Blocks the toggled signal, so clearing the box is not taken for a user's change.
    const QSignalBlocker quiet(visible_switch);
    visible_switch->setChecked(false);
  }
  if (version_edit) version_edit->setText("1.0");
  if (changelog_edit) changelog_edit->setText("Initial release");
  if (progress_row) {
    progress_row->hide();
    progress_bar->setValue(0);
    progress_text->setText("0 / 0 MB");
  }
  create_btn->setEnabled(true);
  if (upload_file_btn) upload_file_btn->setEnabled(false);
  created_mod_id = 0;
  uploading = false;
  pulse_timer_->stop();
}

// The repeat check is case-sensitive: "a, b,,a, A" gives "a", "b", "A".
QStringList ModIOUploaderUI::parse_tags(const QString& text) {
  QStringList tags;
  for (const QString& piece : text.split(',')) {
    const QString tag = piece.trimmed();
    if (!tag.isEmpty() && !tags.contains(tag, Qt::CaseSensitive)) tags << tag;
  }
  return tags;
}

// "101 102,103" gives three ids, and empty text gives an empty list and true. On failure *ids is
// left untouched, because the results are gathered in a local list first. Repeats are kept.
bool ModIOUploaderUI::parse_mod_ids(const QString& text, QList<std::int64_t>* ids) {
  static const QRegularExpression separators("[\\s]");
  static const QRegularExpression whole("^[+-]?[0-9]+$");
  QList<std::int64_t> out;
  QString joined = text;
  joined.replace(separators, ",");
  for (const QString& piece : joined.split(',')) {
    const QString id = piece.trimmed();
    if (id.isEmpty()) continue;
    bool ok = false;
    const qlonglong value = id.toLongLong(&ok);
    // The pattern admits only digits with an optional sign; ok also turns false for a number too
    // large for 64 bits.
    if (!whole.match(id).hasMatch() || !ok) return false;
    out << value;
  }
  if (ids) *ids = out;
  return true;
}

// Reports the first failed check and sends nothing until all have passed. The call to the client
// is only a request: the outcome comes through on_created() or on_create_failed().
void ModIOUploaderUI::on_create_pressed() {
  if (uploading) return;
  const QString name = name_edit->text().trimmed();
  const QString summary = summary_edit->text().trimmed();
  const QString description = description_edit->toPlainText().trimmed();
  const QString logo = logo_edit->text().trimmed();
  const QStringList tags = tags_edit ? parse_tags(tags_edit->text()) : QStringList();
  QList<std::int64_t> mod_ids;
  // Returns void, so "return fail(...)" shows the message and leaves the handler in one statement.
  const auto fail = [this](const QString& message) {
    set_status(message);
    return;
  };
  if (kind == "mod") {
    if (name.isEmpty()) return fail("Mod name is required");
    if (summary.isEmpty()) return fail("Summary is required");
    if (!file_exists(logo)) return fail("Select a logo image");
  } else {
    if (name.isEmpty()) return fail(QString("%1 name is required").arg(kind_title()));
    if (!file_exists(logo)) return fail("Select a logo image");
  }
  using repository::character_count;
  if (kind == "guide") {
    if (character_count(name) > 70) return fail("Guide names can be at most 70 characters");
    // Both bounds are inclusive: 20 and 250 characters pass, 19 and 251 do not.
    if (character_count(summary) < 20 || character_count(summary) > 250) return fail("The summary must be between 20 and 250 characters");
    if (description.isEmpty()) return fail("A description is required");
    if (tags.isEmpty()) return fail("Add at least one tag");
    // Counted after parse_tags() has dropped repeats, so a tag typed twice uses one of the seven
    // places.
    if (tags.size() > 7) return fail("Guides can have at most 7 tags");
  }
  if (kind == "collection") {
    if (character_count(name) > 50) return fail("Collection names can be at most 50 characters");
    if (character_count(summary) > 250) return fail("The summary can be at most 250 characters");
    if (character_count(description) > 50000) return fail("The description is too long");
    if (!parse_mod_ids(mod_ids_edit->text(), &mod_ids)) return fail("Mod IDs must be whole numbers");
  }
  // Tested after the fields, so mistakes in the form are reported first even when there is no
  // client.
  if (!client_) return fail(QString("Sign in to Trovix to upload a %1.").arg(kind));
  create_btn->setEnabled(false);
  // A mod leaves uploading false here; for a mod the flag is set when the file transfer starts. A
  // guide or collection is sent in one step, so it is set at once.
  if (kind == "mod") {
    set_status("Creating mod on Trovix...");
    client_->create_mod(name, summary, description, logo, tags);
  } else if (kind == "guide") {
    uploading = true;
    set_status("Uploading guide...");
    client_->create_guide(name, summary, description, logo, tags);
  } else {
    uploading = true;
    set_status("Uploading collection...");
    client_->create_collection(name, summary, description, logo, mod_ids, visible_switch->isChecked());
  }
}

// Second step for a mod; it needs the id that on_created() stored. The path is checked again at
// the press because it can be typed by hand or the file may have gone since it was chosen.
void ModIOUploaderUI::on_upload_file_pressed() {
  if (created_mod_id == 0) return set_status("Create mod first");
  const QString zip = zip_edit->text().trimmed();
  if (!file_exists(zip)) return set_status("Select a valid mod zip file");
  if (!has_zip_extension(zip)) return set_status("Only .zip files can be uploaded");
  if (!client_) return;
  progress_row->show();
  progress_bar->setValue(0);
  // Stands until the client reports the start of the transfer, which replaces it with the file's
  // size.
  progress_text->setText("Uploading...");
  upload_file_btn->setEnabled(false);
  create_btn->setEnabled(false);
  set_status("Uploading file...");
  const QString version = version_edit->text().trimmed();
  // An emptied version field falls back to "1.0", the same value reset() fills in.
  client_->upload_file(created_mod_id, zip, version.isEmpty() ? QStringLiteral("1.0") : version,
                       changelog_edit->text().trimmed(), true);
}

// For a guide or collection this is the end, so upload_complete is emitted here. A mod still lacks
// its file: the id is kept, the file button opens, and the signal waits for the finished transfer.
void ModIOUploaderUI::on_created(qint64 id) {
  uploading = false;
  create_btn->setEnabled(false);
  if (kind == "mod") {
    created_mod_id = id;
    upload_file_btn->setEnabled(true);
    set_status(QString("Mod created (ID: %1). Now upload the mod file.").arg(id));
  } else {
    set_status(QString("%1 uploaded (ID: %2).").arg(kind_title()).arg(id));
    Q_EMIT upload_complete();
  }
}

// The fields keep their text, so the user can correct them and press again.
void ModIOUploaderUI::on_create_failed(const QString& error) {
  uploading = false;
  create_btn->setEnabled(true);
  set_status("Failed to create: " + error);
}

// Cancelling comes before reset(), so any state or message changed during the cancel is
// overwritten by the cleared form.
void ModIOUploaderUI::on_cancel_pressed() {
  if (client_) client_->cancel_upload();
  uploading = false;
  reset();
  refresh_auth_state();
  close_menu();
}

// Shows activity, not real progress: the bar fills and starts over until the transfer ends. The
// timer is stopped from here once uploading is false.
void ModIOUploaderUI::tick() {
  if (!uploading || !is_mod()) {
    if (!uploading) pulse_timer_->stop();
    return;
  }
  const double seconds = static_cast<double>(pulse_clock_.restart()) / 1000.0;
  // 80 units a second fills the bar in 1.25 s. From 99, a step of 16 ms adds 1.28, giving 100.28,
  // which wraps to 0.28 and shows as 0.
  pulse += 80.0 * seconds;
  while (pulse >= 100.0) pulse -= 100.0;
  progress_bar->setValue(static_cast<int>(pulse));
}

// A device picker answers later through one shared callback, so the target is remembered first.
// The built-in dialogs need no such note, as each has its own slot.
void ModIOUploaderUI::browse(const QString& target) {
  if (services_.android_picker) {
    picker_target = target;
    services_.android_picker("*/*");
    return;
  }
  QFileDialog* dialog = target == "zip" ? zip_dialog : logo_dialog;
  // A form without a zip row has no zip dialog.
  if (!dialog) return;
  const QSize screen = parentWidget() ? parentWidget()->size() : size();
  const int w = screen.width() * 8 / 10;
  const int h = screen.height() * 8 / 10;
  // Over the whole game screen, not only the form.
  dialog->setParent(parentWidget() ? parentWidget() : this, Qt::Widget);
  // Takes 80 percent of the parent each way, centred: 1280 x 720 gives 1024 x 576 at (128, 72).
  dialog->setGeometry((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
  // setParent() hides a widget, so show() must follow it even if the dialog was open before.
  dialog->show();
  dialog->raise();
}

void ModIOUploaderUI::_on_logo_chosen(const QString& path) {
  logo_edit->setText(path);
  logo_dialog->hide();
}

void ModIOUploaderUI::_on_zip_chosen(const QString& path) {
  if (zip_dialog) zip_dialog->hide();
  if (!zip_edit) return;
  if (has_zip_extension(path)) {
    zip_edit->setText(path);
  } else {
    // A refused pick also clears the earlier path, so the error does not stand beside an older zip
    // that would still be sent.
    zip_edit->clear();
    set_status("Only .zip files can be uploaded");
  }
}

// Any error or doubt gives false, so a file is kept rather than deleted on an uncertain answer.
bool ModIOUploaderUI::may_remove(const fs::path& file, const fs::path& dir) {
  std::error_code ec;
  if (file.empty() || dir.empty()) return false;
  // symlink_status() looks at the link itself, where status() would follow it and report the
  // target as a regular file.
  const fs::file_status link = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(link)) return false;
  const fs::path base = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) return false;
  // Both paths are made absolute and resolved the same way before they are compared. A path such
  // as "modio_uploads/../saves/a.dat" becomes "saves/a.dat" beside the folder and is refused,
  // though its text starts with the folder's name.
  const fs::path target = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec || target == base) return false;
  return files::FileManager::_path_within(base, target);
}

// Deletions of picked files and copies go through this check. A failed removal is ignored: the
// file stays and the form carries on.
void ModIOUploaderUI::remove_file(const QString& path) {
  const fs::path file(path.toStdU16String());
  if (!may_remove(file, upload_dir())) return;
  std::error_code ec;
  fs::remove(file, ec);
}

void ModIOUploaderUI::remove_temp_copies() {
  for (const QString& path : temp_copies) remove_file(path);
  temp_copies.clear();
}

// Takes the pick over into the upload folder and puts the copy's path in the matching field. Each
// early return leaves the field's earlier text as it was.
void ModIOUploaderUI::_on_file_picked(const QString& path, const QString& /*type*/) {
  if (picker_target.isEmpty()) return;
  const QString target = picker_target;
  // Cleared before the checks, so a pick that fails does not leave a request open for a later,
  // unrelated one.
  picker_target.clear();
  std::error_code ec;
  const fs::path source(path.toStdU16String());
  if (path.isEmpty() || !fs::is_regular_file(source, ec)) return set_status("Couldn't read the selected file.");
  const std::string safe =
      files::FileManager::_safe_name(source.filename().string(), "upload.bin");
  // Each target has its own subfolder, so a logo and a zip with the same file name do not
  // overwrite each other.
  const fs::path folder = upload_dir() / target.toStdString();
  fs::create_directories(folder, ec);
  // Judges by the result instead of by ec, so a folder that already exists is as good as a new
  // one.
  if (!fs::is_directory(folder, ec)) return set_status("Couldn't prepare the upload folder.");
  const fs::path destination = folder / (safe.empty() ? std::string("upload.bin") : safe);
  // The picker may hand back the very file at the destination. Copying it onto itself would fail,
  // and removing the source afterwards would delete the only copy.
  const bool same = fs::exists(destination, ec) && fs::equivalent(source, destination, ec);
  if (!same) {
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) return set_status("Couldn't copy the selected file.");
    // The picker's own copy goes only when it lies in the upload folder: any other path it hands back
    // may be the user's file itself.
    remove_file(path);
  }
  const QString dest = QString::fromStdU16String(destination.u16string());
  // Tests the final name, not the picked one, because cleaning may have replaced it: "upload.bin"
  // is refused here and its copy removed at once.
  if (target == "zip" && !has_zip_extension(dest)) {
    remove_file(dest);
    return set_status("Only .zip files can be uploaded");
  }
  // Picking the same name twice lists it twice; this is harmless, since may_remove() refuses the
  // second entry once the file is gone.
  temp_copies << dest;
  (target == "zip" && zip_edit ? zip_edit : logo_edit)->setText(dest);
  set_status("Selected " + QString::fromStdU16String(destination.filename().u16string()));
}

}  // namespace app
