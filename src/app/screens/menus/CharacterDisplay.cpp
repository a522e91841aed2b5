/*
 * Runs one side's panel of the character select: it shows a character, takes a style or style-list
 * choice from two popup menus, and previews the style's auras over the portrait. Menu presses and
 * the restored last style all end in _on_style_selected, which announces the style, recolours the
 * portrait and rebuilds the emitters through _refresh_auras. Loading another character rebuilds
 * them too, because attached auras take their place from that character's limb data. tick_auras
 * then advances the emitters and asks for the repaint that draws them. Each menu row is tied to
 * its option only by index, so rows and option vectors must be filled in the same order.
 */
#include "app/screens/menus/CharacterDisplay.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/screens/menus/FullArtManager.h"
#include "app/view/QtColor.h"
#include "app/view/aura/FighterAuras.h"
#include "files/FileManager.h"

namespace app {

namespace {

// The menus' frame and their plain, compact items (an item is 14 or 24 pixels high).
constexpr const char* MENU_STYLE =
    "QFrame#StyleMenu, QFrame#RandomMenu { background-color: #21252f; border: 1px solid #f2a541; }"
    "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
    "QPushButton { padding: 0px 4px; min-height: 0px; border: 1px solid #414859; border-radius: 1px;"
    " text-align: left; }";

}  // namespace

PortraitView::PortraitView(QWidget* parent) : QWidget(parent) { setObjectName("CharacterPortrait"); }

void PortraitView::set_portrait(const Portrait& portrait) {
  portrait_ = portrait;
  update();
}

// The auras come after the portrait so that they lie on top of it. They are drawn in widget
// pixels, the same space in which _create_display_particle computes their transforms.
void PortraitView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  portrait_.paint_whole(painter, QRectF(rect()), mirrored, material);
  for (const auto& aura : aura_particles) aura->draw(painter);
}

