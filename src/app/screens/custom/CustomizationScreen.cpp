#include "app/screens/custom/CustomizationScreen.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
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
#include "app/view/QtColor.h"
#include "app/widgets/CollapsibleSection.h"
#include "app/widgets/SimpleColorButton.h"
#include "app/widgets/VarnColorPicker.h"
#include "app/widgets/WheelFocus.h"
#include "files/FileManager.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/style/StyleFiles.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/workshop/UGCItem.h"

namespace app {

namespace fs = std::filesystem;

namespace {

QColor hex_color(std::string_view hex) {
  return QColor(QString::fromLatin1("#") + QString::fromLatin1(hex.data(), static_cast<int>(hex.size())));
}

engine::Color to_engine(const QColor& c) { return engine::Color{c.redF(), c.greenF(), c.blueF(), 1.0}; }

std::optional<engine::Color> to_engine(const std::optional<QColor>& c) {
  if (!c) return std::nullopt;
  return to_engine(*c);
}

// Colours compare as the file stores them: eight bits a channel.
bool same_color(const engine::Color& a, std::string_view hex) {
  return to_qcolor(a).rgb() == hex_color(hex).rgb();
}

int preset_index(const std::optional<engine::Color>& c, const std::array<std::string_view, 12>& table) {
  if (!c) return -1;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (same_color(*c, table[i])) return static_cast<int>(i);
  return -1;
}

QPushButton* make_button(const char* name, const QString& text, QWidget* parent, bool checkable = false) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setCheckable(checkable);
  b->setMinimumHeight(20);
  return b;
}

QScrollArea* make_scroll(QWidget* parent, QWidget* content) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  return scroll;
}

}  // namespace

void StylePreviewSprite::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  portrait.paint(painter, figure_rect(), mirrored, material);
}

