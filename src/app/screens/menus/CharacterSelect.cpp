#include "app/screens/menus/CharacterSelect.h"

#include <algorithm>

#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/kit/Theme.h"
#include "app/screens/menus/BetterSearchBar.h"
#include "app/screens/menus/ButtonSoundPlayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/SelectionArt.h"
#include "app/screens/menus/custom/CustomLabels.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/view/CustomFighterAssets.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/QtColor.h"
#include "engine/Log.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/import/CharImport.h"
#include "sim/fighter/Fighter.h"
#include "sim/style/SelectedStyles.h"

namespace app {

namespace {

constexpr const char* LOG = "CharacterSelect";
constexpr int GRID_COLUMNS = 3;

engine::Color to_color(const QColor& c) { return {c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }

const sim::Fighter* fighter_of(const CharacterButton* button) {
  if (!button || !button->character_scene()) return nullptr;
  return dynamic_cast<const sim::Fighter*>(&button->character_scene()->root());
}

// A style from the other machine passes the style check; a refused one leaves the side unstyled.
engine::Variant checked_style(const engine::Variant& style) {
  sim::CheckedStyle checked = sim::check_style(style);
  if (!checked.refusal.empty()) engine::log_warning(LOG, "a received style is not used: " + checked.refusal);
  return std::move(checked.value);
}

QColor to_qcolor_or(bool use, const engine::Color& c) { return use ? to_qcolor(c) : QColor(Qt::magenta); }

engine::Dictionary sides(const engine::Variant& one, const engine::Variant& two) {
  engine::Dictionary d;
  d.set(engine::Variant(1), one);
  d.set(engine::Variant(2), two);
  return d;
}

}  // namespace

CharacterSelect::CharacterSelect(Global& global, UIManager* ui, QWidget* parent)
    : QWidget(parent), global_(global), ui_(ui), resources_(Theme::data_dir()) {
  setObjectName("CharacterSelect");
  setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#CharacterSelect { background-color: #191c24; }");

  art_ = new SelectionArt(global_, this);
  art_->setGeometry(rect());

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("ScrollContainer");
  // Two rows of buttons show at once; the settings panel below needs the room for its rows.
  scroll_->setGeometry(164, 50, 312, 120);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  container_ = new QWidget();
  container_->setObjectName("CharacterButtonContainer");
  auto* grid = new QGridLayout(container_);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(4);
  grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  scroll_->setWidget(container_);

  selecting_label_ = new QLabel(this);
  selecting_label_->setObjectName("SelectingLabel");
  selecting_label_->setAlignment(Qt::AlignCenter);
  selecting_label_->setGeometry(120, 4, 400, 18);

  p1_display_ = new CharacterDisplay(global_, 1, this);
  p1_display_->setGeometry(6, 24, 150, 190);
  p2_display_ = new CharacterDisplay(global_, 2, this);
  p2_display_->setGeometry(Global::RESOLUTION_WIDTH - 156, 24, 150, 190);

  settings_slot_ = new QWidget(this);
  settings_slot_->setObjectName("GameSettingsPanelSlot");
  settings_slot_->setGeometry(164, 174, 312, 150);
  // The side art lies behind the form: the form's own panel covers it, so the settings stay readable.
  settings_slot_->setAttribute(Qt::WA_StyledBackground);
  settings_slot_->setStyleSheet(
      "#GameSettingsPanelSlot { background-color: #21252f; border: 1px solid #414859; border-radius: 3px; }");

  go_button_ = new QPushButton("start", this);
  go_button_->setObjectName("GoButton");
  go_button_->setGeometry(270, 328, 100, 26);
  go_button_->setAutoDefault(false);
  quit_button_ = new QPushButton("back", this);
  quit_button_->setObjectName("QuitButton");
  quit_button_->setGeometry(6, 330, 60, 24);
  quit_button_->setAutoDefault(false);
  chat_button_ = new QPushButton("Chat", this);
  chat_button_->setObjectName("ChatButton");
  chat_button_->setGeometry(Global::RESOLUTION_WIDTH - 66, 330, 60, 24);
  chat_button_->setAutoDefault(false);
  chat_button_->hide();

  loading_text_ = new QLabel("Loading characters...", this);
  loading_text_->setObjectName("LoadingText");
  loading_text_->setAlignment(Qt::AlignCenter);
  loading_text_->setGeometry(164, 140, 312, 20);

  refusal_label_ = new QLabel(this);
  refusal_label_->setObjectName("NetworkRefusalLabel");
  refusal_label_->setAlignment(Qt::AlignCenter);
  refusal_label_->setWordWrap(true);
  refusal_label_->setGeometry(120, 290, 400, 34);
  refusal_label_->setStyleSheet("color: #ff5a5a; font-size: 11px;");
  refusal_label_->hide();

  sounds_ = new ButtonSoundPlayer(this);

  // Drawn over the quit button's corner: they never take its presses.
  loading_label_ = new LoadingLabel(this);
  import_warning_label_ = new ImportWarningLabel(this);

  // Creation: hide the buttons while characters are found.
  container_->hide();
  go_button_->hide();
  loading_text_->show();

  connect(p1_display_, &CharacterDisplay::style_selected, this,
          [this](const engine::Variant& style) { _on_style_selected(style, 1); });
  connect(p2_display_, &CharacterDisplay::style_selected, this,
          [this](const engine::Variant& style) { _on_style_selected(style, 2); });
  connect(go_button_, &QPushButton::clicked, this, &CharacterSelect::go);
  connect(quit_button_, &QPushButton::clicked, this, &CharacterSelect::quit);
  connect(chat_button_, &QPushButton::clicked, this, &CharacterSelect::_on_chat_button_pressed);
  if (ui_) {
    connect(ui_, &UIManager::swiped_back, this, &CharacterSelect::_on_swiped_back, Qt::UniqueConnection);
    ui_->register_menu(this, {quit_button_, settings_slot_});
  }

  search_bar_ = new BetterSearchBar(container_, this);
  search_bar_->setGeometry(164, 26, 312, 22);
  connect(search_bar_, &BetterSearchBar::filter_changed, this, &CharacterSelect::place_buttons);
  // The panels are drawn above the search bar.
  p1_display_->raise();
  p2_display_->raise();

  hide();
  // Only built-in characters exist, and Boot has cached them: the scan for more ends at once.
  global_.mods_loaded = true;
  container_->show();
  go_button_->show();
  loading_text_->hide();
}

CharacterSelect::~CharacterSelect() {
  // The registry outlives the screen: its finish steps no longer come here.
  if (bound_custom_ && global_.custom_characters == bound_custom_) bound_custom_->on_finish = nullptr;
}

void CharacterSelect::set_prompt(const QString& text, const QColor& color) {
  selecting_label_->setText(text);
  QPalette palette = selecting_label_->palette();
  palette.setColor(QPalette::WindowText, color);
  selecting_label_->setPalette(palette);
  selecting_label_->setStyleSheet(
      QStringLiteral("font-size: 12px; font-weight: bold; color: %1;").arg(color.name()));
}

void CharacterSelect::init(bool singleplayer) {
  art_->reset();
  apply_selection_art_setting();
  show();
  raise();
  global_.css_open = true;
  Q_EMIT opened();

  for (CharacterButton* button : buttons_) button->setEnabled(true);
  go_button_->setEnabled(false);
  go_button_->show();

  singleplayer_ = singleplayer;
  if (singleplayer) online_ = {};
  chat_button_->setVisible(!singleplayer);
  if (singleplayer) {
    hide_chat_window();
  } else if (QWidget* chat = chat_window(); chat && chat->isVisible()) {
    // A chat left open by the last match stays readable above the screen.
    chat->raise();
  }
  match_data_sent_ = false;
  network_match_data_ = {};
  locked_in_ready_ = enable_online_go_ = buffer_go_ = refused_ = false;
  refusal_label_->clear();
  refusal_label_->hide();
  if (settings_init) settings_init(singleplayer);
  show_lobby_settings();
  // A form that hides itself (a guest's: the host sets the match) takes its frame along: an empty
  // frame in the middle of the screen reads as something that failed to load.
  const QList<QWidget*> held = settings_slot_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  settings_slot_->setVisible(held.empty() ||
                             std::any_of(held.begin(), held.end(), [](const QWidget* w) { return !w->isHidden(); }));
  if (singleplayer)
    set_prompt(P1_PROMPT, p1_prompt_color());
  else
    set_prompt(ONLINE_PROMPT, Qt::white);
  // Online only the own side's menus show.
  p1_display_->init(singleplayer || online_.player_id != 2);
  p2_display_->init(singleplayer || online_.player_id == 2);
  selected_styles_ = sides(engine::Variant(), engine::Variant());
  selected_characters_ = sides(engine::Variant(), engine::Variant());
  current_player_ = singleplayer || online_.player_id != 2 ? 1 : 2;
  if (singleplayer) {
    p2_display_->save_style = false;
    p1_display_->load_last_style();
  } else {
    // Only the own side is chosen here; the match starts from the host's data, not from a press. The
    // other side's panel stays in view, without its menus, for the opponent's pick as it arrives.
    display(3 - current_player_)->save_style = false;
    display(current_player_)->load_last_style();
    go_button_->hide();
  }

  rebuild_buttons();
  if (!buttons_.empty()) _on_button_mouse_entered(buttons_.front());
  _update_import_warning();
}

void CharacterSelect::init_online(Online online) {
  online_ = std::move(online);
  init(false);
}

void CharacterSelect::rebuild_buttons() {
  // Built-in fighters only: the next frame's check makes the custom buttons again.
  for (CharacterButton* button : buttons_) delete button;
  buttons_.clear();
  customCharNumber_ = 0;
  auto* grid = static_cast<QGridLayout*>(container_->layout());
  const CharacterCache& characters = global_.characters();
  for (const auto& [name, path] : characters.registry().name_paths()) {
    std::shared_ptr<const engine::Scene> scene = characters.get_cached_character(name);
    if (!scene) continue;
    auto* button = new CharacterButton(QString::fromStdString(name), scene, this, container_);
    // Shown from the start, so that only the search hides one: a button made while the screen is
    // hidden counts as hidden until the screen shows it, and the grid would leave it out.
    button->show();
    const int index = static_cast<int>(buttons_.size());
    grid->addWidget(button, index / GRID_COLUMNS, index % GRID_COLUMNS);
    connect_button(button);
    buttons_.push_back(button);
  }
  sounds_->add_container(container_);
  place_buttons();
}

void CharacterSelect::connect_button(CharacterButton* button) {
  button->installEventFilter(this);
  connect(button, &QPushButton::clicked, this, [this, button] { _on_button_pressed(button); });
  if (ui_) ui_->register_control(button);
}

mods::chars::CustomCharacters* CharacterSelect::custom() const { return global_.custom_characters; }

bool CharacterSelect::is_custom_button(const CharacterButton* button) const {
  return button && mods::chars::isCustomChar(button->objectName().toStdString());
}

CharacterButton* CharacterSelect::custom_button(const std::string& id) const {
  for (CharacterButton* button : buttons_)
    if (is_custom_button(button) && button->objectName().toStdString() == id) return button;
  return nullptr;
}

void CharacterSelect::createButtons() {
  mods::chars::CustomCharacters* chars = custom();
  if (!chars || chars->buttonsToLoad.empty()) return;
  // Built-in buttons are made again from their scenes; custom ones forget that they were loaded.
  const bool enabled = buttons_.empty() || buttons_.front()->isEnabled();
  rebuild_buttons();
  chars->loadedChars.clear();
  const std::vector<mods::chars::CharEntry> entries = chars->buttonsToLoad;
  for (const mods::chars::CharEntry& entry : entries) addCharButton(entry);
  // The buttons stay as on or off as they were (all off once both sides have chosen).
  for (CharacterButton* button : buttons_) button->setEnabled(enabled);
  sounds_->add_container(container_);
  place_buttons();
}

CharacterButton* CharacterSelect::addCharButton(const mods::chars::CharEntry& entry) {
  mods::chars::CustomCharacters* chars = custom();
  if (!chars) return nullptr;
  chars->update_fighter_vars(entry.name, entry.scene_path, entry.button_text);
  const std::string id = chars->curFighter;
  // A fighter whose folder is in no scanned package has no id and no button.
  if (id.empty() || !mods::chars::isCustomChar(id) || custom_button(id)) return nullptr;
  ++customCharNumber_;
  auto* button = new CharacterButton(QString::fromStdString(chars->curBttName), nullptr, this, container_);
  button->setObjectName(QString::fromStdString(id));
  chars->placeholder(id);
  button->show();
  connect_button(button);
  buttons_.push_back(button);
  return button;
}

void CharacterSelect::place_buttons() {
  // The buttons the search shows fill the grid from its first cell, in their order, without gaps.
  auto* grid = static_cast<QGridLayout*>(container_->layout());
  for (CharacterButton* button : buttons_) grid->removeWidget(button);
  int index = 0;
  for (CharacterButton* button : buttons_) {
    if (button->isHidden()) continue;
    grid->addWidget(button, index / GRID_COLUMNS, index % GRID_COLUMNS);
    ++index;
  }
}

void CharacterSelect::reopen() {
  // The screen as the player left it, the choices kept: only the start is to be pressed again.
  show();
  raise();
  global_.css_open = true;
  go_button_->setEnabled(singleplayer_ && !selected_characters_.get(engine::Variant(1)).is_nil() &&
                         !selected_characters_.get(engine::Variant(2)).is_nil());
}

void CharacterSelect::reset() {
  art_->reset();
  apply_selection_art_setting();
  hide_chat_window();
  hide();
  global_.css_open = false;
}

void CharacterSelect::apply_selection_art_setting() { art_->apply_visibility_setting(); }

bool CharacterSelect::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    if (auto* button = qobject_cast<CharacterButton*>(watched)) _on_button_mouse_entered(button);
  }
  return QWidget::eventFilter(watched, event);
}

