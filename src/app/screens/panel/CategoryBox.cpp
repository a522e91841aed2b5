#include "app/screens/panel/CategoryBox.h"

#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRegion>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "app/core/Global.h"
#include "app/screens/panel/MoveButton.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/CharacterState.h"
#include "sim/states/SuperMove.h"

namespace app {

namespace {

// The readout is kept as the tagged text it is built as; the label shows it as Qt rich text.
QString to_rich_text(const std::string& tagged) {
  QString s = QString::fromStdString(tagged).toHtmlEscaped();
  s.replace("[center]", "<center>").replace("[/center]", "</center>").replace("[/color]", "</font>");
  static const QRegularExpression colour(R"(\[color=(#[0-9a-fA-F]{6})\])");
  s.replace(colour, R"(<font color="\1">)");
  return s;
}

// The plate under a lifted list and its lines: the theme's deepest background, opaque.
void fill_opaque(QWidget* w) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, QColor(0x11, 0x13, 0x19));
  w->setPalette(palette);
  w->setAutoFillBackground(true);
}

QLabel* note(const char* name, const QString& text, const QColor& colour, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  // A style sheet of its own: the game's theme colours every label, over palettes.
  l->setStyleSheet(QString("color: %1;").arg(colour.name()));
  fill_opaque(l);
  l->hide();
  return l;
}

}  // namespace

CategoryBox::CategoryBox(const std::string& category, std::int64_t category_int, int player_id,
                         QWidget* parent)
    : QFrame(parent), category_(category), category_int_(category_int), player_id_(player_id) {
  setObjectName(QString::fromStdString(category));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 2);
  layout->setSpacing(0);
  top_layout_ = new QHBoxLayout;
  top_layout_->setContentsMargins(0, 0, 0, 0);
  top_layout_->setSpacing(1);
  label_ = new QLabel(QString::fromStdString(category), this);
  full_label_ = label_->text();
  label_->setObjectName("Label");
  label_->setAlignment(Qt::AlignCenter);
  // Its width is what the row leaves it, whatever its text; the text's font fits that width.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label_->installEventFilter(this);
  label_->setFixedHeight(LABEL_ROW_HEIGHT);
  predict_button_ = new QPushButton("P", this);
  predict_button_->setObjectName("PredictButton");
  predict_button_->setCheckable(true);
  predict_button_->setFocusPolicy(Qt::NoFocus);
  predict_button_->setFixedSize(11, 11);
  // The theme's least button height would make the label's row taller than the box holds.
  predict_button_->setStyleSheet("min-height: 0px; min-width: 0px; padding: 0px;");
  predict_button_->installEventFilter(this);
  predict_button_->hide();
  top_layout_->addWidget(label_, 1);
  // Beside the label rather than over its end: the label keeps to the room left.
  top_layout_->addWidget(predict_button_, 0, Qt::AlignTop);
  layout->addLayout(top_layout_);
  clip_ = new QWidget(this);
  clip_->setObjectName("ScrollContainer");
  clip_->setFixedHeight(VISIBLE_ROWS * (MoveButton::ICON_SIZE + 4) + (VISIBLE_ROWS - 1));
  // The grid keeps its bottom edge on the clip area's whatever size the layout gives the area.
  clip_->installEventFilter(this);
  // The notes and the overflow mark float over the grid, so showing them never resizes the box.
  grid_widget_ = new QWidget(clip_);
  grid_widget_->setObjectName("ButtonContainer");
  // Lifted out of the box, the grid takes the wheel for the box (its buttons pass it on to it).
  grid_widget_->installEventFilter(this);
  grid_ = new QGridLayout(grid_widget_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(1);
  layout->addWidget(clip_);
  layout->addStretch(1);
  update_timer_.setObjectName("UpdateTimer");
  update_timer_.setSingleShot(true);
  update_timer_.setInterval(UPDATE_MS);
  connect(&update_timer_, &QTimer::timeout, this, [this] { end_debounce(); });
  cycle_timer_.setObjectName("CycleTimer");
  cycle_timer_.setInterval(CYCLE_MS);
  connect(&cycle_timer_, &QTimer::timeout, this, [this] { cycle_labels(); });
  connect(predict_button_, &QPushButton::clicked, this, [this] {
    refresh();
    Q_EMIT prediction_selected();
  });
  refresh();
}