CharacterDisplay::CharacterDisplay(Global& global, int player_id, QWidget* parent)
    : QWidget(parent), global_(global), player_id_(player_id) {
  setObjectName(player_id == 1 ? "P1Display" : "P2Display");
  load_styles = [this] { return load_saved_styles(global_); };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  player_label_ = new QLabel(player_id == 1 ? "P1" : "P2", this);
  player_label_->setObjectName("PlayerLabel");
  player_label_->setAlignment(Qt::AlignCenter);
  portrait_ = new PortraitView(this);
  portrait_->mirrored = player_id != 1;
  portrait_->setMinimumSize(90, 90);
  character_label_ = new QLabel(this);
  character_label_->setObjectName("CharacterLabel");
  character_label_->setAlignment(Qt::AlignCenter);
  style_buttons_ = new QWidget(this);
  style_buttons_->setObjectName("StyleButtons");
  auto* row = new QHBoxLayout(style_buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  style_button_ = new QPushButton("style", style_buttons_);
  style_button_->setObjectName("StyleMenuButton");
  random_button_ = new QPushButton("random", style_buttons_);
  random_button_->setObjectName("RandomMenuButton");
  for (QPushButton* b : {style_button_, random_button_}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  layout->addWidget(player_label_);
  // The stretch of 1 gives the portrait all the spare height; the labels and the button row keep
  // their own.
  layout->addWidget(portrait_, 1);
  layout->addWidget(character_label_);
  layout->addWidget(style_buttons_);

  style_menu_ = make_menu("StyleMenu", "StyleScroll", "StyleItems");
  random_menu_ = make_menu("RandomMenu", "RandomScroll", "RandomItems");
  connect(style_button_, &QPushButton::clicked, this, &CharacterDisplay::_open_style_menu);
  connect(random_button_, &QPushButton::clicked, this, &CharacterDisplay::_open_random_menu);
  connect(&global_, &Global::mobile_ui_changed, this, &CharacterDisplay::_on_mobile_ui_changed,
          Qt::UniqueConnection);
}

// Builds frame, scroll area and item box, nested in that order. If the panel has no parent, the
// frame becomes a direct child of the panel and set_enabled(true) would show it, which is one
// reason init closes the menus after enabling.
CharacterDisplay::Menu CharacterDisplay::make_menu(const char* name, const char* scroll_name,
                                                   const char* items_name) {
  // Above the whole screen: the panel would clip a menu wider than itself.
  QWidget* screen = parentWidget() ? parentWidget() : this;
  Menu menu;
  menu.frame = new QFrame(screen);
  menu.frame->setObjectName(name);
  menu.frame->setStyleSheet(MENU_STYLE);
  menu.scroll = new QScrollArea(menu.frame);
  menu.scroll->setObjectName(scroll_name);
  menu.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  menu.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  menu.scroll->setFrameShape(QFrame::NoFrame);
  menu.box = new QWidget();
  menu.box->setObjectName(items_name);
  menu.scroll->setWidget(menu.box);
  // The box has no layout: _place_menu sets its size and the items' geometry by hand, so the
  // scroll area must not resize it.
  menu.scroll->setWidgetResizable(false);
  menu.frame->hide();
  return menu;
}

// Enabling also turns save_style on, so a caller that does not want this side's choice stored has
// to clear the flag after init, as CharacterSelect does for the other side.
void CharacterDisplay::init(bool menus_shown) {
  // Nothing of the last match shows before this one's pick (or hover).
  load_character_data(CharacterDisplayData{});
  set_enabled(true);
  save_style = true;
  close_menus();
  // The buttons are children of the row, not of the panel, so set_enabled never changes their own
  // visibility: a button hidden here stays hidden when the panel is enabled again.
  style_button_->setVisible(menus_shown);
  random_button_->setVisible(menus_shown);
}

void CharacterDisplay::load_character_data(const CharacterDisplayData& data) {
  portrait_->set_portrait(data.portrait);
  character_label_->setText(QString::fromStdString(data.name));
  portrait_->material.extra_replace_color_1 =
      data.use_extra_color_1 ? data.extra_color_1 : QColor(Qt::magenta);
  portrait_->material.extra_replace_color_2 =
      data.use_extra_color_2 ? data.extra_color_2 : QColor(Qt::magenta);
  character_limb_data_ = data.limb_data;
  // Must follow the limb data stored above: the selected style may be unchanged, but its attached
  // auras belong at the new character's limbs.
  _refresh_auras();
}

// Shows or hides the panel's direct children and overwrites save_style with the same value, so any
// different save_style has to be set after this call.
void CharacterDisplay::set_enabled(bool on) {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setVisible(on);
  // The menus stand outside the panel; a hidden panel leaves none open.
  if (!on) close_menus();
  save_style = on;
}

// Entry 0 is "no style" with an empty path, so saved style i lands at index i + 1. The refusals of
// the same read are kept aside for the menu's disabled rows.
std::vector<CharacterDisplay::StyleOption> CharacterDisplay::read_style_options() {
  std::vector<StyleOption> options{{engine::Variant(), std::string()}};
  const SavedStyles saved = load_styles ? load_styles() : SavedStyles{};
  style_refusals_ = saved.refused;
  // Styles and paths are paired by index only as far as both lists reach: 4 styles with 3 paths
  // give 3 options besides entry 0.
  const std::size_t n = std::min(saved.styles.size(), saved.paths.size());
  for (std::size_t i = 0; i < n; ++i) options.push_back({saved.styles[i], saved.paths[i]});
  return options;
}

// The zero timer waits for the event loop, so the caller's own opening work finishes first. The
// style is applied directly, not through _on_style_option_pressed, so restoring it writes nothing
// to the player data. With no matching path the panel stays as it is.
void CharacterDisplay::load_last_style() {
  QPointer<CharacterDisplay> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    const engine::Variant last = self->global_.get_player_data().get("last_style");
    // An empty string is what "style: off" and every row of the random menu save, so there is
    // nothing to restore.
    if (!last.is_string() || last.as_string().empty()) return;
    self->style_options_ = self->read_style_options();
    for (const StyleOption& option : self->style_options_) {
      if (option.path.empty() || option.path != last.as_string()) continue;
      self->_on_style_selected(option.style);
      return;
    }
  });
}