void CharacterSelect::_on_button_mouse_entered(CharacterButton* button) {
  display_character(current_player_, get_display_data(button));
}

void CharacterSelect::display_character(int id, const CharacterDisplayData& data) {
  (id == 1 ? p1_display_ : p2_display_)->load_character_data(data);
}

void CharacterSelect::_on_button_pressed(CharacterButton* button) {
  // A choice is made once per side; once both are made every button is off.
  if (!button || !button->isEnabled()) return;
  mods::chars::CustomCharacters* chars = custom();
  // While a fighter loads, or just after a page arrow was pressed, a press only springs back.
  if (btt_disableTimer_ > 0.0 || (chars && (chars->currentlyLoading() || !chars->loads_settled()))) {
    const QSignalBlocker quiet(button);
    button->setDown(false);
    return;
  }
  if (is_custom_button(button) && !button->character_scene()) {
    if (!chars) return;
    const std::string id = button->objectName().toStdString();
    const auto index = chars->name_to_index.find(id);
    if (index == chars->name_to_index.end()) return;
    art_->animate_reveal(current_player_);
    art_->animate_load_started(current_player_);
    loading_label_->set_loading_text(QString::fromStdString("Loading " + mods::chars::getCharName(id) + "..."));
    loading_label_->loadingLabel_start();
    chars->start_char_load(index->second, false, id);
    const QSignalBlocker quiet(button);
    button->setDown(false);
    return;
  }
  art_->animate_reveal(current_player_);
  art_->animate_load_started(current_player_);
  art_->set_portrait(current_player_, Portrait());
  art_->set_background(current_player_, QImage());
  buffer_select(button);
  for (CharacterButton* b : buttons_) {
    const QSignalBlocker quiet(b);
    b->setDown(false);
  }
}