CustomizationScreen::CustomizationScreen(Global& global, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(global), ui_(ui), resources_(Theme::data_dir()) {
  setObjectName("CustomizationScreen");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#CustomizationScreen { background-color: #191c24; }");
  style_folder = global_.data_dir() / std::string(sim::STYLE_FOLDER);
}

CustomizationScreen::~CustomizationScreen() = default;

// ---- Building ----

void CustomizationScreen::build() {
  auto* left = new QWidget(this);
  left->setObjectName("LeftColumn");
  left->setGeometry(6, 6, 180, Global::RESOLUTION_HEIGHT - 12);
  build_left(left);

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
    pending_save_.clear();
    show_saved("not saved: the style with that name was kept");
  });

  frame_timer_ = new QTimer(this);
  frame_timer_->setInterval(16);
  connect(frame_timer_, &QTimer::timeout, this, &CustomizationScreen::frame);

  _load_styles();
  // The file window after the scan: setting it up may apply the last selected list to the rows.
  file_manager_ = new FileManagerInterface(file_manager(global_), global_.is_mobile_device, list_panel_);
  file_manager_->setObjectName("FileManagerInterface");
  list_panel_->layout()->addWidget(file_manager_);
  connect(
      file_manager_, &FileManagerInterface::get_data_requested, this,
      [this](bool, engine::Dictionary& result) { result.set("data", get_current_style_list()); },
      Qt::DirectConnection);
  connect(file_manager_, &FileManagerInterface::apply_data_requested, this,
          &CustomizationScreen::apply_new_style_list, Qt::DirectConnection);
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
  file_manager_->setup(std::string(sim::STYLE_FOLDER),
                       {std::string(sim::STYLE_EXTENSION), std::string(files::PACK_EXT)}, false, false);

  if (ui_) {
    ui_->register_menu(
        this, {allow_save_, claim_button_, manage_styles_, file_manager_button_, style_name_, save_button_,
               open_folder_, fm_row_, sorter_, sort_invert_, show_outline_, reset_color_,
               findChild<QWidget*>("AuraTabsContainer"), aura_slots_->show_aura(), aura_slots_->sync(),
               findChild<QWidget*>("AuraCopyPasteRow"), back_button_, workshop_button_, workshop_browse_});
    for (QWidget* b : {static_cast<QWidget*>(aura_slots_->copy_button()),
                       static_cast<QWidget*>(aura_slots_->paste_button()),
                       static_cast<QWidget*>(aura_slots_->swap_menu()->button())})
      ui_->register_menu(b, {b});
  }
}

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
  workshop_updated_->setTextFormat(Qt::RichText);
  workshop_updated_->setAlignment(Qt::AlignCenter);
  workshop_updated_->hide();
  column->addWidget(workshop_button_);
  column->addWidget(workshop_browse_);
  column->addWidget(workshop_updated_);
  _refresh_workshop_button();

  connect(workshop_button_, &QPushButton::clicked, this, &CustomizationScreen::_on_WorkshopButton_pressed);
  connect(workshop_browse_, &QPushButton::clicked, this, &CustomizationScreen::_on_WorkshopButton2_pressed);
  connect(workshop_updated_, &QLabel::linkActivated, this, [](const QString& link) { platform_url_opener()(QUrl(link)); });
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
    if (loading_) return;
    global_.allow_save_default = on;
    global_.save_options();
    mark_style_modified();
  });
  connect(claim_button_, &QPushButton::clicked, this, &CustomizationScreen::_on_claim_button_pressed);
  connect(manage_styles_, &QPushButton::toggled, this, &CustomizationScreen::_on_manage_styles_pressed);
  connect(open_folder_, &QPushButton::clicked, this, [this] {
    fs::create_directories(style_folder);
    show_folder(fs::absolute(style_folder));
  });
}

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
    const int index = static_cast<int>(character_buttons_.size());
    auto* b = make_button("CharacterButton",
                          QString::fromStdString(sim::CharacterRegistry::character_display_name(name)),
                          buttons, true);
    b->setProperty("character_path", QString::fromStdString(path));
    grid->addWidget(b, index / 3, index % 3);
    character_names_.push_back(path);
    character_buttons_.push_back(b);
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
    b->init(QString::fromLatin1(sim::SIMPLE_COLORS[i].data(), 6),
            QString::fromLatin1(sim::SIMPLE_OUTLINES[i].data(), 6));
    b->setMinimumSize(28, 28);
    b->setToolTip(SIMPLE_COLOR_TIP);
    grid->addWidget(b, static_cast<int>(i) / 6, static_cast<int>(i) % 6);
    simple_buttons_.push_back(b);
    const int index = static_cast<int>(i);
    connect(b, &QPushButton::clicked, this, [this, index] { _on_simple_color_pressed(index); });
  }
  grid->setRowStretch(2, 1);
  color_tabs_->addTab(simple, "simple");

  auto* advanced = new QWidget();
  advanced->setObjectName("AdvancedColors");
  auto* adv = new QVBoxLayout(advanced);
  adv->setContentsMargins(2, 2, 2, 2);
  adv->setSpacing(2);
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
    if (QWidget* tab = color_tabs_->currentWidget())
      color_tabs_->setFixedHeight(tab->minimumSizeHint().height() +
                                  color_tabs_->tabBar()->sizeHint().height() + 16);
  };
  connect(color_tabs_, &QTabWidget::currentChanged, this, fit_tabs);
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
  preview_->layout()->addWidget(hitspark_->display());
  connect(hitspark_, &HitsparkEditor::style_modified, this, [this] {
    if (!loading_) mark_style_modified();
  });
  auto* auras = new CollapsibleSection("AuraSection", content);
  auras->set_section_title("auras");
  aura_slots_ = new AuraSlots(auras);
  auras->settings_layout()->addWidget(aura_slots_);
  inner->addWidget(auras);
  connect(aura_slots_, &AuraSlots::edited, this, [this] { mark_style_modified(); });
  connect(aura_slots_, &AuraSlots::preview_changed, this, [this](bool now) {
    if (now)
      aura_preview_->create_all_auras(aura_slots_->aura_slots());
    else
      aura_preview_->queue_rebuild(aura_slots_->aura_slots());
  });
  inner->addStretch(1);
  column->addWidget(make_scroll(panel, content), 1);

  connect(show_outline_, &QCheckBox::toggled, this, &CustomizationScreen::_on_show_outline_toggled);
  connect(reset_color_, &QPushButton::clicked, this, &CustomizationScreen::_on_reset_color_pressed);
}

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
  fm_row_->hide();
  column->addWidget(fm_row_);
  style_list_container_ = new QWidget();
  style_list_container_->setObjectName("StyleListContainer");
  style_list_layout_ = new QVBoxLayout(style_list_container_);
  style_list_layout_->setContentsMargins(0, 0, 4, 0);
  style_list_layout_->setSpacing(1);
  style_list_layout_->addStretch(1);
  column->addWidget(make_scroll(panel, style_list_container_), 1);

  connect(sorter_, &QPushButton::clicked, this, &CustomizationScreen::_on_style_sorter_pressed);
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
  if (!ui_built_) build();
  ui_built_ = true;
  if (character_buttons_.empty()) return;
  moving_start_ = moving_sprite_->pos();
  _on_character_button_pressed(0);
  _on_reset_color_pressed();
}

