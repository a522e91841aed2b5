/*
 * Builds the Workshop upload form, checks what the upload folder holds and passes the form's
 * contents to the uploader. The constructor makes the widgets and names them, and later code finds
 * many of them again by those names. init() fills the tag map once, before the first refresh needs
 * it. refresh() reloads saved fields, rescans the folder and sets four flags: preview, zip, name
 * and tag. Those flags, together with both store pointers, decide whether Upload is enabled.
 * Pressing Upload saves, rescans and starts an uploader, whose signals come back to the id field,
 * the link and the status label.
 */
#include "app/screens/upload/WorkshopMenu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/kit/FolderOpener.h"
#include "engine/Files.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/workshop/Workshop.h"

namespace app {

namespace fs = std::filesystem;

namespace {
// 16u << 20 is 16,777,216 bytes, the limit handed to read_file; it also keeps the later cast of
// the size to int in range.
constexpr std::size_t MAX_PREVIEW_BYTES = 16u << 20;
constexpr const char* LINK_COLOR = "#8fd0ff";
constexpr const char* AI_HELP_TEXT =
    "Tick \"Contains AI Images\" or \"Contains AI Code\" when generated pictures or generated code are part "
    "of the mod, so players can choose what they install.";

// The object name is the key label() searches by. Plain text format makes store errors and file
// names appear literally, even when they contain angle brackets.
QLabel* make_label(const char* name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

QPushButton* make_button(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}
}  // namespace

WorkshopMenu::WorkshopMenu(Global& global, store::Steam* steam, const store::SteamKestro* kestro, QWidget* parent)
    : QWidget(parent),
      global_(global),
      steam_(steam),
      kestro_(kestro),
      dir_(fs::absolute(global.data_dir() / std::string(repository::MOD_UPLOAD_FOLDER))) {
  setObjectName("WorkshopMenu");
  // A QWidget subclass paints its style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#WorkshopMenu { background-color: #1f2430; }");
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(8, 6, 8, 6);

  auto* left = new QVBoxLayout();
  auto* info = make_label("InfoLabel", "Mod name and description", this);
  left->addWidget(info);
  name_ = new QLineEdit(this);
  name_->setObjectName("ModName");
  name_->setPlaceholderText("mod name");
  name_->setMaxLength(128);
  left->addWidget(name_);
  auto* name_missing = make_label("ModNameMissingLabel", "the mod needs a name", this);
  left->addWidget(name_missing);
  desc_ = new QPlainTextEdit(this);
  desc_->setObjectName("ModDesc");
  desc_->setPlaceholderText("description");
  left->addWidget(desc_, 1);
  id_ = new QLineEdit(this);
  id_->setObjectName("ModID");
  id_->setPlaceholderText("item id (empty for a new item)");
  // 20 characters hold any positive 64-bit number; the longest signed one has 19 digits.
  id_->setMaxLength(20);
  left->addWidget(id_);
  notes_ = new QLineEdit(this);
  notes_->setObjectName("ModUpdateNotes");
  notes_->setPlaceholderText("change note");
  notes_->setMaxLength(8000);
  left->addWidget(notes_);
  auto* tags_row = new QHBoxLayout();
  tags_row->addWidget(make_label("TagsLabel", "Tags", this));
  tags_row->addWidget(make_label("TagsMissingLabel", "pick at least one tag", this));
  tags_row->addStretch(1);
  QPushButton* ai_help = make_button("AIHelpButton", "about AI tags", this);
  tags_row->addWidget(ai_help);
  left->addLayout(tags_row);
  auto* tags = new QWidget(this);
  tags->setObjectName("TagsContainer");
  auto* grid = new QGridLayout(tags);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  int n = 0;
  for (const repository::WorkshopTag& t : repository::workshop_tags()) {
    auto* toggle = new QCheckBox(t.text, tags);
    toggle->setObjectName(t.toggle);
    // Three toggles per row, filled left to right: index 4 lands in row 1, column 1.
    grid->addWidget(toggle, n / 3, n % 3);
    ++n;
  }
  left->addWidget(tags);
  root->addLayout(left, 3);

  auto* right = new QVBoxLayout();
  right->addWidget(make_label("LocalLabel", "Files in modupload", this));
  preview_ = new QLabel(this);
  preview_->setObjectName("PreviewImage");
  // The fixed size keeps the column from shifting when the picture is cleared or replaced.
  preview_->setFixedSize(PREVIEW_BOX, PREVIEW_BOX);
  preview_->setAlignment(Qt::AlignCenter);
  right->addWidget(preview_, 0, Qt::AlignHCenter);
  right->addWidget(make_label("PreviewFoundLabel", "", this));
  right->addWidget(make_label("ZipFoundLabel", "", this));
  upload_ = make_button("UploadButton", "Upload", this);
  right->addWidget(upload_);
  link_ = new QLabel(this);
  link_->setObjectName("WorkshopItemLink");
  link_->setTextFormat(Qt::RichText);
  link_->setAlignment(Qt::AlignCenter);
  link_->hide();
  right->addWidget(link_);
  auto* status = make_label("UploadStatusLabel", "", this);
  status->hide();
  right->addWidget(status);
  right->addStretch(1);
  auto* buttons = new QGridLayout();
  QPushButton* back = make_button("BackButton", "Back", this);
  open_folder_ = make_button("OpenFolderButton", "Open Folder", this);
  QPushButton* refresh_button = make_button("RefreshButton", "Refresh", this);
  QPushButton* save_button = make_button("SaveButton", "Save", this);
  QPushButton* visit = make_button("VisitWorkshopButton", "Visit Workshop", this);
  buttons->addWidget(back, 0, 0);
  buttons->addWidget(open_folder_, 0, 1);
  buttons->addWidget(refresh_button, 1, 0);
  buttons->addWidget(save_button, 1, 1);
  buttons->addWidget(visit, 2, 0, 1, 2);
  right->addLayout(buttons);
  root->addLayout(right, 2);

  ai_help_ = new QWidget(this);
  ai_help_->setObjectName("AIDisclosureHelp");
  ai_help_->setAttribute(Qt::WA_StyledBackground);
  ai_help_->setStyleSheet("#AIDisclosureHelp { background-color: #2b3142; border: 1px solid #ffffff; }");
  auto* help_layout = new QVBoxLayout(ai_help_);
  help_layout->addWidget(make_label("AIHelpText", AI_HELP_TEXT, ai_help_));
  help_layout->addWidget(make_button("AIHelpClose", "Close", ai_help_), 0, Qt::AlignRight);
  // The help panel belongs to no layout, so it floats over the form at this place and needs
  // raise() when shown.
  ai_help_->setGeometry(120, 100, 400, 120);
  ai_help_->hide();

  // Connected before any text is loaded, so typing and the setText in refresh() both reach
  // name_check().
  connect(name_, &QLineEdit::textChanged, this, [this] { name_check(); });
  connect(upload_, &QPushButton::clicked, this, &WorkshopMenu::_on_UploadButton_pressed);
  connect(back, &QPushButton::clicked, this, [this] {
    if (isVisible()) Q_EMIT back_requested();
  });
  connect(open_folder_, &QPushButton::clicked, this, [this] { show_folder(dir_); });
  connect(refresh_button, &QPushButton::clicked, this, [this] { refresh(true); });
  connect(save_button, &QPushButton::clicked, this, &WorkshopMenu::save);
  connect(visit, &QPushButton::clicked, this, &WorkshopMenu::_on_VisitWorkshopButton_pressed);
  // The label does not open links itself; Qt then emits linkActivated, and the platform opener
  // takes the address.
  connect(link_, &QLabel::linkActivated, this, [](const QString& target) { platform_url_opener()(QUrl(target)); });
}

WorkshopMenu::~WorkshopMenu() = default;

// Gives null for an unknown name, and for every name until init() has filled the map.
QCheckBox* WorkshopMenu::tag_toggle(const std::string& toggle) const {
  const auto it = toggles_.find(toggle);
  return it == toggles_.end() ? nullptr : it->second;
}

// Searches all descendants by object name. Callers use the result unchecked, so a name changed in
// the constructor must change at its callers too.
QLabel* WorkshopMenu::label(const char* name) const { return findChild<QLabel*>(name); }

void WorkshopMenu::set_color(QLabel* l, const char* color) { l->setStyleSheet(QString("color: %1;").arg(color)); }

// Each opening reloads the saved data, so edits that were not saved are replaced whenever a saved
// file can be read.
void WorkshopMenu::show_form() {
  // Running init() twice would connect every toggle and help button a second time.
  if (!initialized) init();
  show();
  raise();
  refresh();
}

void WorkshopMenu::init() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, so the form opens even if the folder
  // cannot be made.
  fs::create_directories(dir_, ec);
  for (const repository::WorkshopTag& t : repository::workshop_tags()) {
    // The constructor named its check boxes from this same list, so each lookup finds its box.
    QCheckBox* toggle = findChild<QCheckBox*>(t.toggle);
    toggles_[t.toggle] = toggle;
    connect(toggle, &QCheckBox::toggled, this, [this] { tag_check(); });
  }
  connect(findChild<QPushButton*>("AIHelpButton"), &QPushButton::clicked, ai_help_, [this] {
    ai_help_->show();
    ai_help_->raise();
  });
  connect(findChild<QPushButton*>("AIHelpClose"), &QPushButton::clicked, ai_help_, &QWidget::hide);
  initialized = true;
  // Must follow the loop above: refresh() restores tags through toggles_, which would still be
  // empty.
  refresh();
  open_folder_->setVisible(!global_.is_mobile_device);
}

// With load_saved false the typed fields and ticks stay, and only the folder and the flags are
// evaluated again. The change note is never restored from the saved data.
void WorkshopMenu::refresh(bool load_saved) {
  if (load_saved) {
    if (const std::optional<repository::ModUploadData> data = repository::load_mod_data(dir_)) {
      id_->setText(QString::fromStdString(data->id));
      name_->setText(QString::fromStdString(data->name));
      desc_->setPlainText(QString::fromStdString(data->desc));
      // Everything is unticked first, so the saved list replaces the ticks instead of adding to
      // them: with A and B ticked and only B saved, A ends up off. Signals are blocked because
      // tag_check() runs once at the end anyway.
      for (auto& [name, toggle] : toggles_) {
        const QSignalBlocker block(toggle);
        toggle->setChecked(false);
      }
      // Saved tags are display texts, mapped here to toggle names. A text with no matching toggle
      // is skipped, and so is absent from the next save.
      for (const std::string& text : data->tags)
        if (const std::optional<std::string> toggle = repository::tag_toggle(text))
          if (QCheckBox* box = tag_toggle(*toggle)) {
            const QSignalBlocker block(box);
            box->setChecked(true);
          }
    }
  }
  // Cleared before the scan, so a file removed since the last refresh cannot leave the form valid.
  image_valid = false;
  zip_path.clear();
  QLabel* preview_label = label("PreviewFoundLabel");
  QLabel* zip_label = label("ZipFoundLabel");
  QLabel* local = label("LocalLabel");
  set_color(preview_label, FOUND_COLOR);
  set_color(zip_label, FOUND_COLOR);
  // The heading starts neutral and either missing file below turns it red, so this must come
  // before both checks.
  set_color(local, HEADING_COLOR);

  const repository::UploadFolder folder = repository::scan_upload_folder(dir_);
  QImage image;
  const std::optional<std::string> bytes =
      folder.has_preview ? engine::read_file(get_image_path(), MAX_PREVIEW_BYTES) : std::nullopt;
  // An absent, unreadable or undecodable picture ends in the same branch. The bytes are tested
  // first because the decode dereferences them.
  if (!bytes || !image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()), "PNG")) {
    preview_label->setText(PREVIEW_MISSING_TEXT);
    set_color(preview_label, MISSING_COLOR);
    set_color(local, MISSING_COLOR);
    preview_->clear();
  } else {
    // The scaling below also enlarges small pictures: 640x320 becomes 96x48, and so does 48x24.
    image_valid = true;
    // Fitted into the box whole, in its own proportions, as the Workshop will show it.
    preview_->setPixmap(QPixmap::fromImage(
        image.scaled(PREVIEW_BOX, PREVIEW_BOX, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    preview_label->setText(PREVIEW_FOUND_TEXT);
  }
  if (folder.zips.empty()) {
    zip_label->setText(ZIP_MISSING_TEXT);
    set_color(zip_label, MISSING_COLOR);
    set_color(local, MISSING_COLOR);
  } else {
    zip_label->setText(folder.zips.size() > 1
                           ? QString(ZIPS_FOUND_TEXT)
                           : "using " + QString::fromStdString(folder.zips.front().filename().string()) + ".");
    // Only the first zip is kept, as a sign that one exists; the uploader is given the whole
    // folder.
    zip_path = folder.zips.front();
  }
  name_check();
  update_workshop_button();
  // Last on purpose: the button updates before it may still see the old has_tag, and this one
  // settles the state with all four flags current.
  tag_check();
}

void WorkshopMenu::name_check() {
  // A name made only of spaces counts as missing.
  has_name = !name_->text().trimmed().isEmpty();
  label("ModNameMissingLabel")->setVisible(!has_name);
  set_color(label("InfoLabel"), has_name ? HEADING_COLOR : MISSING_COLOR);
  update_workshop_button();
}

void WorkshopMenu::tag_check() {
  QLabel* tags = label("TagsLabel");
  set_color(tags, HEADING_COLOR);
  label("TagsMissingLabel")->hide();
  has_tag = false;
  // An empty map leaves has_tag false, so Upload cannot be enabled before init().
  for (const auto& [name, toggle] : toggles_) has_tag = has_tag || toggle->isChecked();
  if (!has_tag) {
    set_color(tags, MISSING_COLOR);
    label("TagsMissingLabel")->show();
  }
  update_workshop_button();
}

// Covers the form and folder only; callers check the store pointers separately.
bool WorkshopMenu::is_valid_workshop_item() const { return image_valid && !zip_path.empty() && has_name && has_tag; }

void WorkshopMenu::update_workshop_button() {
  upload_->setEnabled(is_valid_workshop_item() && steam_ && kestro_);
  // The link belongs to the last finished upload, so any change of name or tags, or a refresh,
  // hides it.
  link_->hide();
}

repository::ModUploadData WorkshopMenu::get_mod_data() const {
  repository::ModUploadData data{name_->text().toStdString(), desc_->toPlainText().toStdString(),
                                 id_->text().toStdString(), {}};
  // Walks the tag list rather than the map, so tags are gathered in list order, not sorted by
  // toggle name. The display text is stored, which refresh() maps back.
  for (const repository::WorkshopTag& t : repository::workshop_tags())
    if (QCheckBox* box = tag_toggle(t.toggle); box && box->isChecked()) data.tags.emplace_back(t.text);
  return repository::normalized(std::move(data));
}

// Speaks only on failure; a successful save leaves the status label as it was.
void WorkshopMenu::save() {
  QLabel* status = label("UploadStatusLabel");
  if (engine::Expected<void> saved = repository::save_mod_data(dir_, get_mod_data()); !saved) {
    status->setText("not saved: " + QString::fromStdString(saved.error()));
    status->show();
  }
}

void WorkshopMenu::_on_UploadButton_pressed() {
  save();
  // Rescans because files may have changed since the last refresh; passing false keeps the typed
  // fields from being reloaded.
  refresh(false);
  upload_->setEnabled(false);
  // If a check fails the button stays disabled until a later name, tag or refresh update. Past
  // this line both store pointers can be dereferenced.
  if (!is_valid_workshop_item() || !steam_ || !kestro_) return;
  update_workshop_button();
  QLabel* status = label("UploadStatusLabel");
  status->hide();
  uploader_ = std::make_unique<repository::WorkshopModUploader>(*steam_, *kestro_, dir_);
  // Connected before upload() starts, so a signal sent during that call is not missed.
  uploader_->item_created.connect([this](std::int64_t id) { on_item_created(id); });
  uploader_->item_updated.connect([this](const std::string& link) { on_item_updated(link); });
  uploader_->failed.connect([status](const std::string& why) {
    status->setText("upload failed: " + QString::fromStdString(why));
    status->show();
  });
  // A refusal to start comes back as this return value, while other failures arrive through the
  // failed signal.
  if (engine::Expected<void> started = uploader_->upload(get_mod_data(), notes_->text().toStdString()); !started) {
    status->setText("not uploaded: " + QString::fromStdString(started.error()));
    status->show();
  }
}

// With the new id in the field, the next Upload passes it on instead of an empty one.
void WorkshopMenu::on_item_created(std::int64_t id) { id_->setText(QString::number(id)); }

void WorkshopMenu::on_item_updated(const std::string& link) {
  // Escaping keeps characters such as & or quotes in the link from breaking the markup. The three
  // values are filled in by number, so the colour, %3, may stand before the text, %2.
  link_->setText(QString("<p align=\"center\"><a href=\"%1\" style=\"color: %3;\"><u>%2</u></a></p>")
                     .arg(QString::fromStdString(link).toHtmlEscaped(), UPLOADED_TEXT, LINK_COLOR));
  link_->show();
}

void WorkshopMenu::_on_VisitWorkshopButton_pressed() {
  if (!steam_) return;
  steam_->activateGameOverlayToWebPage(std::string(store::COMMUNITY_ORIGIN) + "/app/" +
                                       std::to_string(store::WORKSHOP_APP_ID) + "/workshop/");
}

}  // namespace app