void CharacterSelect::buffer_select(CharacterButton* button) {
  const int side = current_player_;
  selected_characters_.set(engine::Variant(side), get_character_data(button));
  show_choice(side, button);

  if (singleplayer_ && side == 1) {
    current_player_ = 2;
    set_prompt(P2_PROMPT, p2_prompt_color());
    return;
  }
  for (CharacterButton* b : buttons_) b->setEnabled(false);
  if (singleplayer_) {
    // Both have chosen: the start is all that is left.
    set_prompt(READY_PROMPT, ready_prompt_color());
    go_button_->setEnabled(true);
  } else if (online_.select_character) {
    const auto r = static_cast<std::int64_t>(QRandomGenerator::global()->generate());
    online_.select_character(get_character_data(button), display(side)->get_style_for_match(r));
  }
  if (!singleplayer_) show_online_progress();
}

void CharacterSelect::show_online_progress() {
  if (singleplayer_ || refused_) return;
  const bool own_in = selected_characters_.get(engine::Variant(current_player_)).is_dictionary();
  const bool both_in = selected_characters_.get(engine::Variant(1)).is_dictionary() &&
                       selected_characters_.get(engine::Variant(2)).is_dictionary();
  if (!both_in) {
    if (own_in) set_prompt(WAITING_PICK_PROMPT, Qt::white);
    return;
  }
  if (!online_.host)
    set_prompt(WAITING_HOST_PROMPT, ready_prompt_color());
  else if (!go_button_->isHidden() && go_button_->isEnabled())
    set_prompt(READY_PROMPT, ready_prompt_color());
  else
    set_prompt(WAITING_GUEST_PROMPT, ready_prompt_color());
}