void CustomizationScreen::show_screen() {
  show();
  raise();
  _on_reset_color_pressed();
  style_modified_since_load = false;
  frame_timer_->start();
}

void CustomizationScreen::frame() {
  if (!isVisible()) {
    frame_timer_->stop();
    return;
  }
  for (const char* name : {"Character", "Extra1", "Extra2", "Outline"})
    if (VarnColorPicker* p = picker(name); p && p->isVisible()) p->frame();
  const double seconds = static_cast<double>(QDateTime::currentMSecsSinceEpoch() % 2000000) / 1000.0;
  const int offset = static_cast<int>(std::lround(50.0 * std::sin(std::numbers::pi * seconds)));
  moving_sprite_->move(moving_start_.x() + offset, moving_start_.y());
  hitspark_->physics_frame();
  aura_preview_->tick();
}

// ---- Preview and colours ----

PortraitMaterial CustomizationScreen::material() const { return static_sprite_->material; }

void CustomizationScreen::_on_character_button_pressed(int index) {
  if (index < 0 || index >= character_count()) return;
  show_character_pressed(index);
  const Portrait portrait(poses_.for_scene(character_names_[static_cast<std::size_t>(index)]));
  static_sprite_->portrait = portrait;
  moving_sprite_->portrait = portrait;
  push_material();
  aura_preview_->create_all_auras(aura_slots_->aura_slots());
}

void CustomizationScreen::show_character_pressed(int index) {
  for (int i = 0; i < character_count(); ++i) {
    const QSignalBlocker block(character_buttons_[static_cast<std::size_t>(i)]);
    character_buttons_[static_cast<std::size_t>(i)]->setChecked(i == index);
  }
}

void CustomizationScreen::push_material() {
  PortraitMaterial m;
  m.color = character_color.value_or(Qt::white);
  m.extra_color_1 = extra_color_1.value_or(Qt::white);
  m.extra_color_2 = extra_color_2.value_or(Qt::white);
  m.outline_color = outline_color;
  m.use_outline = show_outline_->isChecked();
  static_sprite_->material = m;
  moving_sprite_->material = m;
  static_sprite_->update();
  moving_sprite_->update();
}

void CustomizationScreen::_on_character_color_changed(const QColor& color) {
  if (character_color != color && !loading_) mark_style_modified();
  character_color = color;
  push_material();
}

void CustomizationScreen::_on_extra_color_1_changed(const QColor& color) {
  if (extra_color_1 != color && !loading_) mark_style_modified();
  extra_color_1 = color;
  push_material();
}

void CustomizationScreen::_on_extra_color_2_changed(const QColor& color) {
  if (extra_color_2 != color && !loading_) mark_style_modified();
  extra_color_2 = color;
  push_material();
}

void CustomizationScreen::_on_outline_color_changed(const QColor& color) {
  {
    const QSignalBlocker block(show_outline_);
    show_outline_->setChecked(true);
  }
  if (outline_color != color && !loading_) mark_style_modified();
  outline_color = color;
  push_material();
}

void CustomizationScreen::_on_show_outline_toggled(bool on) {
  if (!loading_) mark_style_modified();
  {
    const QSignalBlocker block(show_outline_);
    show_outline_->setChecked(on);
  }
  push_material();
}

void CustomizationScreen::_on_simple_color_pressed(int index) {
  if (index < 0 || index >= static_cast<int>(sim::SIMPLE_COLORS.size())) return;
  _on_character_color_changed(hex_color(sim::SIMPLE_COLORS[static_cast<std::size_t>(index)]));
  _on_outline_color_changed(hex_color(sim::SIMPLE_OUTLINES[static_cast<std::size_t>(index)]));
}