CategoryBox::~CategoryBox() {
  // Lifted out while expanded: those parts are the window's children now, and go with the box.
  if (grid_widget_->parentWidget() != clip_) delete grid_widget_;
  for (QLabel* l : {initiative_label_, guard_break_label_, frame_label_})
    if (l && l->parentWidget() != this) delete l;
}

int CategoryBox::rank(const std::string& category) {
  static constexpr const char* ORDER[] = {"Movement", "Attack", "Special", "Super", "Defense"};
  for (int i = 0; i < 5; ++i)
    if (category == ORDER[i]) return i;
  return 5;
}

QString CategoryBox::abbreviation(const std::string& category) {
  static const std::pair<const char*, const char*> ABBREVIATIONS[] = {
      {"Defense", "Def"}, {"Super", "Sup"}, {"Movement", "Mov"}, {"Attack", "Atk"}, {"Special", "Spe"}};
  for (const auto& [name, short_name] : ABBREVIATIONS)
    if (category == name) return short_name;
  return QString::fromStdString(category);
}

void CategoryBox::add_button(MoveButton* button) {
  const int n = static_cast<int>(buttons_.size());
  buttons_.push_back(button);
  grid_->addWidget(button, n / laid_columns(), n % laid_columns());
  button->container = this;
  connect(button, &MoveButton::mouse_entered, this, [this, button] { on_button_mouse_entered(button); });
  connect(button, &MoveButton::mouse_exited, this, [this] { on_button_mouse_exited(); });
}

bool CategoryBox::owns(const MoveButton* button) const { return button->parentWidget() == grid_widget_; }

void CategoryBox::relayout() {
  // Laying the grid out again is the costly part of a turn opening: only when what shows changed.
  std::vector<bool> shown;
  shown.reserve(buttons_.size());
  for (const MoveButton* b : buttons_) shown.push_back(owns(b) && !b->isHidden());
  const int columns = laid_columns();
  if (shown == laid_out_ && columns == laid_out_columns_) return;
  laid_out_ = std::move(shown);
  laid_out_columns_ = columns;
  int n = 0;
  for (MoveButton* b : buttons_) {
    if (!owns(b)) continue;
    grid_->removeWidget(b);
    if (!b->isHidden()) {
      grid_->addWidget(b, n / columns, n % columns);
      ++n;
    }
  }
  if (mouse_over_)
    place_lifted();
  else
    place_grid();
}

int CategoryBox::laid_columns() const { return mouse_over_ && lifted_columns_ > 0 ? lifted_columns_ : columns_; }

void CategoryBox::fit_lifted_columns() {
  // The box's own columns, or more where those stand taller than the room above the panel (less the
  // note and readout lines over the list): a move past the top of the screen is one nobody finds.
  QWidget* host = grid_widget_->parentWidget();
  const int room = lifted_room() - 2 * FRAME_LINE_HEIGHT;
  const int step = MoveButton::ICON_SIZE + 4 + grid_->horizontalSpacing();
  lifted_columns_ = columns_;
  relayout();
  while (grid_widget_->sizeHint().height() > room && (lifted_columns_ + 1) * step <= host->width() &&
         lifted_columns_ < get_num_available_moves()) {
    ++lifted_columns_;
    relayout();
  }
}

bool CategoryBox::label_covered() const {
  // The lifted list stands over the label's row: the name goes on the readout's line above the list.
  QWidget* host = grid_widget_->parentWidget();
  if (!mouse_over_ || host == clip_ || !label_->isVisible()) return false;
  const QRect label(label_->mapTo(host, QPoint(0, 0)), label_->size());
  return grid_widget_->geometry().intersects(label);
}

bool CategoryBox::any_buttons_visible() const { return get_num_available_moves() > 0; }