void CharacterSelect::show_choice(int side, const CharacterButton* button) {
  const CharacterDisplayData data = get_display_data(button);
  display_character(side, data);
  const engine::Dictionary portrait = get_portrait_data(button);
  engine::Dictionary params;
  params.set("use_extra_color_1", data.use_extra_color_1);
  params.set("use_extra_color_2", data.use_extra_color_2);
  if (data.use_extra_color_1) params.set("extra_replace_color_1", to_color(data.extra_color_1));
  if (data.use_extra_color_2) params.set("extra_replace_color_2", to_color(data.extra_color_2));
  for (const char* key : {"use_custom_default_extra", "custom_default_extra_1", "custom_default_extra_2"})
    params.set(key, portrait.get(key));
  art_->set_style_params(side, params);
  art_->set_portrait(side, data.portrait);
  art_->set_background(side, QImage());
  const engine::Variant sfx = portrait.get("select_sfx");
  art_->set_sfx_data(side, sfx.is_array() ? sfx.as_array() : engine::Array());
  art_->animate_load_done(side);
}

CharacterButton* CharacterSelect::button_named(const std::string& name) const {
  for (CharacterButton* button : buttons_)
    if (get_character_data(button).get("name") == engine::Variant(name)) return button;
  return nullptr;
}

void CharacterSelect::_on_network_character_selected(std::int64_t player_id, const engine::Variant& character,
                                                     const engine::Variant& style) {
  if (singleplayer_ || isHidden() || (player_id != 1 && player_id != 2)) return;
  const engine::Variant* name = character.is_dictionary() ? character.as_dictionary().find("name") : nullptr;
  if (!name || !name->is_string()) return;
  const int side = static_cast<int>(player_id);
  selected_characters_.set(engine::Variant(side), character);
  selected_styles_.set(engine::Variant(side), checked_style(style));
  if (side != current_player_) {
    // The opponent's pick, on its own side of the screen (a character this machine lacks shows as
    // broken; the main scene reports it when the match is built).
    art_->animate_reveal(side);
    show_choice(side, button_named(name->as_string()));
    art_->apply_style(side, selected_styles_.get(engine::Variant(side)));
  } else if (online_.host) {
    // The host sets the match up until it has chosen.
    settings_slot_->hide();
  }
  show_online_progress();
  if (!online_.host || match_data_sent_ || !selected_characters_.get(engine::Variant(1)).is_dictionary() ||
      !selected_characters_.get(engine::Variant(2)).is_dictionary())
    return;
  match_data_sent_ = true;
  if (online_.send_match_data) online_.send_match_data(get_match_data());
}