void CustomizationScreen::_on_reset_color_pressed() {
  character_color.reset();
  extra_color_1.reset();
  extra_color_2.reset();
  _on_show_outline_toggled(false);
}

bool CustomizationScreen::_style_uses_advanced_colors(const sim::StyleRecord& style) {
  if (style.extra_color_1 || style.extra_color_2) return true;
  if (style.character_color && preset_index(style.character_color, sim::SIMPLE_COLORS) < 0) return true;
  if (!style.use_outline) return false;
  if (style.outline_color && preset_index(style.outline_color, sim::SIMPLE_OUTLINES) < 0) return true;
  return style.character_color && style.outline_color &&
         preset_index(style.character_color, sim::SIMPLE_COLORS) !=
             preset_index(style.outline_color, sim::SIMPLE_OUTLINES);
}

std::vector<CollapsibleSection*> CustomizationScreen::_all_collapsible_sections() const {
  std::vector<CollapsibleSection*> out;
  const std::function<void(const QObject*)> walk = [&](const QObject* node) {
    for (QObject* child : node->children()) {
      if (auto* s = qobject_cast<CollapsibleSection*>(child)) out.push_back(s);
      walk(child);
    }
  };
  walk(this);
  return out;
}

void CustomizationScreen::_set_all_sections_expanded(bool on) {
  for (CollapsibleSection* s : _all_collapsible_sections()) s->set_expanded(on);
}

void CustomizationScreen::_on_flat_view_toggled(bool on) {
  for (CollapsibleSection* s : _all_collapsible_sections()) s->set_flat_mode(on);
}

// ---- The record ----

std::string CustomizationScreen::save_name() const {
  const std::string typed = style_name_->text().trimmed().toStdString();
  if (typed.empty()) return std::string(sim::UNTITLED_STYLE_NAME) + std::to_string(std::time(nullptr));
  return sim::style_file_stem(typed);
}

sim::StyleRecord CustomizationScreen::get_style_data() const {
  sim::StyleRecord record = loaded_extras;
  record.style_name = save_name();
  record.character_color = to_engine(character_color);
  record.extra_color_1 = to_engine(extra_color_1);
  record.extra_color_2 = to_engine(extra_color_2);
  record.use_outline = show_outline_->isChecked();
  record.outline_color =
      record.use_outline ? std::optional<engine::Color>(to_engine(outline_color)) : std::nullopt;
  record.hitspark = hitspark_->selected_hitspark.empty() ? "bash" : hitspark_->selected_hitspark;
  record.custom_hitspark = hitspark_->custom_hitspark();
  aura_slots_->write_style(record);
  record.mael_effect = false;
  attribution.write(record);
  record.allow_others_save = Global::STYLE_SAVE_FEATURE_ENABLED ? allow_save_->isChecked() : true;
  record.workshop_id.reset();
  return record;
}

fs::path CustomizationScreen::style_path(const std::string& stem) const {
  return style_folder / (stem + std::string(sim::STYLE_EXTENSION));
}

bool CustomizationScreen::save_style() {
  const std::string stem = save_name();
  std::error_code ec;
  // Re-saving the style being edited replaces its own file; any other style of that name is asked about.
  if (stem != current_style_name && fs::exists(style_path(stem), ec)) {
    pending_save_ = stem;
    overwrite_confirm_->show();
    overwrite_confirm_->raise();
    return false;
  }
  return write_style();
}

bool CustomizationScreen::write_style() {
  pending_save_.clear();
  attribution.on_save(current_user(), style_modified_since_load);
  const bool was_modified = style_modified_since_load;
  style_modified_since_load = false;
  const sim::StyleRecord record = get_style_data();
  const engine::Expected<fs::path> written = sim::save_style(record, style_folder);
  _refresh_style_credits();
  if (!written) {
    // Nothing reached the disk: the edit still stands, so the next save counts it again.
    style_modified_since_load = was_modified;
    show_saved(QString(SAVE_FAILED_TEXT) + QString::fromStdString(written.error()));
    return false;
  }
  unlock_save_achievements(record);
  const std::string name = written.value().stem().string();
  _load_styles();
  add_style_entry(written.value());
  _sort_style_buttons();
  _set_current_style_selection(name);
  show_saved(QString(SAVED_TEXT) + QString::fromStdString(name) +
             QString::fromLatin1(sim::STYLE_EXTENSION.data()));
  return true;
}