int CategoryBox::get_num_available_moves() const {
  int n = 0;
  for (const MoveButton* b : buttons_)
    if (owns(b) && !b->isHidden()) ++n;
  return n;
}

QString CategoryBox::category_text() const {
  return short_label_ ? abbreviation(category_) : QString::fromStdString(category_);
}

void CategoryBox::set_short_label(bool short_form) {
  short_label_ = short_form;
  set_label_text(category_text());
}

void CategoryBox::set_label_text(const QString& text) {
  full_label_ = text;
  label_->setText(text);
  fit_label();
}

bool CategoryBox::label_fits(const QFont& font, const QString& text, int room) {
  // Drawn scaled, glyphs take their width at the scaled size: the text must fit at both.
  const int pixels = QFontInfo(font).pixelSize();
  for (const int scale : {1, 2}) {
    QFont scaled = font;
    scaled.setPixelSize(pixels * scale);
    // A pixel spare: the glyphs' ink may reach past the advance (a wide last letter).
    if (QFontMetricsF(scaled).horizontalAdvance(text) > (room - 1) * scale) return false;
  }
  return true;
}

void CategoryBox::fit_label() {
  if (!label_) return;
  const QString text = full_label_;
  const int room = label_->contentsRect().width();
  QFont fitted = font();
  // No larger than the row's height holds.
  int largest = std::max(MIN_LABEL_PIXELS, QFontInfo(fitted).pixelSize());
  for (; largest > MIN_LABEL_PIXELS; --largest) {
    fitted.setPixelSize(largest);
    if (QFontMetrics(fitted).height() <= LABEL_ROW_HEIGHT) break;
  }
  int pixels = largest;
  for (; pixels > MIN_LABEL_PIXELS; --pixels) {
    fitted.setPixelSize(pixels);
    if (label_fits(fitted, text, room)) break;
  }
  label_pixels_ = pixels;
  // A name too long for the row even at the least size is shortened there and shown whole on the
  // readout's line above the box.
  fitted.setPixelSize(pixels);
  // Before the box is laid out there is no room to judge by.
  const bool overflow = room > 0 && label_->isVisibleTo(this) && !label_fits(fitted, text, room);
  QString shown = text;
  if (overflow) {
    for (const int scale : {1, 2}) {
      QFont scaled = fitted;
      scaled.setPixelSize(pixels * scale);
      const QString elided = QFontMetricsF(scaled).elidedText(text, Qt::ElideRight, (room - 1) * scale);
      if (elided.size() < shown.size()) shown = elided;
    }
  }
  if (label_->text() != shown) label_->setText(shown);
  if (overflow != label_overflow_ || overflow || label_covered()) {
    label_overflow_ = overflow;
    show_frame_line();
  }
  style_label();
}

void CategoryBox::set_label_colour(const QColor& colour) {
  label_colour_ = colour;
  style_label();
}

void CategoryBox::style_label() {
  // Its own style sheet: the game's theme sets every widget's font and colour, over fonts and
  // palettes set in code.
  const QString sheet = QString("color: rgba(%1, %2, %3, %4); font-size: %5px;")
                            .arg(label_colour_.red())
                            .arg(label_colour_.green())
                            .arg(label_colour_.blue())
                            .arg(label_colour_.alpha())
                            .arg(label_pixels_);
  if (label_->styleSheet() != sheet) label_->setStyleSheet(sheet);
}

// ---- Readout and notes ----

void CategoryBox::refresh() {
  if (get_prediction()) {
    set_label_text(category_text());
    set_label_colour(QColor(255, 255, 255));
    return;
  }
  hide_notes();
  for (MoveButton* b : buttons_) {
    if (owns(b) && b->isChecked()) {
      on_button_mouse_entered(b);
      set_label_colour(QColor(0, 255, 255));
      return;
    }
  }
  set_label_text(category_text());
  set_label_colour(QColor(255, 255, 255, 64));
  update_frame_display(nullptr);
}