void CharacterSelect::_on_network_match_locked_in(const engine::Dictionary& match_data, bool ready) {
  if (singleplayer_ || isHidden()) return;
  engine::Dictionary data = match_data.duplicate(true);
  if (const engine::Variant* styles = data.find("selected_styles"); styles && styles->is_dictionary()) {
    engine::Dictionary kept = styles->as_dictionary();
    for (std::int64_t side : {1, 2}) kept.set(side, checked_style(kept.get(side)));
    data.set("selected_styles", kept);
  }
  network_match_data_ = std::move(data);
  locked_in_ready_ = ready;
  if (!online_.host || !ready || refused_) return;
  go_button_->show();
  go_button_->setEnabled(enable_online_go_);
  go_button_->raise();
  enable_online_go_ = false;
  show_online_progress();
}

void CharacterSelect::_on_start_activated() {
  if (singleplayer_ || !online_.host || refused_) return;
  if (go_button_->isHidden() || !locked_in_ready_)
    enable_online_go_ = true;
  else
    go_button_->setEnabled(true);
  show_online_progress();
}

void CharacterSelect::_on_network_start_pressed() {
  if (singleplayer_ || online_.host || refused_ || network_match_data_.empty()) return;
  buffer_go_ = true;
}

void CharacterSelect::run_buffered_go() {
  if (!buffer_go_) return;
  buffer_go_ = false;
  go();
}

void CharacterSelect::show_refusal(const QString& text) {
  if (singleplayer_ || isHidden()) return;
  refused_ = true;
  buffer_go_ = false;
  go_button_->setEnabled(false);
  go_button_->hide();
  refusal_label_->setText(text);
  refusal_label_->show();
  refusal_label_->raise();
}

engine::Dictionary CharacterSelect::get_character_data(const CharacterButton* button) const {
  engine::Dictionary record;
  if (!button) return record;
  // A custom fighter is named by its id, which also names its button and its loaded scene's root.
  if (is_custom_button(button)) {
    record.set("name", button->objectName().toStdString());
    return record;
  }
  std::string name = button->character_scene() ? button->character_scene()->root().get_name() : std::string();
  // The match finds characters by their registry name; a scene whose root is named otherwise is
  // named by the button, or the match could not be built from the record.
  if (name.empty() || global_.character_path(name).empty()) name = button->text().toStdString();
  record.set("name", name);
  return record;
}