void CustomizationScreen::show_saved(const QString& text) {
  saved_label_->setText(text);
  saved_label_->setToolTip(text);
  saved_label_->show();
}

bool CustomizationScreen::load_style_variant(const engine::Variant& style) {
  if (style.is_nil()) return false;
  const sim::StyleResult checked = sim::sanitize_style(style);
  if (!checked) {
    show_saved(QString::fromStdString("not loaded: " + checked.error()));
    return false;
  }
  load_style(checked.value());
  return true;
}

void CustomizationScreen::load_style(const sim::StyleRecord& record) {
  loading_ = true;
  attribution.on_load(record, current_user());
  loaded_extras = record;
  {
    const QSignalBlocker block(allow_save_);
    allow_save_->setChecked(record.allow_others_save);
  }
  aura_slots_->load_style(record);
  {
    const QSignalBlocker block(style_name_);
    style_name_->setText(QString::fromStdString(record.style_name));
  }
  // The colours the record leaves unset are the character's own, not the previous style's.
  character_color.reset();
  extra_color_1.reset();
  extra_color_2.reset();
  _on_show_outline_toggled(record.use_outline);
  if (record.use_outline && record.outline_color)
    picker("Outline")->set_color(to_qcolor(*record.outline_color));
  {
    const QSignalBlocker block(show_outline_);
    show_outline_->setChecked(record.use_outline);
  }
  if (record.extra_color_1) picker("Extra1")->set_color(to_qcolor(*record.extra_color_1));
  if (record.extra_color_2) picker("Extra2")->set_color(to_qcolor(*record.extra_color_2));
  if (record.character_color) picker("Character")->set_color(to_qcolor(*record.character_color));
  color_tabs_->setCurrentIndex(_style_uses_advanced_colors(record) ? 1 : 0);
  push_material();
  hitspark_->load_style(record);
  aura_preview_->queue_rebuild(aura_slots_->aura_slots());
  loading_ = false;
  style_modified_since_load = false;
  _refresh_style_credits();
  _refresh_workshop_button();
}

// ---- Attribution ----

StyleUser CustomizationScreen::current_user() const {
  StyleUser user;
  // With the store running, its account decides: the id and the persona name.
  if (steam_ && kestro_ && kestro_->STARTED && kestro_->STEAM_ID > 0) {
    user.id = std::to_string(kestro_->STEAM_ID);
    user.name = steam_->getFriendPersonaName(kestro_->STEAM_ID);
    if (!user.name.empty()) return user;
  }
  const engine::Variant name = global_.get_player_data().get("username");
  if (name.is_string()) user.name = name.as_string();
  // A player who never used a lobby has no user name yet, only the profile's name.
  if (user.name.empty()) user.name = global_.custom_name;
  return user;
}

void CustomizationScreen::unlock_save_achievements(const sim::StyleRecord& record) {
  if (!kestro_) return;
  kestro_->unlock_achievement(ACH_STYLISH);
  const bool dark_body = record.character_color && same_color(*record.character_color, SNEAKY_COLOR);
  const bool dark_outline =
      !record.use_outline || (record.outline_color && same_color(*record.outline_color, SNEAKY_COLOR));
  if (dark_body && dark_outline) kestro_->unlock_achievement(ACH_SNEAKY);
}

void CustomizationScreen::_on_claim_button_pressed() {
  if (attribution.claim_or_renounce(current_user(), style_modified_since_load)) _refresh_style_credits();
}