// A chosen list goes before the fixed style. When the list yields nothing, the result is
// selected_style_, which _on_random_option_pressed set to nil when the list was chosen.
engine::Variant CharacterDisplay::get_style_for_match(std::int64_t seed_value) const {
  if (!selected_list_data_.empty()) {
    engine::Variant picked =
        StyleListButton::pick_from_list(selected_list_data_, seed_value, load_styles ? load_styles() : SavedStyles{});
    if (!picked.is_nil()) return picked;
  }
  return selected_style_;
}

// The signal goes out before selected_style_ is stored, so a directly connected slot that reads
// selected_style() still sees the previous style.
void CharacterDisplay::_on_style_selected(const engine::Variant& style) {
  Q_EMIT style_selected(style);
  selected_style_ = style;
  PortraitMaterial& m = portrait_->material;
  // Everything is reset first because a style need not hold every key. After a style with both
  // extra colours, one with only extra_color_1 ends with use_extra_color_1 true and
  // use_extra_color_2 false. The old outline colour may stay, since use_outline is decided anew.
  m.color = Qt::white;
  m.use_outline = false;
  m.use_extra_color_1 = false;
  m.use_extra_color_2 = false;
  if (style.is_dictionary()) {
    const engine::Dictionary& d = style.as_dictionary();
    // A missing key or a value that is not a colour leaves both the reset colour and its flag
    // untouched.
    const auto color = [&](const char* key, QColor& out, bool* use) {
      const engine::Variant v = d.get(key);
      if (!v.is_color()) return;
      out = to_qcolor(v.as_color());
      if (use) *use = true;
    };
    color("character_color", m.color, nullptr);
    color("extra_color_1", m.extra_color_1, &m.use_extra_color_1);
    color("extra_color_2", m.extra_color_2, &m.use_extra_color_2);
    color("outline_color", m.outline_color, nullptr);
    m.use_outline = d.get("use_outline").truthy();
  }
  _refresh_auras();
  portrait_->update();
}

// ----- the aura preview -----

namespace {

// Whole numbers and reals both count, so a stored 1 reads as 1.0; any other type gives the
// fallback.
double number_or(const engine::Dictionary& d, const char* key, double absent) {
  const engine::Variant v = d.get(key);
  if (v.is_int()) return static_cast<double>(v.as_int());
  return v.is_real() ? v.as_real() : absent;
}

// Asking has() first keeps a stored false apart from a missing key: with a fallback of true, a
// stored false still gives false.
bool settings_flag(const sim::ParticleSettings& s, std::string_view key, bool absent) {
  return s.has(key) ? s.flag(key) : absent;
}

double settings_number(const sim::ParticleSettings& s, std::string_view key, double absent) {
  return s.has(key) ? s.number(key) : absent;
}

}  // namespace

// Throws away the whole preview and builds it again from selected_style_. The emitters go first,
// because they were made from the slots and the style record and share the budget that are reset
// after them.
void CharacterDisplay::_refresh_auras() {
  portrait_->aura_particles.clear();
  aura_holders_.clear();
  aura_slots_.clear();
  aura_budget_.live = 0;
  // One cap for all emitters together: each gets a pointer to this same budget.
  aura_budget_.cap = aura::FighterAuras::MAX_LIVE_PARTICLES;
  aura_style_.reset();
  portrait_->update();
  if (selected_style_.is_nil()) return;
  // The match checks every style the same way before it wears it; a refused one shows no aura here.
  engine::Expected<sim::StyleRecord> checked = sim::sanitize_style(selected_style_);
  if (!checked) return;
  aura_style_ = std::move(checked).value();
  aura_slots_ = sim::style_auras(*aura_style_);
  for (const sim::AuraEntry& entry : sim::expand_aura_entries(aura_slots_)) {
    if (entry.settings) _create_display_particle(entry);
  }
}