engine::Dictionary CharacterSelect::get_portrait_data(const CharacterButton* button) const {
  engine::Dictionary data;
  const sim::Fighter* fighter = fighter_of(button);
  const bool has_art = fighter && !fighter->border_portrait.empty();
  data.set("border_portrait", has_art ? engine::Variant(fighter->border_portrait) : engine::Variant());
  data.set("border_background", has_art && !fighter->border_background.empty()
                                    ? engine::Variant(fighter->border_background)
                                    : engine::Variant());
  data.set("use_custom_default_extra", has_art && fighter->use_custom_unstyled_potrait_colors);
  const engine::Color white{1, 1, 1, 1};
  data.set("custom_default_extra_1", has_art ? fighter->unstyled_portrait_extra_1 : white);
  data.set("custom_default_extra_2", has_art ? fighter->unstyled_portrait_extra_2 : white);
  engine::Array sfx;
  if (fighter) {
    const struct {
      const std::string& sound;
      double delay, volume, pitch, variation;
    } entries[2] = {{fighter->select_sfx_1, fighter->select_sfx_1_delay_sec, fighter->select_sfx_1_vol_db,
                     fighter->select_sfx_1_base_pitch, fighter->select_sfx_1_pitch_variation},
                    {fighter->select_sfx_2, fighter->select_sfx_2_delay_sec, fighter->select_sfx_2_vol_db,
                     fighter->select_sfx_2_base_pitch, fighter->select_sfx_2_pitch_variation}};
    for (const auto& e : entries) {
      if (e.sound.empty()) continue;
      engine::Dictionary entry;
      entry.set("sfx", e.sound);
      entry.set("delay", e.delay);
      entry.set("volume_db", e.volume);
      entry.set("base_pitch", e.pitch);
      entry.set("pitch_variation", e.variation);
      sfx.push_back(entry);
    }
  }
  data.set("select_sfx", sfx);
  return data;
}

CharacterDisplayData CharacterSelect::get_display_data(const CharacterButton* button) {
  CharacterDisplayData data;
  const sim::Fighter* fighter = fighter_of(button);
  mods::chars::CustomCharacters* chars = custom();
  if (chars && is_custom_button(button)) {
    // The placeholder read from the scene's text stands for the fighter before and after its load; a
    // failed load shows its error in place of the name.
    const std::string id = button->objectName().toStdString();
    const std::map<std::string, std::string> errors = chars->errorMessage();
    const auto error = errors.find(id);
    data.name = error != errors.end() ? error->second : mods::chars::getCharName(id);
    const mods::chars::Placeholder& placeholder = chars->placeholder(id);
    const QImage* image = placeholder_image(placeholder.portrait_path);
    data.portrait = Portrait(image ? nullptr : poses_.for_scene(std::string_view()), image);
    const bool use1 = fighter ? fighter->use_extra_color_1 : placeholder.use_extra_color_1;
    const bool use2 = fighter ? fighter->use_extra_color_2 : placeholder.use_extra_color_2;
    data.use_extra_color_1 = use1;
    data.use_extra_color_2 = use2;
    data.extra_color_1 = to_qcolor_or(use1, fighter ? fighter->extra_color_1 : placeholder.extra_color_1);
    data.extra_color_2 = to_qcolor_or(use2, fighter ? fighter->extra_color_2 : placeholder.extra_color_2);
    return data;
  }
  if (!fighter) {
    data.name = BROKEN_NAME;
    if (button)
      engine::log_warning(LOG, "character \"" + button->text().toStdString() + "\" cannot be shown");
    return data;
  }
  // The registry's name, which the button carries: a scene's root may be named otherwise.
  data.name = global_.characters().registry().shown_name(button->text().toStdString());
  data.portrait = portrait_for(button->character_scene()->path(), button->text().toStdString());
  if (fighter->use_extra_color_1) {
    data.use_extra_color_1 = true;
    data.extra_color_1 = to_qcolor(fighter->extra_color_1);
  }
  if (fighter->use_extra_color_2) {
    data.use_extra_color_2 = true;
    data.extra_color_2 = to_qcolor(fighter->extra_color_2);
  }
  return data;
}

Portrait CharacterSelect::portrait_for(const std::string& scene_path, std::string character) {
  // A built-in fighter's portrait overwritten by a mod shows the mod's image.
  if (character.empty()) {
    for (const auto& [name, path] : global_.characters().registry().name_paths()) {
      if (path != scene_path) continue;
      character = name;
      break;
    }
  }
  return Portrait(poses_.for_scene(scene_path), FrameOverwrites::instance().portrait(character));
}

const QImage* CharacterSelect::placeholder_image(const std::string& path) {
  if (path.empty() || !global_.resource_tree) return nullptr;
  auto cached = placeholder_images_.find(path);
  if (cached == placeholder_images_.end()) {
    QImage image;
    const engine::ResourceData bytes = global_.resource_tree->read(path);
    // The placeholder is read before the fighter's assets are checked: a size past the cap is no image.
    if (bytes && bytes->size() <= PLACEHOLDER_MAX_BYTES) {
      // The size the file claims is checked before anything is decoded.
      QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
      QBuffer buffer(&data);
      QImageReader reader(&buffer);
      const QSize claimed = reader.size();
      if (claimed.isValid() && claimed.width() <= PLACEHOLDER_MAX_SIDE && claimed.height() <= PLACEHOLDER_MAX_SIDE)
        image = reader.read();
    }
    if (image.isNull()) engine::log_warning(LOG, "the placeholder portrait " + path + " cannot be shown");
    cached = placeholder_images_.emplace(path, image.convertToFormat(QImage::Format_ARGB32_Premultiplied)).first;
  }
  return cached->second.isNull() ? nullptr : &cached->second;
}