void CategoryBox::on_button_mouse_entered(MoveButton* button) {
  if (get_prediction() || !button) return;
  if (touch_layout && !button->isChecked()) return;
  set_label_text(QString::fromStdString(button->action_title()));
  set_label_colour(QColor(0, 255, 0));
  update_frame_display(button);
}

void CategoryBox::on_button_mouse_exited() {
  shown_labels_.clear();
  refresh();
}

std::int64_t CategoryBox::button_super_level(const MoveButton* button) {
  const sim::CharacterState* state = button ? button->state() : nullptr;
  if (!state) return 0;
  if (const sim::Fighter* f = state->fighter(); f && f->move_bar_cost(*state) > 0)
    return f->move_bar_cost(*state);
  if (state->super_level_ > 0) return state->super_level_;
  if (const auto* super = dynamic_cast<const sim::SuperMove*>(state); super && super->super_level > 0)
    return super->super_level;
  return 0;
}

std::string CategoryBox::frame_display_text(const MoveButton* button) {
  if (!button) return {};
  const std::int64_t first = button->state() ? button->state()->earliest_hitbox : 0;
  const std::int64_t level = button_super_level(button);
  if (first <= 0 && level <= 0) return {};
  std::string text = "[center]";
  if (first > 0) text += "[color=#808080][~" + std::to_string(first) + "f][/color]";
  if (level > 0) {
    if (first > 0) text += " ";
    const char* colour = level == 1 ? "#00ffff" : level == 2 ? "#ff8000" : "#ff00ff";
    text += std::string("[color=") + colour + "]lvl" + std::to_string(level) + "[/color]";
  }
  return text + "[/center]";
}

void CategoryBox::update_frame_display(const MoveButton* button) {
  const std::string text = frame_display_text(button);
  if (text != frame_text_) {
    frame_text_ = text;
    show_frame_line();
  }
  place_frame_label();
  shown_labels_.clear();
  if (!button) return;
  if (button->state() && button->state()->is_guard_break) shown_labels_.push_back(GUARD_BREAK_NOTE);
  if (button->has_initiative_effect) shown_labels_.push_back(INITIATIVE_NOTE);
}

// ---- Hover expand ----

void CategoryBox::place_grid() {
  if (mouse_over_) return;
  // Collapsed: the grid sits in the clip area with its bottom edge on the area's bottom edge, lowered
  // by what the wheel scrolled.
  const QSize size = grid_widget_->sizeHint().expandedTo(QSize(clip_->width(), 0));
  scroll_ = std::clamp(scroll_, 0, max_scroll());
  grid_widget_->setGeometry(0, clip_->height() - size.height() + scroll_, size.width(), size.height());
}

int CategoryBox::lifted_room() const {
  // Lifted, the grid's parent is the box's window, whose top is the top of the screen.
  const QWidget* host = grid_widget_->parentWidget();
  if (!host || host == clip_) return clip_->height();
  const int top = lift_limit_ && lift_limit_->window() == host ? lift_limit_->mapTo(host, QPoint(0, 0)).y() : 0;
  return clip_->mapTo(host, QPoint(0, clip_->height())).y() - top;
}

int CategoryBox::row_pixels() const {
  for (const MoveButton* b : buttons_)
    if (owns(b) && !b->isHidden()) return b->sizeHint().height() + grid_->verticalSpacing();
  return MoveButton::ICON_SIZE + 4 + grid_->verticalSpacing();
}

int CategoryBox::max_scroll() const {
  const int height = grid_widget_->sizeHint().height();
  return std::max(0, height - (mouse_over_ ? lifted_room() : clip_->height()));
}