// Makes one emitter, either at a limb or, when the entry names none, at the portrait's centre.
// entry.settings must not be null. Returns false and adds nothing when the limb has no usable
// entry, so one missing limb does not stop the other auras.
bool CharacterDisplay::_create_display_particle(const sim::AuraEntry& entry) {
  const sim::ParticleSettings& s = *entry.settings;
  const bool mirrored = portrait_->mirrored;
  std::string limb = sim::resolve_attach_limb(entry);
  // Keeps the aura on the same side of the screen in both panels. With the left limb at x 0.3, the
  // right at 0.7 and a width of 100, player 1 shows a left aura at 30; player 2 looks up the right
  // limb instead and mirrors 70 to 30.
  if (mirrored && settings_flag(s, "attach_consistent_side", true)) limb = sim::swap_left_right_limb(limb);
  std::optional<engine::Dictionary> limb_entry;
  if (!entry.attach_limb.empty()) {
    limb_entry = _display_limb_entry(limb);
    if (!limb_entry) return false;
  }
  auto emitter = std::make_unique<particles::CustomTrailParticle>();
  emitter->set_budget(&aura_budget_);
  // The serial is never reset, so emitters of a rebuilt preview also get new seeds. The 32-bit
  // arithmetic may wrap; the odd multiplier still gives different serials different seeds.
  emitter->seed(0x2a17u + ++aura_serial_ * 0x9e3779b9u);
  // Loaded before the offsets, facing and limb flags are set by hand below, so that those
  // assignments have the last word.
  emitter->load_settings(s.values);
  QTransform at;
  if (limb_entry) {
    const QPointF pos = _display_aura_pos(*limb_entry);
    at.translate(pos.x(), pos.y());
    double eye_x = 0.0, eye_y = 0.0;
    if (entry.attach_limb == "Eyes") {
      // The eyes stand half the spacing to each side: the default 6 gives -3 for pair index 0 and
      // +3 for the other. With an x_offset of 2 the emitters get -1 and 5.
      const double half = settings_number(s, "attach_eye_spacing", 6.0) / 2.0;
      eye_x = entry.pair_index == 0 ? -half : half;
      eye_y = settings_number(s, entry.pair_index == 0 ? "attach_eye_left_y_offset" : "attach_eye_right_y_offset", 0.0);
    }
    emitter->default_x_offset = settings_number(s, "x_offset", 0.0) + eye_x;
    emitter->default_y_offset = settings_number(s, "y_offset", 0.0) + eye_y;
    emitter->attached_to_limb = true;
    if (settings_flag(s, "attach_position_only", true)) {
      emitter->attached_rotation = 0.0;
      emitter->attached_limb_flipped = false;
    } else {
      const bool pair_mirror = settings_flag(s, "attach_pair_mirror", true);
      emitter->attached_rotation = _display_aura_rotation(*limb_entry);
      bool flipped = limb_entry->get("flipped").truthy();
      if (entry.pair_index == 1 && pair_mirror) flipped = !flipped;
      emitter->attached_limb_flipped = flipped;
      // The second eye's whole x offset changes sign together with its flip: 2 + 3 = 5 becomes -5.
      if (entry.attach_limb == "Eyes" && entry.pair_index == 1 && pair_mirror)
        emitter->default_x_offset = -emitter->default_x_offset;
    }
    emitter->facing = mirrored ? -1 : 1;
  } else {
    at.translate(portrait_->width() / 2.0, portrait_->height() / 2.0);
    // Scaling after the translation mirrors about the portrait's centre: at width 90, a local x of
    // 10 lands at 45 - 10 = 35.
    if (player_id_ != 1 && emitter->flip_with_character) at.scale(-1.0, 1.0);
    emitter->facing = player_id_ != 1 ? -1 : 1;
  }
  emitter->set_parent(at);
  // The preview loops every aura: no match, so no triggers.
  emitter->restart();
  // A first tick now gives the emitter its state before the next paint, without waiting for
  // tick_auras.
  emitter->tick(at);
  // Emitters and holders are parallel vectors: tick_auras pairs them by index, so both are pushed
  // here together. A holder stays fixed until the next _refresh_auras.
  portrait_->aura_particles.push_back(std::move(emitter));
  aura_holders_.push_back(at);
  return true;
}