void CharacterSelect::_finish_char_load(const mods::chars::CharLoadFinish& finish) {
  CharacterButton* button = finish.button.empty() ? nullptr : custom_button(finish.button);
  // The pressed fighter on the current side's panel: its placeholder, or the error of its load.
  if (button) _on_button_mouse_entered(button);
  _update_import_warning();
  if (finish.missing.empty()) {
    CharacterButton* target = button ? button : custom_button(finish.id);
    if (target && finish.scene) target->set_character_scene(finish.scene);
    // Its frames, portrait and sounds for the match, once per run (the cache stays mounted).
    if (finish.scene && global_.resource_tree && art_applied_.insert(finish.id).second) {
      const CustomFighterAssetCount count = apply_custom_fighter_assets(
          finish.id, finish.scene_path, custom()->placeholder(finish.id).portrait_path, *global_.resource_tree,
          finish.preloaded.get());
      engine::log_info(LOG, finish.id + ": " + std::to_string(count.frames) + " frames, " +
                                std::to_string(count.sounds) + " sounds");
    }
    if (button && finish.selected && button->character_scene() && button->isEnabled()) {
      buffer_select(button);
      loading_label_->set_loading_text(QString::fromStdString(mods::chars::getCharName(finish.id) + " Loaded"));
    }
  } else {
    // Hidden at once, then in and out again with the last text.
    loading_label_->loadingLabel_stop();
  }
  loading_label_->loadingLabel_vanish();
}

void CharacterSelect::_update_import_warning() {
  mods::chars::CustomCharacters* chars = custom();
  if (!chars) return;
  std::vector<std::string> error_ids, warning_ids;
  for (const auto& [id, text] : chars->errorMessage()) error_ids.push_back(id);
  for (const auto& [id, issues] : chars->importWarnings()) warning_ids.push_back(id);
  const std::string text =
      mods::chars::_update_import_warning(error_ids, warning_ids, [this](const std::string& id) -> std::optional<std::string> {
        const CharacterButton* button = custom_button(id);
        if (!button) return std::nullopt;
        return button->text().toStdString();
      });
  import_warning_label_->setText(QString::fromStdString(text));
  import_warning_label_->setVisible(!text.empty());
  if (!text.empty()) import_warning_label_->raise();
}

void CharacterSelect::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) note_press(event->position());
  QWidget::mousePressEvent(event);
}

void CharacterSelect::note_press(QPointF at) {
  // The page arrows stand at the screen's edges in this band.
  if (at.y() <= 240.0 || at.y() >= 280.0 || (at.x() <= 626.0 && at.x() >= 14.0)) return;
  btt_disableTimer_ = PAGE_ARROW_DISABLE_FRAMES;
  if (auto* field = search_bar_->findChild<QLineEdit*>()) field->clearFocus();
}

void CharacterSelect::custom_frame(double delta_seconds) {
  mods::chars::CustomCharacters* chars = custom();
  if (!chars) return;
  if (bound_custom_ != chars) {
    bound_custom_ = chars;
    chars->on_finish = [this](const mods::chars::CharLoadFinish& finish) { _finish_char_load(finish); };
  }
  chars->drain_finish_steps();
  if (!chars->loaded_mods()) return;
  if (isVisible() && !chars->buttonsToLoad.empty() &&
      std::none_of(buttons_.begin(), buttons_.end(), [this](const CharacterButton* b) { return is_custom_button(b); }))
    createButtons();
  btt_disableTimer_ = std::max(0.0, btt_disableTimer_ - 60.0 * delta_seconds);
  const bool loading = chars->currentlyLoading();
  quit_button_->setEnabled(!loading);
  // The worker's progress texts, as they change; the finish step's own text stays until then.
  const std::string text = chars->loadingText();
  if (text != last_loading_text_) {
    last_loading_text_ = text;
    if (!text.empty()) loading_label_->set_loading_text(QString::fromStdString(text));
  }
  loading_label_->advance(delta_seconds);
}