void CustomizationScreen::_refresh_style_credits() {
  while (credits_layout_->count() > 1) {
    QLayoutItem* item = credits_layout_->takeAt(0);
    delete item->widget();
    delete item;
  }
  int at = 0;
  const auto add = [&](const QString& text, bool dim, const char* color = nullptr) {
    auto* label = new QLabel(text, credits_list_);
    label->setObjectName("CreditsLabel");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    if (color) label->setStyleSheet(QString("color: %1;").arg(color));
    if (dim) label->setStyleSheet("color: rgba(235,231,220,153);");
    credits_layout_->insertWidget(at++, label);
  };
  const QString title = style_name_->text().trimmed();
  if (!title.isEmpty()) add(title, false, "#00ffff");
  if (!attribution.creator.empty()) {
    add("created by", true);
    add(QString::fromStdString(attribution.creator), false);
  }
  if (!attribution.modifiers.empty()) {
    add("modified by", true);
    for (auto it = attribution.modifiers.rbegin(); it != attribution.modifiers.rend(); ++it)
      add(QString::fromStdString(*it), false);
  }
  const StyleUser user = current_user();
  if (attribution.creator_unknown) {
    claim_button_->setText(CLAIM_TEXT);
    claim_button_->setVisible(!user.name.empty());
  } else if (attribution.is_self_creator(user)) {
    claim_button_->setText(RENOUNCE_TEXT);
    claim_button_->show();
  } else {
    claim_button_->hide();
  }
}

// ---- Style list ----

void CustomizationScreen::_load_styles() {
  std::error_code ec;
  // Rows of files removed outside the game go; the rest keep their state.
  std::vector<std::string> gone;
  for (const auto& [name, row] : styles) {
    std::error_code exists_ec;
    if (!fs::is_regular_file(row.path, exists_ec)) gone.push_back(name);
  }
  for (const std::string& name : gone) remove_style_row(name);
  fs::directory_iterator it(style_folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path path = it->path();
    const std::string file = path.filename().string();
    if (file.empty() || file.front() == '.') continue;
    if (!it->is_regular_file(ec) || path.extension().string() != sim::STYLE_EXTENSION) continue;
    add_style_entry(path);
  }
  _sort_style_buttons();
}

void CustomizationScreen::add_style_entry(const fs::path& path) {
  const std::string name = path.stem().string();
  if (name.empty() || styles.count(name)) return;
  auto* row = new QWidget(style_list_container_);
  row->setObjectName(QString::fromStdString(name));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* button = new QPushButton(QString::fromStdString(name), row);
  button->setObjectName("StyleRowButton");
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet("text-align: left; color: white;");
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(18);
  auto* toggle = new QCheckBox(row);
  toggle->setObjectName("StyleRowToggle");
  toggle->setChecked(true);
  toggle->setVisible(style_manager_open);
  layout->addWidget(button, 1);
  layout->addWidget(toggle);
  style_list_layout_->insertWidget(style_list_layout_->count() - 1, row);
  styles[name] = StyleRow{path, row, button, toggle, true, next_row_order_++};
  if (ui_) ui_->register_menu(row, {button, toggle});
  connect(button, &QPushButton::clicked, this, [this, name] { _on_style_button_pressed(name); });
  connect(toggle, &QCheckBox::toggled, this, [this, name](bool on) { _on_style_toggle_pressed(on, name); });
}

void CustomizationScreen::_on_style_button_pressed(const std::string& name) {
  const auto it = styles.find(name);
  if (it == styles.end()) return;
  const sim::StyleResult loaded = sim::load_style_file(it->second.path);
  if (!loaded) {
    show_saved(QString::fromStdString("not loaded: " + loaded.error()));
    return;
  }
  load_style(loaded.value());
  _set_current_style_selection(name);
}

void CustomizationScreen::_set_current_style_selection(const std::string& name) {
  if (const auto it = styles.find(current_style_name); it != styles.end())
    it->second.button->setStyleSheet("text-align: left; color: white;");
  current_style_name = name;
  if (const auto it = styles.find(name); it != styles.end())
    it->second.button->setStyleSheet(QString("text-align: left; color: %1;").arg(ACTIVE_ROW_COLOR));
}

void CustomizationScreen::_on_style_toggle_pressed(bool on, const std::string& name) {
  _set_style_toggle_state(on, name);
  if (file_manager_) file_manager_->persist_selected_list();
}

void CustomizationScreen::_set_style_toggle_state(bool on, const std::string& name) {
  const auto it = styles.find(name);
  if (it == styles.end()) return;
  it->second.active = on;
  const QSignalBlocker block(it->second.toggle);
  it->second.toggle->setChecked(on);
}

void CustomizationScreen::_on_style_all_toggled(bool on) {
  for (auto& [name, row] : styles) _set_style_toggle_state(on, name);
  _sort_style_buttons();
  if (file_manager_) file_manager_->persist_selected_list();
}