void CategoryBox::place_lifted() {
  // Open: the grid stands on the clip area's bottom edge and grows upward. A list taller than the room
  // above the panel goes past the top of the screen; scrolled, it comes down, and the part that would
  // cover the box is cut away (a cut part takes no pointer either).
  QWidget* host = grid_widget_->parentWidget();
  const QPoint bottom_left = clip_->mapTo(host, QPoint(0, clip_->height()));
  const QSize size = grid_widget_->sizeHint().expandedTo(QSize(clip_->width(), 0));
  scroll_ = std::clamp(scroll_, 0, max_scroll());
  // A list wider than its box grows toward the middle of the screen, over the boxes nearer the turn
  // buttons: the pointer on its way from the stage to an outer box passes those first, and the list
  // one of them opens stays clear of where the pointer goes. It stays inside the window.
  const int from = player_id_ == 2 ? bottom_left.x() + clip_->width() - size.width() : bottom_left.x();
  const int x = std::clamp(from, 0, std::max(0, host->width() - size.width()));
  grid_widget_->setGeometry(x, bottom_left.y() - size.height() + scroll_, size.width(), size.height());
  if (scroll_ > 0)
    grid_widget_->setMask(QRegion(0, 0, size.width(), size.height() - scroll_));
  else
    grid_widget_->clearMask();
  for (QLabel* l : {initiative_label_, guard_break_label_})
    if (l && l->parentWidget() == host)
      l->setGeometry(grid_widget_->x(), std::max(0, grid_widget_->y() - 10), grid_widget_->width(), 10);
}

void CategoryBox::scroll_rows(int rows) {
  if (rows == 0) return;
  scroll_ = std::clamp(scroll_ + rows * row_pixels(), 0, max_scroll());
  if (mouse_over_)
    place_lifted();
  else
    place_grid();
}

bool CategoryBox::wheel(QWheelEvent* event) {
  // Whole notches; a fine-grained wheel adds up to them.
  wheel_remainder_ += event->angleDelta().y();
  const int notches = wheel_remainder_ / 120;
  wheel_remainder_ -= notches * 120;
  scroll_rows(notches);
  // Taken either way: the wheel over a box never reaches what lies behind it.
  event->accept();
  return true;
}

void CategoryBox::wheelEvent(QWheelEvent* event) { wheel(event); }

void CategoryBox::open() {
  if (mouse_over_ || !isVisible()) return;
  expand();
}

void CategoryBox::close() {
  if (mouse_over_) collapse();
}

void CategoryBox::start_update_timer() {
  can_update_ = false;
  update_timer_.start();
}

void CategoryBox::expand() {
  QWidget* host = window();
  if (!host || host == this) return;
  mouse_over_ = true;
  if (guard_break_label_) guard_break_label_->hide();
  // The grid leaves the clip area for the window, bottom edge kept, so it grows upward over the
  // screen above the panel.
  scroll_ = 0;
  wheel_remainder_ = 0;
  grid_widget_->setParent(host);
  // Opaque while lifted: what it covers does not show between its buttons.
  fill_opaque(grid_widget_);
  fit_lifted_columns();
  // The notes stand just above the lifted grid, where the box's own label is covered.
  initiative_label();
  guard_break_label();
  for (QLabel* l : {initiative_label_, guard_break_label_}) {
    if (!l) continue;
    l->setParent(host);
    l->hide();
  }
  place_lifted();
  grid_widget_->show();
  grid_widget_->raise();
  cycle_timer_.start();
  start_update_timer();
  show_frame_line();
  Q_EMIT opened();
}

void CategoryBox::collapse() {
  mouse_over_ = false;
  shown_labels_.clear();
  hide_notes();
  scroll_ = 0;
  wheel_remainder_ = 0;
  if (grid_widget_->parentWidget() != clip_) {
    grid_widget_->clearMask();
    grid_widget_->setAutoFillBackground(false);
    grid_widget_->setParent(clip_);
    grid_widget_->show();
  }
  // Back to the box's own columns.
  relayout();
  for (QLabel* l : {initiative_label_, guard_break_label_}) {
    if (!l) continue;
    if (l->parentWidget() == this) continue;
    l->setParent(this);
    l->hide();
  }
  place_grid();
  cycle_timer_.stop();
  start_update_timer();
  show_frame_line();
}

void CategoryBox::frame() {
  frame_with_pointer(Global::has_instance() ? Global::instance().frame_pointer() : QCursor::pos());
}