void CharacterSelect::apply_custom_visibility() {
  const bool allowed = custom_allowed();
  bool changed = false;
  for (CharacterButton* button : buttons_) {
    if (is_custom_button(button) && !allowed && !button->isHidden()) {
      button->hide();
      changed = true;
    }
    // A fighter that not both machines hold can never be picked.
    if (is_character_available && button->isVisible() &&
        !is_character_available(get_character_data(button).get("name").as_string()))
      button->setEnabled(false);
  }
  if (changed) place_buttons();
}

void CharacterSelect::_on_style_selected(const engine::Variant& style, int player_id) {
  art_->apply_style(player_id, style);
}

engine::Dictionary CharacterSelect::get_match_data() {
  if (singleplayer_) {
    QRandomGenerator* rng = QRandomGenerator::global();
    const auto r1 = static_cast<std::int64_t>(rng->generate());
    const auto r2 = static_cast<std::int64_t>(rng->generate());
    selected_styles_ = sides(p1_display_->get_style_for_match(r1), p2_display_->get_style_for_match(r2));
  }
  engine::Dictionary data;
  data.set("singleplayer", singleplayer_);
  data.set("selected_characters", selected_characters_);
  data.set("selected_styles", selected_styles_);
  // The guest never builds match data: both machines play the host's seed.
  if (singleplayer_ || online_.host) {
    // A fresh generator from the clock; the seed is an unsigned 32-bit whole number.
    QRandomGenerator seeded(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()) ^
                            QRandomGenerator::system()->generate());
    data.set("seed", static_cast<std::int64_t>(seeded.generate()));
  }
  // A store lobby match plays the lobby's settings; the panel fills only what they lack.
  if (online_.lobby_settings) GameSettingsPanelContainer::merge_into_match_data(data, *online_.lobby_settings);
  if (settings_data) {
    engine::Dictionary missing;
    for (const auto& [key, value] : settings_data())
      if (!data.has(key)) missing.set(key, value);
    GameSettingsPanelContainer::merge_into_match_data(data, missing);
  }
  return data;
}

void CharacterSelect::show_lobby_settings() {
  auto* panel = settings_slot_->findChild<GameSettingsPanelContainer*>();
  if (!panel) return;
  if (!online_.lobby_settings) {
    panel->enable();
    return;
  }
  // The lobby's settings are the match's: locked, the panel shows them and takes no change; unlocked
  // it stays out of the way, since no one here changes them either.
  panel->load_settings(*online_.lobby_settings);
  panel->disable();
  panel->setVisible(online_.lobby_settings_locked);
}

QWidget* CharacterSelect::chat_window() const {
  // Made by the online match under the main scene, maybe after this screen.
  QWidget* parent = parentWidget();
  return parent ? parent->findChild<QWidget*>("ChatWindow") : nullptr;
}

void CharacterSelect::hide_chat_window() {
  QWidget* chat = chat_window();
  if (!chat) return;
  chat->hide();
  if (auto* input = chat->findChild<QLineEdit*>()) input->clearFocus();
}

void CharacterSelect::_on_chat_button_pressed() {
  if (singleplayer_ || isHidden()) return;
  QWidget* chat = chat_window();
  if (!chat) return;
  if (chat->isVisible()) {
    hide_chat_window();
    return;
  }
  chat->show();
  chat->raise();
  if (auto* input = chat->findChild<QLineEdit*>()) input->setFocus();
}

void CharacterSelect::go() {
  if (isHidden()) return;
  if (!singleplayer_) {
    // Online both machines start from the locked-in data as it came: a setting merged here on one
    // machine only would part the two matches.
    if (network_match_data_.empty() || refused_) return;
    // The host starts only once its button opened: the guest is ready.
    if (online_.host && (go_button_->isHidden() || !go_button_->isEnabled())) return;
    go_button_->setEnabled(false);
    const engine::Dictionary data = std::move(network_match_data_);
    network_match_data_ = {};
    if (online_.host && online_.press_start) online_.press_start();
    hide();
    global_.css_open = false;
    if (online_.start_match) online_.start_match(data);
    return;
  }
  go_button_->setEnabled(false);
  const engine::Dictionary data = get_match_data();
  hide();
  global_.css_open = false;
  Q_EMIT match_ready(data);
}

void CharacterSelect::_on_swiped_back() {
  // An open style menu closes first (P1's before P2's); only then does the screen go.
  if (p1_display_->close_menus() || p2_display_->close_menus()) return;
  quit();
}

void CharacterSelect::quit() {
  if (isHidden()) return;
  if (!singleplayer_ && online_.quit) online_.quit();
  global_.reload();
}

void CharacterSelect::process_frame(double delta_seconds) {
  custom_frame(delta_seconds);
  if (!isVisible()) return;
  search_bar_->frame();
  apply_custom_visibility();
  p1_display_->tick_auras();
  p2_display_->tick_auras();
}

}  // namespace app
