/*
 * Builds the widgets of the style editor, wires them to their handlers and runs the animation
 * while the screen is in view. The constructor only sets up the empty screen; init builds the four
 * columns and panels once, then picks the first character and resets the colours. After that
 * show_screen starts the frame timer, and frame drives the pickers, the swinging sprite, the hit
 * spark and the auras until it finds the screen hidden. The building steps depend on one another:
 * the preview has to exist before the editor, and the saved styles are scanned before the file
 * window is set up. Handlers that record edits consult loading_, so filling the widgets from a
 * style does not count as one.
 */
#include "app/screens/custom/CustomizationScreen.h"

// Here the screen's building, its opening and its frame. The preview and colours, the style record
// (save, load, credits), the style list and the Workshop are each in a Customization*.cpp of their
// own beside this one.

#include <cmath>
#include <numbers>

#include <QCheckBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/core/Window.h"
#include "app/kit/FolderOpener.h"
#include "app/kit/Theme.h"
#include "app/screens/custom/aura/AuraPreview.h"
#include "app/screens/custom/aura/AuraSlots.h"
#include "app/screens/custom/spark/HitsparkDisplay.h"
#include "app/screens/custom/spark/HitsparkEditor.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/files/FileService.h"
#include "app/widgets/CollapsibleSection.h"
#include "app/widgets/SimpleColorButton.h"
#include "app/widgets/VarnColorPicker.h"
#include "app/widgets/WheelFocus.h"
#include "files/FileManager.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/style/StyleFiles.h"
#include "store/workshop/UGCItem.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Common look for the screen's buttons. The object name matters beyond styling, since findChild
// looks widgets up by it. A checkable button reports its state through toggled, a plain one only
// through clicked.
QPushButton* make_button(const char* name, const QString& text, QWidget* parent, bool checkable = false) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setCheckable(checkable);
  b->setMinimumHeight(20);
  return b;
}

// The scroll area takes ownership of the content, which is why callers create it without a parent.
// The content should have its layout before it gets here, as Qt requires for a resizable scroll
// widget. With no horizontal bar, it has to fit the width.
QScrollArea* make_scroll(QWidget* parent, QWidget* content) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  return scroll;
}

}  // namespace

// Draws from the fields as they stand, so whoever changes the portrait or material must call
// update() afterwards, as push_material does.
void StylePreviewSprite::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  portrait.paint(painter, figure_rect(), mirrored, material);
}