void CategoryBox::frame_with_pointer(QPointF pointer, bool may_open) {
  if (can_update_ && isVisible()) {
    if (!mouse_over_ && may_open && Global::contains_point(Global::shown_screen_rect(this), pointer))
      expand();
    else if (mouse_over_ && !Global::contains_point(open_rect(), pointer))
      collapse();
  }
  const bool too_many = !mouse_over_ && grid_widget_->sizeHint().height() > clip_->height();
  if (too_many || too_many_) too_many_moves()->setVisible(too_many);
  hide_notes();
  if (mouse_over_ && !shown_labels_.empty()) {
    const QString& shown = shown_labels_[shown_label_index_ % shown_labels_.size()];
    QLabel* l = shown == GUARD_BREAK_NOTE ? guard_break_label() : initiative_label();
    if (l->parentWidget() == this) l->setGeometry(clip_->x(), clip_->y(), clip_->width(), 10);
    l->show();
    l->raise();
  }
  place_frame_label();
}

QRect CategoryBox::shown_rect() const {
  // The part its parents do not clip: a box scrolled out of the row's view takes no hover.
  return Global::shown_screen_rect(this).toAlignedRect();
}

QRectF CategoryBox::open_rect() const {
  const QRectF box = Global::shown_screen_rect(this);
  if (!mouse_over_) return box;
  // One area from the box up over its list: the way from the title into the list, and the seam of
  // the box's margin beside the list, never count as leaving. The cut part of a scrolled list lies
  // over the box.
  const QRectF list = Global::shown_screen_rect(grid_widget_);
  return list.isEmpty() ? box : box.united(list);
}

void CategoryBox::changeEvent(QEvent* event) {
  // The panel's font reaches the box as it joins the panel: the label's fit starts from it.
  if (event->type() == QEvent::FontChange) fit_label();
  QFrame::changeEvent(event);
}

void CategoryBox::hideEvent(QHideEvent* event) {
  if (mouse_over_) {
    collapse();
    can_update_ = true;
    update_timer_.stop();
  }
  QFrame::hideEvent(event);
  if (frame_label_) frame_label_->hide();
}

// ---- Prediction ----

// The readout and the overflow mark are made when first needed: a rebuild makes many boxes.
QLabel* CategoryBox::frame_label() {
  if (!frame_label_) {
    // A line of its own above the box, not beside the label: in the row it took the room the move's
    // name needs. place_frame_label puts it there.
    frame_label_ = new QLabel(this);
    frame_label_->setObjectName("FrameLabel");
    frame_label_->setTextFormat(Qt::RichText);
    frame_label_->setAlignment(Qt::AlignCenter);
    frame_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fill_opaque(frame_label_);
    frame_label_->hide();
  }
  return frame_label_;
}

std::string CategoryBox::frame_line_text() const {
  if (!label_overflow_ && !label_covered()) return frame_text_;
  // The whole name first, then the readout's parts.
  std::string inner = frame_text_;
  if (inner.rfind("[center]", 0) == 0) inner = inner.substr(8, inner.size() - 8 - 9);
  return "[center]" + full_label_.toStdString() + (inner.empty() ? "" : " " + inner) + "[/center]";
}

void CategoryBox::show_frame_line() {
  const std::string line = frame_line_text();
  if (line.empty() && !frame_label_) return;
  const QString rich = to_rich_text(line);
  if (frame_label()->text() != rich) frame_label_->setText(rich);
  place_frame_label();
}

void CategoryBox::place_frame_label() {
  if (!frame_label_) return;
  QWidget* host = window();
  if (!isVisible() || frame_line_text().empty() || !host || host == this) {
    frame_label_->hide();
    return;
  }
  if (frame_label_->parentWidget() != host) frame_label_->setParent(host);
  const QPoint at = mapTo(host, QPoint(0, 0));
  // Over the box; over the lifted grid and the note line above it while the box is expanded.
  int top = at.y();
  if (grid_widget_->parentWidget() == host) top = std::min(top, grid_widget_->y() - FRAME_LINE_HEIGHT);
  // As wide as its text needs, centred on the box and kept inside the window.
  const int w = std::min(host->width(), std::max(width(), frame_label_->sizeHint().width() + 2));
  const int x = std::clamp(at.x() + (width() - w) / 2, 0, host->width() - w);
  const QRect place(x, top - FRAME_LINE_HEIGHT, w, FRAME_LINE_HEIGHT);
  if (frame_label_->geometry() != place) frame_label_->setGeometry(place);
  frame_label_->show();
  frame_label_->raise();
}