std::optional<engine::Dictionary> CharacterDisplay::_display_limb_entry(const std::string& limb) const {
  // The select's portrait is one drawn picture per character, so its limb data holds one entry per limb.
  if (limb.empty() || !character_limb_data_.is_dictionary()) return std::nullopt;
  const engine::Variant found = character_limb_data_.as_dictionary().get(limb);
  if (!found.is_dictionary()) return std::nullopt;
  const engine::Dictionary& e = found.as_dictionary();
  // An entry marked absent counts like a missing one, so no aura is made for that limb.
  if (e.get("absent").truthy()) return std::nullopt;
  return e;
}

// At width 90, an x of 0.2 gives 18, or 90 - 18 = 72 on the mirrored portrait. A missing
// coordinate falls to the middle.
QPointF CharacterDisplay::_display_aura_pos(const engine::Dictionary& entry) const {
  // Limb positions are fractions of the portrait, which always fills its rect.
  double x = number_or(entry, "x", 0.5) * portrait_->width();
  const double y = number_or(entry, "y", 0.5) * portrait_->height();
  if (portrait_->mirrored) x = portrait_->width() - x;
  return {x, y};
}

// The angle is in radians, with its sign turned on the mirrored portrait: direction (0, 1) gives
// about 1.57 or -1.57. A direction shorter than 0.01 (0.0001 squared) is too small to give a
// meaningful angle and counts as none.
double CharacterDisplay::_display_aura_rotation(const engine::Dictionary& entry) const {
  const double dx = number_or(entry, "dir_x", 0.0), dy = number_or(entry, "dir_y", 0.0);
  if (dx * dx + dy * dy < 0.0001) return 0.0;
  const double angle = std::atan2(dy, dx);
  return portrait_->mirrored ? -angle : angle;
}

void CharacterDisplay::tick_auras() {
  // Without auras nothing moves, so the portrait is not repainted every frame.
  if (portrait_->aura_particles.empty()) return;
  for (std::size_t i = 0; i < portrait_->aura_particles.size() && i < aura_holders_.size(); ++i)
    portrait_->aura_particles[i]->tick(aura_holders_[i]);
  portrait_->update();
}

// ----- the two menus -----

int CharacterDisplay::_menu_item_height() const { return global_.mobile_ui ? 24 : 14; }

// Fits the longest text plus room around it, at least 160, but the cap wins over that minimum. On
// a 640 wide screen a text of 100 gives 160, and one of 700 gives 728, cut to 624.
int CharacterDisplay::_menu_width(const std::vector<QPushButton*>& items) const {
  int widest = 0;
  for (QPushButton* item : items) {
    // The style sheet's font reaches a widget only when it is polished; measuring earlier could
    // use the wrong metrics.
    item->ensurePolished();
    widest = std::max(widest, item->fontMetrics().horizontalAdvance(item->text()));
  }
  int width = widest + 28;
  if (!items.empty()) width = std::max(width, items.front()->minimumSizeHint().width() + 20);
  const QWidget* screen = style_menu_.frame->parentWidget();
  const int cap = std::max(120, screen->width() - 16);
  return std::min(std::max(width, 160), cap);
}

// Replaces all rows; row i calls pressed(i), so texts must follow the order of the matching
// options. The old items are deleted at once, so this must not run from inside an item's own
// click.
void CharacterDisplay::fill(Menu& menu, const std::vector<QString>& texts,
                            void (CharacterDisplay::*pressed)(int)) {
  for (QPushButton* item : menu.items) delete item;
  menu.items.clear();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto* item = new QPushButton(texts[i], menu.box);
    item->setObjectName(QStringLiteral("%1Item").arg(menu.frame->objectName()));
    item->setAutoDefault(false);
    item->setFocusPolicy(Qt::NoFocus);
    const int index = static_cast<int>(i);
    connect(item, &QPushButton::clicked, this, [this, pressed, index] { (this->*pressed)(index); });
    // A child added to a parent that is already visible stays hidden until shown, which matters
    // when an open menu is refilled.
    item->show();
    menu.items.push_back(item);
  }
}