void CustomizationScreen::_sort_style_buttons() {
  engine::Array items;
  for (const auto& [name, row] : styles) {
    engine::Dictionary item;
    item.set("name", name);
    item.set("active", row.active);
    item.set("path", row.path.string());
    items.push_back(item);
  }
  items = file_manager(global_).sort_items(items, cur_style_sort, cur_style_inverted);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto it = styles.find(items[i].as_dictionary().get("name").as_string());
    if (it == styles.end()) continue;
    style_list_layout_->removeWidget(it->second.parent);
    style_list_layout_->insertWidget(static_cast<int>(i), it->second.parent);
  }
}

void CustomizationScreen::_on_style_sorter_pressed() {
  cur_style_sort = static_cast<int>(files::FileManager::next_sort_mode(cur_style_sort));
  sorter_->setText(QString::fromStdString(files::FileManager::sort_label(cur_style_sort)));
  _sort_style_buttons();
}

engine::Dictionary CustomizationScreen::get_current_style_list() const {
  std::vector<const std::pair<const std::string, StyleRow>*> rows;
  for (const auto& entry : styles) rows.push_back(&entry);
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->second.order < b->second.order; });
  engine::Array active;
  engine::Array inactive;
  for (const auto* entry : rows) (entry->second.active ? active : inactive).push_back(entry->first);
  engine::Dictionary out;
  out.set("active", active);
  out.set("inactive", inactive);
  return out;
}

void CustomizationScreen::apply_new_style_list(const engine::Dictionary& data) {
  const engine::Variant active = data.get("active");
  const engine::Variant inactive = data.get("inactive");
  const auto listed = [](const engine::Variant& list, const std::string& name) {
    return list.is_array() && list.as_array().has(engine::Variant(name));
  };
  for (auto& [name, row] : styles)
    _set_style_toggle_state(listed(active, name) || !listed(inactive, name), name);
  _sort_style_buttons();
}

engine::Array CustomizationScreen::get_listed_styles(const engine::Dictionary& list) const {
  engine::Array paths;
  const engine::Variant active = list.get("active");
  if (!active.is_array()) return paths;
  for (const engine::Variant& name : active.as_array()) {
    if (!name.is_string()) continue;
    if (const auto it = styles.find(name.as_string()); it != styles.end())
      paths.push_back(it->second.path.string());
  }
  return paths;
}

void CustomizationScreen::_on_manage_styles_pressed(bool on) {
  // Files may have come or gone outside the game since the list was last shown.
  if (on) _load_styles();
  list_panel_->setVisible(on);
  panel_->setVisible(!on);
  if (!on && file_manager_button_->isChecked()) file_manager_button_->setChecked(false);
}

void CustomizationScreen::_open_file_manager(bool on) {
  style_manager_open = on;
  if (on && !file_manager_->is_open()) file_manager_->_on_open_pressed();
  if (!on && file_manager_->is_open()) file_manager_->_on_close_pressed();
  fm_row_->setVisible(on);
  for (auto& [name, row] : styles) row.toggle->setVisible(on);
}

void CustomizationScreen::_on_fm_folder_updated(const QString& path) {
  if (!path.endsWith(QString::fromLatin1(sim::STYLE_EXTENSION.data()))) return;
  add_style_entry(fs::path(path.toStdString()));
  _sort_style_buttons();
}

void CustomizationScreen::_on_fm_file_deleted(const QString& path) {
  remove_style_row(fs::path(path.toStdString()).stem().string());
}

void CustomizationScreen::remove_style_row(const std::string& name) {
  const auto it = styles.find(name);
  if (it == styles.end()) return;
  it->second.parent->deleteLater();
  styles.erase(it);
  if (current_style_name == name) current_style_name.clear();
}

// ---- Access ----

QPushButton* CustomizationScreen::character_button(int index) const {
  return index >= 0 && index < character_count() ? character_buttons_[static_cast<std::size_t>(index)]
                                                 : nullptr;
}

QPushButton* CustomizationScreen::simple_color_button(int index) const {
  return index >= 0 && index < static_cast<int>(simple_buttons_.size())
             ? simple_buttons_[static_cast<std::size_t>(index)]
             : nullptr;
}

VarnColorPicker* CustomizationScreen::picker(const char* name) const {
  return findChild<VarnColorPicker*>(QString::fromLatin1(name));
}

}  // namespace app