QLabel* CategoryBox::too_many_moves() {
  if (!too_many_) {
    too_many_ = new QLabel("...", this);
    too_many_->setObjectName("TooManyMoves");
    // A press on it opens the box, where no hover does (a touch, or the debounce of a close).
    too_many_->installEventFilter(this);
    too_many_->hide();
    place_too_many();
  }
  return too_many_;
}

void CategoryBox::place_too_many() {
  // In the clip area's top-right corner, under the row of the label and the predict toggle: higher,
  // the dots stood over the toggle's letter.
  too_many_->setGeometry(clip_->x() + clip_->width() - 12, clip_->y(), 12, 8);
  too_many_->raise();
}

void CategoryBox::hide_notes() {
  for (QLabel* l : {initiative_label_, guard_break_label_})
    if (l) l->hide();
}

QLabel* CategoryBox::initiative_label() {
  if (!initiative_label_)
    initiative_label_ = note("InitiativeLabel", INITIATIVE_NOTE, QColor(255, 220, 0), this);
  return initiative_label_;
}

QLabel* CategoryBox::guard_break_label() {
  if (!guard_break_label_)
    guard_break_label_ = note("GuardBreakLabel", GUARD_BREAK_NOTE, QColor(255, 90, 90), this);
  return guard_break_label_;
}

QLabel* CategoryBox::predict_label() {
  // Made on the first hover: most boxes of a match never show it.
  if (!predict_label_) {
    predict_label_ = new QLabel(QString("P%1 Prediction").arg(player_id_ % 2 + 1), this);
    predict_label_->setObjectName("PredictLabel");
    predict_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    predict_label_->hide();
  }
  return predict_label_;
}

void CategoryBox::enable_predict_button() { predict_button_->show(); }
void CategoryBox::disable_predict_button() { predict_button_->hide(); }
bool CategoryBox::get_prediction() const {
  return predict_button_->isChecked() && !predict_button_->isHidden();
}

void CategoryBox::reset_prediction() {
  const bool blocked = predict_button_->blockSignals(true);
  predict_button_->setChecked(false);
  predict_button_->blockSignals(blocked);
}

bool CategoryBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == clip_ && event->type() == QEvent::Resize) {
    // As many columns as the clip area's width holds (at least one).
    const int gap = grid_->horizontalSpacing();
    const int button_width = MoveButton::ICON_SIZE + 4;
    const int columns = std::max(1, (clip_->width() + gap) / (button_width + gap));
    if (columns != columns_) {
      columns_ = columns;
      relayout();
    }
    place_grid();
    // The overflow mark in the clip area's top-right corner (the notes are placed when shown).
    if (too_many_) place_too_many();
  }
  // The row above can move the clip area without resizing it (the toggle shown or hidden).
  if (watched == clip_ && event->type() == QEvent::Move && too_many_) place_too_many();
  if (watched == label_ && event->type() == QEvent::Resize) fit_label();
  if (watched == grid_widget_ && event->type() == QEvent::Wheel) return wheel(static_cast<QWheelEvent*>(event));
  if (watched == too_many_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    open();
    return true;
  }
  if (watched == predict_button_) {
    if (event->type() == QEvent::Enter) {
      predict_label();
      predict_label_->adjustSize();
      predict_label_->move(0, 0);
      predict_label_->show();
      predict_label_->raise();
    } else if (event->type() == QEvent::Leave && predict_label_) {
      predict_label_->hide();
    }
  }
  return QFrame::eventFilter(watched, event);
}

// A touch on the backdrop arrives here as the press Qt makes of it.
void CategoryBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT request_focus();
  QFrame::mousePressEvent(event);
}

}  // namespace app