// Rows come in the order of style_options_, with the refusals after them. Three saved styles and
// two refusals give rows 0 to 3 to choose from and disabled rows 4 and 5.
void CharacterDisplay::_rebuild_style_options() {
  style_options_ = read_style_options();
  std::vector<QString> texts{STYLE_OFF};
  for (std::size_t i = 1; i < style_options_.size(); ++i) {
    const engine::Variant name =
        style_options_[i].style.is_dictionary() ? style_options_[i].style.as_dictionary().get("style_name")
                                                : engine::Variant();
    // A style without a name still gets a row, though a blank one; skipping it would shift every
    // later index.
    texts.push_back(name.is_string() ? QString::fromStdString(name.as_string()) : QString());
  }
  // Files that could not be used say why, below the styles; they cannot be chosen.
  for (const std::string& reason : style_refusals_) texts.push_back(QString::fromStdString(reason));
  fill(style_menu_, texts, &CharacterDisplay::_on_style_option_pressed);
  for (std::size_t i = style_options_.size(); i < style_menu_.items.size(); ++i) {
    QPushButton* note = style_menu_.items[i];
    note->setObjectName("StyleMenuRefusedItem");
    note->setEnabled(false);
    note->setStyleSheet("QPushButton:disabled { color: #e2614f; }");
  }
}

void CharacterDisplay::_rebuild_random_options() {
  // The empty dictionary matches the "off" row: choosing it empties selected_list_data_, which
  // get_style_for_match reads as no list. Each list kept below adds one option and one text, so
  // the indexes agree.
  random_options_ = engine::Array{engine::Dictionary()};
  std::vector<QString> texts{RANDOM_OFF};
  // The listing's order; only the file manager's own record of its state is left out.
  for (const engine::Variant& list :
       files::FileManager::load_all_lists(StyleListButton::style_list_dir(global_.data_dir()))) {
    if (!list.is_dictionary()) continue;
    const engine::Variant name = list.as_dictionary().get("list_name");
    if (name == engine::Variant(StyleListButton::CURRENT_STATE)) continue;
    random_options_.push_back(list);
    texts.push_back(name.is_string() ? QString::fromStdString(name.as_string())
                                     : QString(StyleListButton::DEFAULT_LIST));
  }
  fill(random_menu_, texts, &CharacterDisplay::_on_random_option_pressed);
}

// Places the popup under its button and sizes the rows by hand. With 20 items of height 14 the
// step is 16 and 320 is needed; on a screen 360 high with top at 200, 150 is visible, so the menu
// scrolls and a width of 160 leaves rows of 160 - 6 - 10 = 144. The items must be filled in before
// this, since they set the width.
void CharacterDisplay::_place_menu(Menu& menu, const QPushButton* button) {
  QWidget* screen = menu.frame->parentWidget();
  const int item_height = _menu_item_height();
  const int step = item_height + ITEM_GAP;
  const int width = _menu_width(menu.items);
  const int count = static_cast<int>(menu.items.size());
  const int top = button->mapTo(screen, QPoint(0, button->height())).y() + 2;
  const int row_centre = style_buttons_->mapTo(screen, QPoint(style_buttons_->width() / 2, 0)).x();
  // Centred on the button row, then kept on the screen. The inner max matters when the menu is
  // wider than the screen: std::clamp needs its upper bound not below the lower.
  const int left = std::clamp(row_centre - width / 2, 0, std::max(0, screen->width() - width));
  const int needed = count * step;
  // At least one row shows, even when the room below the button is smaller or negative.
  const int visible = std::max(step, std::min(needed, screen->height() - 10 - top));
  const bool scrolls = needed > visible;
  const int item_width = width - 6 - (scrolls ? 10 : 0);
  for (int i = 0; i < count; ++i) {
    QPushButton* item = menu.items[static_cast<std::size_t>(i)];
    item->setGeometry(2, i * step, item_width, item_height);
    // A text longer than the widest menu is cut with an ellipsis; the whole of it is the tool tip.
    const QString full = item->toolTip().isEmpty() ? item->text() : item->toolTip();
    const QString shown = item->fontMetrics().elidedText(full, Qt::ElideRight, item_width - 12);
    item->setText(shown);
    // The tool tip is set only while the text is cut, so its being empty tells a later placing
    // that text() is still whole.
    item->setToolTip(shown == full ? QString() : full);
  }
  // The frame's border lies inside the visible height; the last item needs no gap below it.
  menu.box->resize(item_width + 2, needed - ITEM_GAP);
  menu.scroll->setGeometry(1, 1, width - 2, visible - 2);
  menu.frame->setGeometry(left, top, width, visible);
}