CustomizationScreen::CustomizationScreen(Global& global, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(global), ui_(ui), resources_(Theme::data_dir()) {
  setObjectName("CustomizationScreen");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  // A QWidget subclass paints its style sheet background only with this attribute; without it the
  // colour set below would not show.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#CustomizationScreen { background-color: #191c24; }");
  style_folder = global_.data_dir() / std::string(sim::STYLE_FOLDER);
}

CustomizationScreen::~CustomizationScreen() = default;

// ---- Building ----

void CustomizationScreen::build() {
  // Three columns with gaps of 6: the left one ends at 186, the preview runs from 192 to 392, and
  // the panel starts at 398. Its width is the screen's less 404, which is 398 plus the right
  // margin of 6.
  auto* left = new QWidget(this);
  left->setObjectName("LeftColumn");
  left->setGeometry(6, 6, 180, Global::RESOLUTION_HEIGHT - 12);
  build_left(left);

  // Built before the editor, because build_editor hands this widget to the hit spark editor and
  // adds the spark display to its layout.
  preview_ = new QWidget(this);
  preview_->setObjectName("PreviewColumn");
  preview_->setGeometry(192, 6, 200, Global::RESOLUTION_HEIGHT - 12);
  build_preview(preview_);

  panel_ = new QWidget(this);
  panel_->setObjectName("Panel");
  panel_->setGeometry(398, 6, Global::RESOLUTION_WIDTH - 404, Global::RESOLUTION_HEIGHT - 12);
  build_editor(panel_);

  list_panel_ = new QWidget(this);
  list_panel_->setObjectName("ListPanel");
  // The list lies in the same rectangle as the editor and starts hidden, so the editor is what
  // shows first.
  list_panel_->setGeometry(panel_->geometry());
  build_list(list_panel_);
  list_panel_->hide();

  overwrite_confirm_ = new Window(this);
  overwrite_confirm_->setObjectName("OverwriteConfirm");
  overwrite_confirm_->static_ = true;
  auto* column = new QVBoxLayout(overwrite_confirm_);
  column->setContentsMargins(8, 8, 8, 8);
  auto* text = new QLabel(OVERWRITE_TEXT, overwrite_confirm_);
  text->setObjectName("OverwriteText");
  text->setWordWrap(true);
  column->addWidget(text);
  auto* row = new QHBoxLayout();
  auto* replace = make_button("OverwriteConfirmButton", "replace", overwrite_confirm_);
  auto* cancel = make_button("OverwriteCancelButton", "cancel", overwrite_confirm_);
  row->addWidget(replace);
  row->addWidget(cancel);
  column->addLayout(row);
  // The order counts: the wrapped text needs a fixed width before adjustSize can work out the
  // height, and centring needs the final size of both.
  overwrite_confirm_->setFixedWidth(220);
  overwrite_confirm_->adjustSize();
  overwrite_confirm_->move((width() - overwrite_confirm_->width()) / 2,
                           (height() - overwrite_confirm_->height()) / 2);
  overwrite_confirm_->hide();
  connect(replace, &QPushButton::clicked, this, [this] {
    overwrite_confirm_->hide();
    write_style();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    overwrite_confirm_->hide();
    // Cancelling has to drop the pending save as well as hide the window, so that nothing of the
    // refused save is left waiting.
    pending_save_.clear();
    show_saved("not saved: the style with that name was kept");
  });

  frame_timer_ = new QTimer(this);
  // About 60 ticks a second. The timer is not started here; show_screen does that, and frame stops
  // it.
  frame_timer_->setInterval(16);
  connect(frame_timer_, &QTimer::timeout, this, &CustomizationScreen::frame);

  // Needs the list layout from build_list, and has to come before the file window so that there
  // are rows for a list to be applied to.
  _load_styles();
  // The file window after the scan: setting it up may apply the last selected list to the rows.
  file_manager_ = new FileManagerInterface(file_manager(global_), global_.is_mobile_device, list_panel_);
  file_manager_->setObjectName("FileManagerInterface");
  list_panel_->layout()->addWidget(file_manager_);
  // The answer is written into the sender's own dictionary, so the slot must have run by the time
  // the emit returns. That is why the connection is direct; a queued one would come too late for
  // the reference.
  connect(
      file_manager_, &FileManagerInterface::get_data_requested, this,
      [this](bool, engine::Dictionary& result) { result.set("data", get_current_style_list()); },
      Qt::DirectConnection);
  connect(file_manager_, &FileManagerInterface::apply_data_requested, this,
          &CustomizationScreen::apply_new_style_list, Qt::DirectConnection);
  // Answers in place like the data request above, here with the paths that a given list names.
  connect(
      file_manager_, &FileManagerInterface::get_listed_requested, this,
      [this](const engine::Dictionary& list, engine::Dictionary& result) {
        result.set("paths", get_listed_styles(list));
      },
      Qt::DirectConnection);
  connect(file_manager_, &FileManagerInterface::folder_updated, this,
          &CustomizationScreen::_on_fm_folder_updated);
  connect(file_manager_, &FileManagerInterface::file_deleted, this,
          &CustomizationScreen::_on_fm_file_deleted);
  // Brings everything that follows the file window into line with it: the button, the all on/off
  // row and the toggle on each style row. The button's signal is blocked, as its toggled handler
  // would otherwise ask for the window to open or close again.
  connect(file_manager_, &FileManagerInterface::visibility_changed, this, [this](bool shown) {
    if (file_manager_button_->isChecked() != shown) {
      const QSignalBlocker block(file_manager_button_);
      file_manager_button_->setChecked(shown);
    }
    fm_row_->setVisible(shown);
    style_manager_open = shown;
    for (auto& [name, row] : styles) row.toggle->setVisible(shown);
  });
  file_manager_->button("Close")->hide();
  file_manager_->user_dir = global_.data_dir();
  // Called after the connections are made and user_dir is set, because setup may already send
  // requests for a list; with nothing connected those would go unanswered.
  file_manager_->setup(std::string(sim::STYLE_FOLDER),
                       {std::string(sim::STYLE_EXTENSION), std::string(files::PACK_EXT)}, false, false);

  // Registration is last since it passes the widget pointers themselves, which are filled in by
  // the build functions. Without a UI manager the screen is built all the same, only unregistered.
  if (ui_) {
    ui_->register_menu(
        this, {allow_save_, claim_button_, manage_styles_, file_manager_button_, style_name_, save_button_,
               open_folder_, fm_row_, sorter_, sort_invert_, show_outline_, reset_color_,
               findChild<QWidget*>("AuraTabsContainer"), aura_slots_->show_aura(), aura_slots_->sync(),
               findChild<QWidget*>("AuraCopyPasteRow"), back_button_, workshop_button_, workshop_browse_});
    // Each of the three aura buttons becomes a menu of its own with itself as the single entry.
    // The casts give the list one common pointer type.
    for (QWidget* b : {static_cast<QWidget*>(aura_slots_->copy_button()),
                       static_cast<QWidget*>(aura_slots_->paste_button()),
                       static_cast<QWidget*>(aura_slots_->swap_menu()->button())})
      ui_->register_menu(b, {b});
  }
}

// Creates the left column from top to bottom, then connects it. Values set before the connections,
// such as the saved default of the checkbox, therefore do not run the handlers that save options
// or mark edits.
void CustomizationScreen::build_left(QWidget* column_widget) {
  auto* column = new QVBoxLayout(column_widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  back_button_ = make_button("BackButton", "back", column_widget);
  column->addWidget(back_button_);
  style_name_ = new QLineEdit(column_widget);
  style_name_->setObjectName("StyleName");
  style_name_->setPlaceholderText("style name");
  style_name_->setMaxLength(static_cast<int>(sim::MAX_STYLE_NAME_BYTES));
  column->addWidget(style_name_);
  save_button_ = make_button("SaveButton", "save", column_widget);
  column->addWidget(save_button_);
  allow_save_ = new QCheckBox("others may save this style", column_widget);
  allow_save_->setObjectName("AllowSaveButton");
  allow_save_->setChecked(global_.allow_save_default);
  allow_save_->setVisible(Global::STYLE_SAVE_FEATURE_ENABLED);
  column->addWidget(allow_save_);
  saved_label_ = new QLabel(column_widget);
  saved_label_->setObjectName("SavedLabel");
  saved_label_->setWordWrap(true);
  // Plain text, so a message that happens to contain markup characters is shown as it is and not
  // interpreted.
  saved_label_->setTextFormat(Qt::PlainText);
  saved_label_->hide();
  column->addWidget(saved_label_);
  claim_button_ = make_button("ClaimButton", CLAIM_TEXT, column_widget);
  claim_button_->hide();
  column->addWidget(claim_button_, 0, Qt::AlignRight);
  credits_list_ = new QWidget();
  credits_list_->setObjectName("StyleCreditsList");
  credits_layout_ = new QVBoxLayout(credits_list_);
  credits_layout_->setContentsMargins(0, 0, 0, 0);
  credits_layout_->setSpacing(1);
  // The stretch takes up the spare height, so credit rows placed before it stay together at the
  // top.
  credits_layout_->addStretch(1);
  column->addWidget(make_scroll(column_widget, credits_list_), 1);
  manage_styles_ = make_button("ManageStylesButton", "saved styles", column_widget, true);
  column->addWidget(manage_styles_);
  open_folder_ = make_button("OpenFolderButton", "open style folder", column_widget);
  open_folder_->setVisible(!global_.is_mobile_device);
  column->addWidget(open_folder_);
  workshop_button_ = make_button("WorkshopButton", "upload to workshop", column_widget);
  workshop_browse_ = make_button("WorkshopButton2", "browse workshop", column_widget);
  workshop_updated_ = new QLabel(column_widget);
  workshop_updated_->setObjectName("WorkshopUpdatedLabel");
  // Rich text is needed for the label's link to be clickable; linkActivated below passes its
  // address to the URL opener.
  workshop_updated_->setTextFormat(Qt::RichText);
  workshop_updated_->setAlignment(Qt::AlignCenter);
  workshop_updated_->hide();
  column->addWidget(workshop_button_);
  column->addWidget(workshop_browse_);
  column->addWidget(workshop_updated_);
  // Sets the button's first state by hand, since the text handler that refreshes it is connected
  // only afterwards and runs only on a change.
  _refresh_workshop_button();

  connect(workshop_button_, &QPushButton::clicked, this, &CustomizationScreen::_on_WorkshopButton_pressed);
  connect(workshop_browse_, &QPushButton::clicked, this, &CustomizationScreen::_on_WorkshopButton2_pressed);
  connect(workshop_updated_, &QLabel::linkActivated, this, [](const QString& link) { platform_url_opener()(QUrl(link)); });
  // The note about an updated item belongs to the name it was shown for, so editing the name hides
  // it. A second connection to the same signal, further down, refreshes the credits.
  connect(style_name_, &QLineEdit::textChanged, this, [this] {
    workshop_updated_->hide();
    _refresh_workshop_button();
  });
  connect(back_button_, &QPushButton::clicked, this, [this] {
    if (!isVisible()) return;
    Q_EMIT back_requested();
  });
  connect(save_button_, &QPushButton::clicked, this, [this] { save_style(); });
  connect(style_name_, &QLineEdit::returnPressed, this, [this] { save_style(); });
  connect(style_name_, &QLineEdit::textChanged, this, [this] { _refresh_style_credits(); });
  connect(allow_save_, &QCheckBox::toggled, this, [this](bool on) {
    // Loading a style sets this box too. Without the check, opening someone's style would
    // overwrite the user's own default and save it to the options.
    if (loading_) return;
    global_.allow_save_default = on;
    global_.save_options();
    mark_style_modified();
  });
  connect(claim_button_, &QPushButton::clicked, this, &CustomizationScreen::_on_claim_button_pressed);
  connect(manage_styles_, &QPushButton::toggled, this, &CustomizationScreen::_on_manage_styles_pressed);
  connect(open_folder_, &QPushButton::clicked, this, [this] {
    // A user who has saved nothing yet may have no such folder, so it is created before it is
    // shown.
    fs::create_directories(style_folder);
    show_folder(fs::absolute(style_folder));
  });
}

// Creates the preview stage with its two figures, and one button per registered character. The
// sprites are children of the stage at fixed places, not in a layout, because frame moves one of
// them directly.
void CustomizationScreen::build_preview(QWidget* column_widget) {
  auto* column = new QVBoxLayout(column_widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* stage = aura_preview_ = new AuraPreview(column_widget);
  stage->setMinimumHeight(220);
  static_sprite_ = new StylePreviewSprite(stage);
  static_sprite_->setObjectName("StaticSprite");
  static_sprite_->setGeometry(50, 0, 100, 120);
  moving_sprite_ = new StylePreviewSprite(stage);
  moving_sprite_->setObjectName("MovingSprite");
  // Centred in the 200 wide column: 60 on each side of a width of 80. The swing of 50 either way
  // takes its left edge from 10 to 110, so the right edge reaches 190 and stays inside.
  moving_sprite_->setGeometry(60, 128, 80, 90);
  moving_sprite_->mirrored = true;
  aura_preview_->set_figures({moving_sprite_, static_sprite_});
  column->addWidget(stage);

  auto* buttons = new QWidget(column_widget);
  buttons->setObjectName("CharacterButtonContainer");
  auto* grid = new QGridLayout(buttons);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(3);
  character_names_.clear();
  character_buttons_.clear();
  for (const auto& [name, path] : global_.characters().registry().name_paths()) {
    // Taken before the button is appended, so it is the button's own position and also that of its
    // path in character_names_. Both lists must grow together, as the handlers index them with the
    // same number. In rows of three, index 7 lands in row 2, column 1.
    const int index = static_cast<int>(character_buttons_.size());
    auto* b = make_button("CharacterButton",
                          QString::fromStdString(sim::CharacterRegistry::character_display_name(name)),
                          buttons, true);
    b->setProperty("character_path", QString::fromStdString(path));
    grid->addWidget(b, index / 3, index % 3);
    character_names_.push_back(path);
    character_buttons_.push_back(b);
    // Switches the character as the mouse goes down, without waiting for the release.
    connect(b, &QPushButton::pressed, this, [this, index] { _on_character_button_pressed(index); });
    // The release would toggle the pressed button off again: the one shown stays pressed.
    connect(b, &QPushButton::clicked, this, [this, index] { show_character_pressed(index); });
  }
  if (ui_) {
    QList<UIManager::ElementEntry> entries;
    for (QPushButton* b : character_buttons_) entries.push_back(b);
    ui_->register_menu(buttons, entries);
  }
  column->addWidget(buttons);
  column->addStretch(1);
}

// Creates the scrolled editor: the colours, the hit spark and the auras, with the expand and flat
// view buttons fixed above. It needs the layout and the aura preview made by build_preview.
void CustomizationScreen::build_editor(QWidget* panel) {
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* expand_row = new QWidget(panel);
  expand_row->setObjectName("ExpandCollapseRow");
  auto* er = new QHBoxLayout(expand_row);
  er->setContentsMargins(0, 0, 0, 0);
  er->setSpacing(3);
  auto* expand = make_button("ExpandAllButton", "expand all", expand_row);
  auto* collapse = make_button("CollapseAllButton", "collapse all", expand_row);
  flat_view_ = make_button("FlatViewButton", "flat view", expand_row, true);
  er->addWidget(expand);
  er->addWidget(collapse);
  er->addWidget(flat_view_);
  column->addWidget(expand_row);
  connect(expand, &QPushButton::clicked, this, [this] { _set_all_sections_expanded(true); });
  connect(collapse, &QPushButton::clicked, this, [this] { _set_all_sections_expanded(false); });
  connect(flat_view_, &QPushButton::toggled, this, &CustomizationScreen::_on_flat_view_toggled);

  auto* content = new QWidget();
  content->setObjectName("EditorContent");
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, 4, 0);
  inner->setSpacing(4);

  auto* colors = new CollapsibleSection("Colors", content);
  colors->setObjectName("ColorSection");
  colors->set_section_title("colours");
  colors->set_start_expanded(true);
  color_tabs_ = new QTabWidget(colors);
  color_tabs_->setObjectName("ColorTabs");
  // The wheel passing over the tabs scrolls the editor; it does not switch them.
  take_wheel_only_with_focus(color_tabs_->tabBar());

  auto* simple = new QWidget();
  simple->setObjectName("SimpleColorButtonContainer");
  auto* grid = new QGridLayout(simple);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(3);
  for (std::size_t i = 0; i < sim::SIMPLE_COLORS.size(); ++i) {
    auto* b = new SimpleColorButton(simple);
    b->setObjectName("SimpleColorButton");
    // The length is given because a string_view need not end in a null character; six characters
    // are the hex digits of one colour.
    b->init(QString::fromLatin1(sim::SIMPLE_COLORS[i].data(), 6),
            QString::fromLatin1(sim::SIMPLE_OUTLINES[i].data(), 6));
    b->setMinimumSize(28, 28);
    b->setToolTip(SIMPLE_COLOR_TIP);
    // Six to a row, so the twelve presets fill rows 0 and 1; index 7 goes to row 1, column 1.
    grid->addWidget(b, static_cast<int>(i) / 6, static_cast<int>(i) % 6);
    simple_buttons_.push_back(b);
    const int index = static_cast<int>(i);
    connect(b, &QPushButton::clicked, this, [this, index] { _on_simple_color_pressed(index); });
  }
  // Row 2 holds no button. Giving it the stretch lets it take the spare height, so the two rows
  // above stay at the top.
  grid->setRowStretch(2, 1);
  color_tabs_->addTab(simple, "simple");

  auto* advanced = new QWidget();
  advanced->setObjectName("AdvancedColors");
  auto* adv = new QVBoxLayout(advanced);
  adv->setContentsMargins(2, 2, 2, 2);
  adv->setSpacing(2);
  // One row per picker: its object name, the title shown and the handler for its colour. The names
  // are also keys: frame and picker() find the pickers by them, so a change here has to be made
  // there too.
  const struct {
    const char* name;
    const char* title;
    void (CustomizationScreen::*handler)(const QColor&);
  } pickers[] = {{"Character", "body colour", &CustomizationScreen::_on_character_color_changed},
                 {"Extra1", "extra colour 1", &CustomizationScreen::_on_extra_color_1_changed},
                 {"Extra2", "extra colour 2", &CustomizationScreen::_on_extra_color_2_changed},
                 {"Outline", "outline colour", &CustomizationScreen::_on_outline_color_changed}};
  for (const auto& p : pickers) {
    auto* section = new CollapsibleSection(p.title, advanced);
    section->setObjectName(QString(p.name) + "Section");
    section->set_section_title(p.title);
    section->set_level(CollapsibleSection::Level::SUB);
    // Only the body colour starts open, which keeps the advanced tab short.
    section->set_start_expanded(std::string_view(p.name) == "Character");
    auto* picker = new VarnColorPicker(section);
    picker->setObjectName(p.name);
    picker->setMinimumHeight(110);
    section->settings_layout()->addWidget(picker);
    adv->addWidget(section);
    connect(picker, &VarnColorPicker::color_changed, this, p.handler);
  }
  color_tabs_->addTab(advanced, "advanced");
  colors->settings_layout()->addWidget(color_tabs_);
  // The tabs take the height of the tab shown, so the short presets do not keep the pickers' height.
  const auto fit_tabs = [this] {
    // There is no current widget while the tab widget is empty, hence the test. The height is that
    // of the page plus the tab bar and 16 to spare.
    if (QWidget* tab = color_tabs_->currentWidget())
      color_tabs_->setFixedHeight(tab->minimumSizeHint().height() +
                                  color_tabs_->tabBar()->sizeHint().height() + 16);
  };
  connect(color_tabs_, &QTabWidget::currentChanged, this, fit_tabs);
  // Run once by hand, because the tabs were added before the connection and their change signals
  // have already passed.
  fit_tabs();

  auto* outline_widget = new QWidget(colors);
  outline_widget->setObjectName("OutlineRow");
  auto* outline_row = new QHBoxLayout(outline_widget);
  outline_row->setContentsMargins(0, 0, 0, 0);
  show_outline_ = new QCheckBox("outline", outline_widget);
  show_outline_->setObjectName("ShowOutline");
  show_outline_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  reset_color_ = make_button("ResetColorButton", "reset colours", outline_widget);
  outline_row->addWidget(show_outline_);
  outline_row->addStretch(1);
  outline_row->addWidget(reset_color_);
  colors->settings_layout()->addWidget(outline_widget);
  inner->addWidget(colors);
  // The hit spark editor under the colours, its preview under the character buttons, in sight
  // whatever part of its settings is scrolled to; the auras under it.
  hitspark_ = new HitsparkEditor(ui_, preview_, content);
  inner->addWidget(hitspark_);
  hitspark_->display()->setFixedHeight(HITSPARK_DISPLAY_HEIGHT);
  // Adding the display to this layout moves it out of the editor and into the preview column,
  // though the editor still drives it.
  preview_->layout()->addWidget(hitspark_->display());
  connect(hitspark_, &HitsparkEditor::style_modified, this, [this] {
    // The spark editor also reports changes made while a style is being loaded, and those are not
    // edits by the user.
    if (!loading_) mark_style_modified();
  });
  auto* auras = new CollapsibleSection("AuraSection", content);
  auras->set_section_title("auras");
  aura_slots_ = new AuraSlots(auras);
  auras->settings_layout()->addWidget(aura_slots_);
  inner->addWidget(auras);
  connect(aura_slots_, &AuraSlots::edited, this, [this] { mark_style_modified(); });
  // The flag tells how soon the preview must follow: true rebuilds the auras at once, false leaves
  // the rebuild to the preview's queue.
  connect(aura_slots_, &AuraSlots::preview_changed, this, [this](bool now) {
    if (now)
      aura_preview_->create_all_auras(aura_slots_->aura_slots());
    else
      aura_preview_->queue_rebuild(aura_slots_->aura_slots());
  });
  inner->addStretch(1);
  column->addWidget(make_scroll(panel, content), 1);

  // The outline switch is connected only now, when the widgets its handler touches exist.
  connect(show_outline_, &QCheckBox::toggled, this, &CustomizationScreen::_on_show_outline_toggled);
  connect(reset_color_, &QPushButton::clicked, this, &CustomizationScreen::_on_reset_color_pressed);
}

// Creates the list of saved styles with its sort controls and file row. It only prepares an empty
// container; the rows come from _load_styles, which build calls later.
void CustomizationScreen::build_list(QWidget* panel) {
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* top = new QHBoxLayout();
  sorter_ =
      make_button("Sorter", QString::fromStdString(files::FileManager::sort_label(cur_style_sort)), panel);
  sort_invert_ = new QCheckBox("invert", panel);
  sort_invert_->setObjectName("SortInvert");
  file_manager_button_ = make_button("FileManagerButton", "manage files", panel, true);
  top->addWidget(sorter_);
  top->addWidget(sort_invert_);
  top->addStretch(1);
  top->addWidget(file_manager_button_);
  column->addLayout(top);
  fm_row_ = new QWidget(panel);
  fm_row_->setObjectName("FMRow");
  auto* fm = new QHBoxLayout(fm_row_);
  fm->setContentsMargins(0, 0, 0, 0);
  auto* all_on = make_button("AllOnButton", "all on", fm_row_);
  auto* all_off = make_button("AllOffButton", "all off", fm_row_);
  fm->addWidget(all_on);
  fm->addWidget(all_off);
  // Shown and hidden together with the file window, by the visibility handler in build.
  fm_row_->hide();
  column->addWidget(fm_row_);
  style_list_container_ = new QWidget();
  style_list_container_->setObjectName("StyleListContainer");
  style_list_layout_ = new QVBoxLayout(style_list_container_);
  style_list_layout_->setContentsMargins(0, 0, 4, 0);
  style_list_layout_->setSpacing(1);
  // As in the credits list, the trailing stretch keeps the rows packed at the top when there are
  // few.
  style_list_layout_->addStretch(1);
  column->addWidget(make_scroll(panel, style_list_container_), 1);

  connect(sorter_, &QPushButton::clicked, this, &CustomizationScreen::_on_style_sorter_pressed);
  // The new direction is stored before sorting, because _sort_style_buttons takes no argument and
  // so can only learn it from the field.
  connect(sort_invert_, &QCheckBox::toggled, this, [this](bool on) {
    cur_style_inverted = on;
    _sort_style_buttons();
  });
  connect(file_manager_button_, &QPushButton::toggled, this, &CustomizationScreen::_open_file_manager);
  connect(all_on, &QPushButton::clicked, this, [this] { _on_style_all_toggled(true); });
  connect(all_off, &QPushButton::clicked, this, [this] { _on_style_all_toggled(false); });
}

// ---- Opening and leaving ----

void CustomizationScreen::init() {
  // The flag makes the building happen once however often init is called; a second build would add
  // another full set of widgets.
  if (!ui_built_) build();
  ui_built_ = true;
  // With no characters registered there is nothing to show the look on, and index 0 below would
  // not exist.
  if (character_buttons_.empty()) return;
  // The resting place about which frame swings the sprite, read here before the timer has moved
  // it.
  moving_start_ = moving_sprite_->pos();
  _on_character_button_pressed(0);
  _on_reset_color_pressed();
}

void CustomizationScreen::show_screen() {
  show();
  raise();
  // Each opening starts from plain colours. The reset marks the style as modified, so the flag is
  // cleared after it and not before; the other way round, an untouched screen would seem edited.
  _on_reset_color_pressed();
  style_modified_since_load = false;
  frame_timer_->start();
}

void CustomizationScreen::frame() {
  // The timer stops itself on the first tick after the screen is hidden, so whoever hides it has
  // nothing to do. show_screen starts it again.
  if (!isVisible()) {
    frame_timer_->stop();
    return;
  }
  // Only pickers in view get a frame; those on the other tab or in a closed section are passed
  // over. The null test covers a name with no picker.
  for (const char* name : {"Character", "Extra1", "Extra2", "Outline"})
    if (VarnColorPicker* p = picker(name); p && p->isVisible()) p->frame();
  // A swing takes 2 seconds: the offset is +50 at 0.5 s, 0 at 1 s and -50 at 1.5 s. The clock
  // wraps at 2000 s, which is exactly 1000 swings, so the sprite does not jump there, and the
  // sine's argument stays small.
  const double seconds = static_cast<double>(QDateTime::currentMSecsSinceEpoch() % 2000000) / 1000.0;
  const int offset = static_cast<int>(std::lround(50.0 * std::sin(std::numbers::pi * seconds)));
  // Always placed from the resting position, never from the last one, so rounding does not add up
  // and missed ticks do not slow the swing.
  moving_sprite_->move(moving_start_.x() + offset, moving_start_.y());
  hitspark_->physics_frame();
  aura_preview_->tick();
}

// ---- Access ----

QPushButton* CustomizationScreen::character_button(int index) const {
  // Null for an index out of range, and so for every index until build_preview has run.
  return index >= 0 && index < character_count() ? character_buttons_[static_cast<std::size_t>(index)]
                                                 : nullptr;
}

QPushButton* CustomizationScreen::simple_color_button(int index) const {
  return index >= 0 && index < static_cast<int>(simple_buttons_.size())
             ? simple_buttons_[static_cast<std::size_t>(index)]
             : nullptr;
}

// Searches all descendants for both type and object name, and gives null before the editor is
// built. The sections around the pickers carry the suffix "Section", so they are not mistaken for
// them.
VarnColorPicker* CustomizationScreen::picker(const char* name) const {
  return findChild<VarnColorPicker*>(QString::fromLatin1(name));
}

}  // namespace app