// The rebuild has to come before the placing, which measures and counts the new items.
void CharacterDisplay::open_menu(Menu& menu, Menu& other, void (CharacterDisplay::*rebuild)(),
                                 const QPushButton* button) {
  if (menu.frame->isVisible()) {
    menu.frame->hide();
    return;
  }
  other.frame->hide();
  (this->*rebuild)();
  _place_menu(menu, button);
  menu.frame->show();
  // CharacterSelect raises both panels above its other children, so without this an open menu
  // would lie beneath them.
  menu.frame->raise();
}

void CharacterDisplay::_open_style_menu() {
  open_menu(style_menu_, random_menu_, &CharacterDisplay::_rebuild_style_options, style_button_);
}

void CharacterDisplay::_open_random_menu() {
  open_menu(random_menu_, style_menu_, &CharacterDisplay::_rebuild_random_options, random_button_);
}

// Asks isHidden, not isVisible: a menu left open under a hidden screen is not visible, yet would
// come back with the screen. The result tells _on_swiped_back whether the gesture was used up by
// closing a menu.
bool CharacterDisplay::close_menus() {
  bool was_open = false;
  for (Menu* menu : {&style_menu_, &random_menu_}) {
    if (!menu->frame->isHidden()) was_open = true;
    menu->frame->hide();
  }
  return was_open;
}

// The row height changes between 14 and 24, so an open menu is laid out again at once; a closed
// one picks it up at its next opening.
void CharacterDisplay::_on_mobile_ui_changed() {
  if (style_menu_.frame->isVisible()) {
    _rebuild_style_options();
    _place_menu(style_menu_, style_button_);
  }
  if (random_menu_.frame->isVisible()) {
    _rebuild_random_options();
    _place_menu(random_menu_, random_button_);
  }
}

void CharacterDisplay::_on_style_option_pressed(int index) {
  // The bounds also turn away the refusal rows, whose indexes start at style_options_.size().
  if (index < 0 || static_cast<std::size_t>(index) >= style_options_.size()) return;
  style_menu_.frame->hide();
  selected_list_data_ = {};
  // A copy, because the slots reached from _on_style_selected could cause style_options_ to be
  // filled again while the style is still in use.
  const StyleOption option = style_options_[static_cast<std::size_t>(index)];
  if (save_style) global_.save_player_data(engine::Dictionary{{"last_style", option.path}});
  _on_style_selected(option.style);
}

// Selecting nil takes the former style off the portrait and out of selected_style_, so a list and
// a fixed style never stay chosen together after a press. The empty last_style keeps the former
// style from returning at the next opening.
void CharacterDisplay::_on_random_option_pressed(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= random_options_.size()) return;
  random_menu_.frame->hide();
  const engine::Variant list = random_options_[static_cast<std::size_t>(index)];
  selected_list_data_ = list.is_dictionary() ? list.as_dictionary() : engine::Dictionary();
  if (save_style) global_.save_player_data(engine::Dictionary{{"last_style", std::string()}});
  _on_style_selected(engine::Variant());
}

// The frames belong to the screen and would not hide with the panel alone.
void CharacterDisplay::hideEvent(QHideEvent* event) {
  close_menus();
  QWidget::hideEvent(event);
}

}  // namespace app
