/*
 * Touch scaling works from records: registration captures a control's original minimum size, or a
 * box layout's original spacing, and every later change is computed from those captured values
 * rather than from the current state. An entry passes through add_entry and one of the scale_
 * methods, or goes there directly when it names a kind, into add_element, which creates or updates
 * the record and applies it if the mobile layout is on. Mode changes and viewport resizes run
 * through all records again, while a Resize event on a single control only corrects its position.
 * start() connects these triggers and stop() ends them, but the records survive a stop.
 */
#include "app/core/UIManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVector2D>
#include <QWidget>

#include "app/core/DragScroll.h"
#include "app/core/Global.h"
#include "app/core/TouchReadout.h"
#include "app/core/Window.h"
#include "app/kit/SwipeBack.h"

namespace app {

namespace {

// Head of a chain linked through previous_: the constructor puts the new object in front, and the
// destructor steps back only if that object is still the head.
UIManager* g_current = nullptr;

// Qt places widgets in whole pixels, so a dialog of odd width can only be centred to within one pixel.
constexpr double CENTRE_TOLERANCE = 1.01;

// Halves round away from zero, so 12.5 becomes 13 and -12.5 becomes -13.
int round_px(double value) { return static_cast<int>(std::round(value)); }

QSize round_size(QSizeF size) { return QSize(round_px(size.width()), round_px(size.height())); }

// Accepts a box layout itself or a widget that has one. A null node, a grid layout or a widget
// without a layout gives nullptr, which callers take as "no gap to scale".
QBoxLayout* box_of(QObject* node) {
  if (auto* box = qobject_cast<QBoxLayout*>(node)) return box;
  if (auto* widget = qobject_cast<QWidget*>(node)) return qobject_cast<QBoxLayout*>(widget->layout());
  return nullptr;
}

// Containers place their children themselves; a control under one is never moved or resized here.
bool lays_out_children(const QWidget* widget) {
  return widget->layout() || qobject_cast<const QSplitter*>(widget) ||
         qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QStackedWidget*>(widget);
}

bool is_texture_button(const QObject* node) {
  return node->property(UIManager::TEXTURE_BUTTON_PROPERTY).toBool();
}

// Strings and booleans do not count, although QVariant could convert them: a weight of "2" is
// refused rather than read as 2.
bool is_number(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

// No value means "not given", which lets add_element keep the earlier position or scale when a
// control is registered again. A list such as [2, 3] gives (2, 3); a list of any other length
// gives nothing.
std::optional<QPointF> to_2d(const QVariant& value) {
  if (!value.isValid()) return std::nullopt;
  switch (value.metaType().id()) {
    case QMetaType::QPointF:
      return value.toPointF();
    case QMetaType::QPoint:
      return QPointF(value.toPoint());
    case QMetaType::QSizeF: {
      const QSizeF s = value.toSizeF();
      return QPointF(s.width(), s.height());
    }
    case QMetaType::QSize: {
      const QSize s = value.toSize();
      return QPointF(s.width(), s.height());
    }
    case QMetaType::QVector2D: {
      const auto v = value.value<QVector2D>();
      return QPointF(v.x(), v.y());
    }
    case QMetaType::QVariantList: {
      const QVariantList list = value.toList();
      if (list.size() == 2 && is_number(list[0]) && is_number(list[1]))
        return QPointF(list[0].toDouble(), list[1].toDouble());
      return std::nullopt;
    }
    default:
      break;
  }
  // A single number serves both axes: 1.5 gives (1.5, 1.5).
  if (is_number(value)) return QPointF(value.toDouble(), value.toDouble());
  return std::nullopt;
}

QObject* to_object(const QVariant& value) {
  // The flag covers pointers to QObject subclasses too, so a stored QWidget* passes. A missing map
  // key gives an invalid variant, which has no flags and ends here.
  if (!(value.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
  return value.value<QObject*>();
}

// Strict: a node is not under itself, which is why belongs_to compares the identity separately.
bool is_under(const QObject* node, const QObject* ancestor) {
  if (!node || !ancestor) return false;
  for (const QObject* p = node->parent(); p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// Depth first in child order.
QAbstractButton* find_named_button(QObject* root, const QString& name) {
  if (!root) return nullptr;
  // An object with the right name that is not a button does not end the search; its children are
  // still visited.
  if (root->objectName() == name)
    if (auto* button = qobject_cast<QAbstractButton*>(root)) return button;
  for (QObject* child : root->children())
    if (QAbstractButton* found = find_named_button(child, name)) return found;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Registration entries

UIManager::ElementEntry UIManager::ElementEntry::from_variant(const QVariant& value) {
  ElementEntry entry;
  if (QObject* node = to_object(value)) {
    entry.node = node;
    return entry;
  }
  QVariantMap map;
  if (value.metaType().id() == QMetaType::QVariantMap) {
    map = value.toMap();
  } else if (value.metaType().id() == QMetaType::QVariantHash) {
    const QVariantHash hash = value.toHash();
    // Copied into a map so that both container types are read by the same code below.
    for (auto it = hash.begin(); it != hash.end(); ++it) map.insert(it.key(), it.value());
  } else {
    return entry;
  }
  entry.node = to_object(map.value("node"));
  if (!entry.node) return entry;
  const QVariant kind = map.value("kind");
  // A field of the wrong type is skipped and its default stays: an empty kind, which means choice
  // by type, and a weight of 1.0.
  if (kind.metaType().id() == QMetaType::QString) entry.kind = kind.toString();
  const QVariant weight = map.value("weight");
  if (is_number(weight)) entry.weight = weight.toDouble();
  entry.position = to_2d(map.value("position"));
  // The presence of "scale" decides, not its value: if it is there but unreadable, "rect_scale" is
  // not tried.
  entry.scale = to_2d(map.contains("scale") ? map.value("scale") : map.value("rect_scale"));
  return entry;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

UIManager::UIManager(Global& global, QObject* parent) : QObject(parent), global_(global) {
  setObjectName("UIManager");
  // Taken here as well as in start(), so that controls registered before start() already follow
  // the current mode.
  _mobile = global_.mobile_ui;
  previous_ = g_current;
  g_current = this;
}

UIManager::~UIManager() {
  stop();
  // These watches are kept with their records and menus, not in _connections, so stop() does not
  // end them.
  for (const auto& r : _elements) disconnect(r->destroyed_watch);
  for (const Menu& m : _menus) disconnect(m.destroyed_watch);
  if (g_current == this) g_current = previous_;
}

UIManager* UIManager::instance() { return g_current; }

void UIManager::start(QWidget* viewport) {
  // A second start first ends the running session; otherwise each signal would be connected twice.
  if (started_) stop();
  started_ = true;
  _viewport = viewport;
  _connections << connect(&global_, &Global::mobile_ui_changed, this, &UIManager::on_mobile_ui_changed);
  _connections << connect(&global_, &Global::option_changed, this, &UIManager::on_option_changed);
  if (viewport) viewport->installEventFilter(this);
  _mobile = global_.mobile_ui;
  _drag_scroll = new DragScroll(viewport, this);
  connect(_drag_scroll, &DragScroll::scroll_drag_started, this, &UIManager::scroll_drag_started);
  _swipe_back = new SwipeBack(this);
  connect(_swipe_back, &SwipeBack::swiped_back, this, &UIManager::swiped_back);
  // At the end of this frame, so that the screens built during start-up are there to be searched.
  QTimer::singleShot(0, this, [this] {
    // stop() may have run before the timer fires. With this as context object, the call is dropped
    // if the manager is destroyed first.
    if (started_) find_force_button();
  });
}

void UIManager::stop() {
  if (!started_) return;
  started_ = false;
  for (const auto& c : _connections) disconnect(c);
  _connections.clear();
  if (_viewport) _viewport->removeEventFilter(this);
  // The wait uses a filter on the whole application, which must not stay installed after the game
  // is left.
  watch_force_button_additions(false);
  delete _drag_scroll;
  _drag_scroll = nullptr;
  delete _swipe_back;
  _swipe_back = nullptr;
  if (_touch_readout) _touch_readout->hide_readout();
}

// ---------------------------------------------------------------------------------------------------
// Records

UIManager::Record* UIManager::find_record(const QObject* node) {
  if (!node) return nullptr;
  for (const auto& r : _elements)
    if (r->identity == node) return r.get();
  return nullptr;
}

const UIManager::Record* UIManager::find_record(const QObject* node) const {
  return const_cast<UIManager*>(this)->find_record(node);
}

bool UIManager::is_registered(const QObject* node) const { return find_record(node) != nullptr; }

bool UIManager::is_menu(const QObject* menu) const {
  return std::any_of(_menus.begin(), _menus.end(), [menu](const Menu& m) { return m.identity == menu; });
}

const QObject* UIManager::menu_of(const QObject* node) const {
  const Record* r = find_record(node);
  return r ? r->menu : nullptr;
}

bool UIManager::is_nudged(const QObject* node) const {
  const Record* r = find_record(node);
  return r && r->nudged;
}

// The search starts at the node itself and the nearest menu wins, so a registered control that is
// also a menu belongs to itself.
const QObject* UIManager::owning_menu(const QObject* node) const {
  for (const QObject* p = node; p; p = p->parent())
    if (is_menu(p)) return p;
  return nullptr;
}

// A control inside a nested menu also belongs to the outer one, so a call on the outer menu
// reaches it and takes over its menu field.
bool UIManager::belongs_to(const Record& r, const QObject* menu) const {
  return r.menu == menu || r.identity == menu || is_under(r.node, menu);
}

// Starts at the parent and stops before the viewport or a top-level window, so neither of those is
// tested. The test is a plain function pointer: lambdas passed here cannot capture, hence the
// manager as an argument.
bool UIManager::has_ancestor(const QWidget* widget, bool (*test)(const UIManager&, const QWidget*)) const {
  for (const QWidget* p = widget->parentWidget(); p && p != _viewport && !p->isWindow();
       p = p->parentWidget())
    if (test(*this, p)) return true;
  return false;
}

bool UIManager::under_layout(const QWidget* widget) const {
  return has_ancestor(widget, [](const UIManager&, const QWidget* p) { return lays_out_children(p); });
}

// Originals, kind and clamp are captured only at the first registration. Capturing them again on a
// control that has already grown would make the grown size the one to restore.
void UIManager::add_element(QObject* node, const QString& kind, bool clamp, double weight,
                            std::optional<QPointF> position, std::optional<QPointF> scale) {
  if (!node) return;
  auto* widget = qobject_cast<QWidget*>(node);
  Record* r = find_record(node);
  if (!r) {
    auto record = std::make_unique<Record>();
    record->node = node;
    record->identity = node;
    record->kind = kind;
    record->clamp = clamp;
    record->weight = weight;
    record->position = position;
    record->scale = scale;
    if (kind == "gap") {
      if (QBoxLayout* box = box_of(node)) {
        // If there is no box, orig_valid stays false and both apply_gap and restore leave the
        // spacing alone.
        record->orig = QSizeF(box->spacing(), 0);
        record->orig_valid = true;
      }
    } else if (widget) {
      record->orig = QSizeF(widget->minimumSize());
      record->orig_valid = true;
    }
    if (widget) {
      record->orig_pos = widget->pos();
      record->orig_size = widget->size();
      // Offsets from the anchor point: the parent's middle for centre-anchored controls, else its
      // top-left corner.
      const QRectF g(widget->geometry());
      QPointF anchor(0, 0);
      if (widget->property(ANCHOR_CENTER_PROPERTY).toBool()) {
        const QSizeF area = widget->parentWidget() ? QSizeF(widget->parentWidget()->size())
                            : _viewport            ? QSizeF(_viewport->size())
                                                   : g.size();
        anchor = QPointF(area.width() / 2.0, area.height() / 2.0);
      }
      // Edges measured from the anchor. A 40 wide control at x 80 in a 200 wide parent gets left
      // -20 and right 20; their sum of 0 is how position_step recognises it as centred.
      record->orig_margin = QMarginsF(g.left() - anchor.x(), g.top() - anchor.y(),
                                      g.left() + g.width() - anchor.x(), g.top() + g.height() - anchor.y());
      // Resize events of the control reach eventFilter, which corrects the position after a layout
      // or content change.
      widget->installEventFilter(this);
    }
    record->destroyed_watch = connect(node, &QObject::destroyed, this, [this, node] { drop_record(node); });
    _elements.push_back(std::move(record));
    r = _elements.back().get();
  } else {
    // The weight is overwritten on every repeat, so registering again without one sets it back to
    // 1.0; position and scale change only when given.
    r->weight = weight;
    if (position) r->position = position;
    if (scale) r->scale = scale;
  }
  if (!r->menu) r->menu = owning_menu(node);
  if (_mobile) apply(*r);
}

void UIManager::add_entry(const ElementEntry& entry) {
  QObject* node = entry.node;
  if (!node) return;
  auto* widget = qobject_cast<QWidget*>(node);
  if (!entry.kind.isEmpty()) {
    // With an explicit kind the type tests below are skipped, and the clamped button height
    // applies only to a "min" entry that Window::is_button accepts.
    const bool clamp = entry.kind == "min" && widget && Window::is_button(widget);
    add_element(node, entry.kind, clamp, entry.weight, entry.position, entry.scale);
    return;
  }
  // The first match wins. A texture button fails the button test and falls through to the last two
  // cases, so it grows without the touch height limits. A widget with a box layout gets its
  // spacing scaled, not its own minimum size.
  if (qobject_cast<QSlider*>(node)) {
    scale_slider(node, entry.weight, entry.position, entry.scale);
  } else if (qobject_cast<QAbstractSpinBox*>(node)) {
    scale_spinbox(node, entry.weight, entry.position, entry.scale);
  } else if (qobject_cast<QLineEdit*>(node)) {
    scale_input(node, entry.weight, entry.position, entry.scale);
  } else if (widget && Window::is_button(widget) && !is_texture_button(widget)) {
    scale_button(node, entry.weight, entry.position, entry.scale);
  } else if (box_of(node)) {
    scale_gap(node, entry.weight, entry.position, entry.scale);
  } else {
    scale_control(node, entry.weight, entry.position, entry.scale);
  }
}

void UIManager::scale_slider(QObject* node, double weight, std::optional<QPointF> position,
                             std::optional<QPointF> rect_scale) {
  add_element(node, "min", true, weight, position, rect_scale);
}

void UIManager::scale_spinbox(QObject* node, double weight, std::optional<QPointF> position,
                              std::optional<QPointF> rect_scale) {
  add_element(node, "min", true, weight, position, rect_scale);
  // The text field grows with its box but stays where the box puts it: an imposed position is the
  // box's place in its parent and would throw the field out of the box.
  if (node)
    if (auto* field = node->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
      scale_input(field, weight, std::nullopt, rect_scale);
}

void UIManager::scale_input(QObject* node, double weight, std::optional<QPointF> position,
                            std::optional<QPointF> rect_scale) {
  add_element(node, "min", true, weight, position, rect_scale);
}

void UIManager::scale_button(QObject* node, double weight, std::optional<QPointF> position,
                             std::optional<QPointF> rect_scale) {
  add_element(node, "min", true, weight, position, rect_scale);
}

void UIManager::scale_gap(QObject* node, double weight, std::optional<QPointF> position,
                          std::optional<QPointF> rect_scale) {
  add_element(node, "gap", false, weight, position, rect_scale);
}

void UIManager::scale_control(QObject* node, double weight, std::optional<QPointF> position,
                              std::optional<QPointF> rect_scale) {
  add_element(node, "min", false, weight, position, rect_scale);
}

void UIManager::drop_record(const QObject* node) {
  for (auto it = _elements.begin(); it != _elements.end(); ++it) {
    if ((*it)->identity != node) continue;
    disconnect((*it)->destroyed_watch);
    // When the node is being destroyed the weak pointer is already null; when a menu is
    // unregistered the node lives on and must lose the filter.
    if ((*it)->node) (*it)->node->removeEventFilter(this);
    _elements.erase(it);
    return;
  }
}

void UIManager::forget_menu(const QObject* menu) {
  for (auto it = _menus.begin(); it != _menus.end(); ++it) {
    if (it->identity != menu) continue;
    disconnect(it->destroyed_watch);
    _menus.erase(it);
    break;
  }
}

// ---------------------------------------------------------------------------------------------------
// Menus

void UIManager::register_menu(QWidget* menu, const QList<ElementEntry>& elements) {
  if (!menu) return;
  // Registering a menu again only adds entries and applies its controls once more.
  if (!is_menu(menu)) {
    Menu m;
    m.identity = menu;
    m.destroyed_watch = connect(menu, &QObject::destroyed, this, [this, menu] {
      forget_menu(menu);
      // The address could later be reused by another object, and an old pointer left here would
      // then match it.
      for (const auto& r : _elements)
        if (r->menu == menu) r->menu = nullptr;
    });
    _menus.push_back(m);
  }
  // Runs after the menu is listed, because add_element looks for the owning menu among the listed
  // ones.
  for (const ElementEntry& entry : elements) add_entry(entry);
  for (const auto& r : _elements)
    if (!r->menu && is_under(r->node, menu)) r->menu = menu;
  // Also adopts controls that were registered before the menu. Going by index keeps the loop valid
  // if applying a record causes another to be added.
  for (std::size_t i = 0; i < _elements.size(); ++i) {
    Record& r = *_elements[i];
    if (!belongs_to(r, menu)) continue;
    r.menu = menu;
    if (_mobile) apply(r);
  }
}

void UIManager::register_control(QObject* node, const QList<ElementEntry>& elements) {
  for (const ElementEntry& entry : elements) add_entry(entry);
  // The node gets no record here unless it is in the list. If it has one, its menu is worked out
  // afresh and may become none.
  if (Record* r = find_record(node)) r->menu = owning_menu(node);
}

void UIManager::unregister_menu(QWidget* menu) {
  if (!menu) return;
  forget_menu(menu);
  for (std::size_t i = 0; i < _elements.size();) {
    Record& r = *_elements[i];
    if (!r.node || r.identity == menu || is_under(r.node, menu)) {
      // Must come before the drop, since the record holds the only copy of the originals. The
      // index stays put after a drop because the next record moves into this place.
      restore(r);
      drop_record(r.identity);
    } else {
      ++i;
    }
  }
}

void UIManager::reapply_menu(QWidget* menu) {
  if (!menu) return;
  for (std::size_t i = 0; i < _elements.size(); ++i) {
    Record& r = *_elements[i];
    if (!belongs_to(r, menu)) continue;
    r.menu = menu;
    if (_mobile)
      apply(r);
    else
      restore(r);
  }
}

void UIManager::set_menu_weight(QWidget* menu, double weight) {
  if (!menu) return;
  for (std::size_t i = 0; i < _elements.size(); ++i) {
    Record& r = *_elements[i];
    if (!belongs_to(r, menu)) continue;
    r.menu = menu;
    // On the desktop layout the weight is only stored and takes effect at the next apply.
    r.weight = weight;
    if (_mobile) apply(r);
  }
}

void UIManager::hide_on_device(QWidget* node) {
  // Goes by the device, not the layout, so forcing the mobile layout on a desktop hides nothing.
  if (node && global_.is_mobile_device) node->hide();
}

// ---------------------------------------------------------------------------------------------------
// Applying and restoring

void UIManager::apply(Record& r) {
  if (!r.node) return;
  if (r.kind == "gap")
    apply_gap(r);
  else
    apply_min(r);
}

void UIManager::apply_gap(Record& r) {
  QBoxLayout* box = box_of(r.node);
  if (!box || !r.orig_valid) return;
  const double o = r.orig.width();
  const double target = std::max(o * SIZE_SCALE, double(MIN_GAP));
  // The weight blends from original to target: spacing 10 has target 12.5, so weight 0.5 gives
  // 11.25, set as 11. Spacing 0 has target 2 through MIN_GAP, and weight 0 keeps the original.
  box->setSpacing(round_px(o + (target - o) * r.weight));
  position_step(r);
}

void UIManager::apply_min(Record& r) {
  auto* widget = qobject_cast<QWidget*>(r.node);
  if (!widget || !r.orig_valid) return;
  const QSizeF o = r.orig;
  // Back to the original minimum before measuring. Otherwise the previous growth would count as
  // need and each pass would add to it: 20, 25, 31 and so on.
  widget->setMinimumSize(round_size(o));
  // What the control needs now, from its own minimum and its content; an unset hint counts as 0.
  const QSize hint = widget->minimumSizeHint();
  const double cx = std::max(widget->minimumWidth(), std::max(0, hint.width()));
  const double cy = std::max(widget->minimumHeight(), std::max(0, hint.height()));
  QSizeF target;
  if (r.clamp) {
    // The width is only raised to 24, not multiplied. A needed height of 16 gives 20 and is raised
    // to 24, 20 gives 25, and 30 gives 37.5 and is cut to 32. An original minimum above 32 still
    // wins, so the target is never below the original.
    target =
        QSizeF(std::max(std::max(cx, double(MIN_BUTTON_WIDTH)), o.width()),
               std::max(std::clamp(cy * SIZE_SCALE, double(MIN_BUTTON_HEIGHT), double(MAX_BUTTON_HEIGHT)),
                        o.height()));
  } else {
    target = QSizeF(std::max(cx * SIZE_SCALE, o.width()), std::max(cy * SIZE_SCALE, o.height()));
  }
  QSizeF s = o + (target - o) * r.weight;
  // Applied after the height limits, so it can exceed them: 60 by 25 with a scale of (2, 1)
  // becomes 120 by 25.
  if (r.scale) s = QSizeF(s.width() * r.scale->x(), s.height() * r.scale->y());
  // A control placed freely inside another never grows past it.
  if (QWidget* parent = widget->parentWidget(); parent && !lays_out_children(parent)) {
    const QSize area = parent->size();
    // A parent without a size yet sets no limit. Otherwise 130 in a 100 wide parent is cut to 100,
    // or to 120 if that was the original minimum.
    if (area.width() > 0 && area.height() > 0) {
      if (s.width() > area.width()) s.setWidth(std::max(double(area.width()), o.width()));
      if (s.height() > area.height()) s.setHeight(std::max(double(area.height()), o.height()));
    }
  }
  // Qt enlarges a widget that is smaller than its new minimum, so position_step works with the
  // grown size.
  widget->setMinimumSize(round_size(s));
  position_step(r);
}

void UIManager::position_step(Record& r) {
  auto* widget = qobject_cast<QWidget*>(r.node);
  if (!widget) return;
  // An imposed position comes before all other cases, even under a layout, but is still clamped to
  // the screen.
  if (r.position) {
    widget->move(round_px(r.position->x()), round_px(r.position->y()));
    clamp_to_screen(r);
    return;
  }
  // A control inside a registered one moves along with it and gets no correction of its own.
  if (has_ancestor(widget, [](const UIManager& ui, const QWidget* p) { return ui.is_registered(p); })) return;
  if (under_layout(widget)) return;
  if (widget->property(ANCHOR_CENTER_PROPERTY).toBool()) {
    // Each axis is judged alone: a control centred only horizontally keeps its y. A 41 wide
    // control at x 80 in a 200 wide parent has -20 and 21, a sum of 1, and still counts as
    // centred.
    const bool centre_x = std::abs(r.orig_margin.left() + r.orig_margin.right()) <= CENTRE_TOLERANCE;
    const bool centre_y = std::abs(r.orig_margin.top() + r.orig_margin.bottom()) <= CENTRE_TOLERANCE;
    if (centre_x || centre_y) {
      const QSize area = widget->parentWidget() ? widget->parentWidget()->size()
                         : _viewport            ? _viewport->size()
                                                : widget->size();
      QPoint p = widget->pos();
      if (centre_x) p.setX(round_px(area.width() / 2.0 - widget->width() / 2.0));
      if (centre_y) p.setY(round_px(area.height() / 2.0 - widget->height() / 2.0));
      widget->move(p);
      return;
    }
  }
  clamp_to_screen(r);
}

void UIManager::clamp_to_screen(Record& r) {
  auto* widget = qobject_cast<QWidget*>(r.node);
  // mapTo needs the viewport to be an ancestor of the widget, so controls in other windows are
  // left where they are.
  if (!widget || !_viewport || !_viewport->isAncestorOf(widget)) return;
  const QPoint top_left = widget->mapTo(_viewport.data(), QPoint(0, 0));
  const QRect screen = _viewport->rect();
  // On a 320 wide screen a 60 wide control at x 280 moves to 260. The inner max keeps the upper
  // bound from falling below the lower one, which std::clamp requires; a control wider than the
  // screen ends at the left edge.
  const int x = std::clamp(top_left.x(), screen.left(),
                           std::max(screen.left(), screen.left() + screen.width() - widget->width()));
  const int y = std::clamp(top_left.y(), screen.top(),
                           std::max(screen.top(), screen.top() + screen.height() - widget->height()));
  if (x == top_left.x() && y == top_left.y()) return;
  // The shift is found in viewport coordinates but added to the position in the parent. A move
  // raises no Resize event, so eventFilter does not lead back here.
  widget->move(widget->pos() + QPoint(x - top_left.x(), y - top_left.y()));
  r.nudged = true;
}

void UIManager::restore(Record& r) {
  if (!r.node) return;
  auto* widget = qobject_cast<QWidget*>(r.node);
  if (r.kind == "gap") {
    if (QBoxLayout* box = box_of(r.node); box && r.orig_valid) {
      // -1 hands the spacing back to the style. Only if that differs from the original is a fixed
      // value set, so a spacing that came from the style stays tied to it.
      box->setSpacing(-1);
      const int orig = round_px(r.orig.width());
      if (box->spacing() != orig) box->setSpacing(orig);
    }
  } else if (widget && r.orig_valid) {
    widget->setMinimumSize(round_size(r.orig));
  }
  if (widget && (r.position || r.nudged)) {
    widget->move(r.orig_pos.toPoint());
    r.nudged = false;
  }
}

void UIManager::apply_all() {
  // Each apply starts from the captured originals, so repeating it on every viewport resize does
  // not add up.
  for (std::size_t i = 0; i < _elements.size(); ++i) apply(*_elements[i]);
}

void UIManager::restore_all() {
  for (std::size_t i = 0; i < _elements.size(); ++i) restore(*_elements[i]);
  // A second pass, because lowering a minimum does not shrink a widget and a resize cannot go
  // below the minimum, so the minimums must be back first. Controls under a layout get their size
  // from it.
  for (std::size_t i = 0; i < _elements.size(); ++i) {
    const Record& r = *_elements[i];
    auto* widget = qobject_cast<QWidget*>(r.node);
    if (widget && r.orig_size && !under_layout(widget) && widget->size() != *r.orig_size)
      widget->resize(*r.orig_size);
  }
}

// ---------------------------------------------------------------------------------------------------
// Reactions

void UIManager::on_mobile_ui_changed(bool mobile) {
  if (mobile != _mobile) {
    // Set before the records are touched: restoring can raise Resize events, and eventFilter must
    // already see the desktop mode or it would reposition the controls again.
    _mobile = mobile;
    if (_mobile)
      apply_all();
    else
      restore_all();
  }
  update_force_button();
}

void UIManager::on_option_changed(const QString& name, const QVariant& value) {
  if (name == "force_alt_ui") {
    update_force_button();
  } else if (name == "touch_readout_enabled") {
    if (!value.toBool() && _touch_readout) _touch_readout->hide_readout();
  } else if (name == "touch_readout_size") {
    if (_touch_readout && _touch_readout->is_shown()) _touch_readout->hide_readout();
  }
}

void UIManager::on_viewport_resized() {
  // Centring, the screen clamp and the limit set by the parent can all depend on the new size.
  if (_mobile) apply_all();
  if (_touch_readout) _touch_readout->hide_readout();
}

// Serves three kinds of target: the viewport, the registered widgets and, during the wait for the
// force button, the whole application. It returns false on every path, so no event is held back.
bool UIManager::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish && _waiting_for_force_button) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && button->isCheckable() && button->objectName() == FORCE_BUTTON_NAME)
      take_force_button(button);
    return false;
  }
  if (event->type() != QEvent::Resize) return false;
  if (watched == _viewport) {
    on_viewport_resized();
  } else if (_mobile) {
    if (Record* r = find_record(watched)) position_step(*r);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Force-layout button

void UIManager::find_force_button() {
  if (_force_button) return;
  QAbstractButton* found = findChild<QAbstractButton*>(FORCE_BUTTON_NAME);
  if (!found) {
    QList<QWidget*> roots;
    // The viewport's own window is searched first, so its button wins over one of the same name in
    // another window.
    if (_viewport) roots.push_back(_viewport->window());
    for (QWidget* top : QApplication::topLevelWidgets())
      if (!roots.contains(top)) roots.push_back(top);
    for (QWidget* root : roots)
      if ((found = find_named_button(root, FORCE_BUTTON_NAME))) break;
  }
  if (found)
    take_force_button(found);
  else
    watch_force_button_additions(true);
}

void UIManager::take_force_button(QAbstractButton* button) {
  // Stored first, because update_force_button does nothing without it.
  _force_button = button;
  watch_force_button_additions(false);
  update_force_button();
}

void UIManager::watch_force_button_additions(bool on) {
  if (on == _waiting_for_force_button) return;
  _waiting_for_force_button = on;
  // A widget is polished once it is fully built and named, just before it first shows.
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

void UIManager::update_force_button() {
  if (!_force_button) return;
  // Without the blocker, setChecked would emit toggled and its listeners would react as if the
  // user had switched the option.
  const QSignalBlocker quiet(_force_button.data());
  _force_button->setChecked(global_.force_alt_ui);
  // The label follows the device, not the current layout: a mobile device offers "force desktop ui
  // layout" even while that layout is on.
  _force_button->setText(QStringLiteral("force ") + (global_.is_mobile_device ? "desktop" : "mobile") +
                         QStringLiteral(" ui layout"));
}

// ---------------------------------------------------------------------------------------------------
// Input layers

TouchReadout* UIManager::touch_readout() const { return _touch_readout; }

bool UIManager::is_scroll_dragging() const { return _drag_scroll && _drag_scroll->is_scroll_dragging(); }

void UIManager::show_touch_readout(QObject* owner, const QString& text, QPointF anchor_pos) {
  if (!global_.touch_readout_enabled) {
    if (_touch_readout) _touch_readout->hide_readout();
    return;
  }
  if (!_touch_readout) {
    // Without a viewport there is nothing to show the text on, so the request is dropped.
    if (!_viewport) return;
    _touch_readout = new TouchReadout(global_, _viewport);
  }
  _touch_readout->show_readout(owner, text, anchor_pos);
}

void UIManager::hide_touch_readout(QObject* owner) {
  if (!_touch_readout) return;
  // A control whose text has since been replaced by another owner's cannot hide the newer one; a
  // null owner hides whatever is shown.
  if (!owner || owner == _touch_readout->owner()) _touch_readout->hide_readout();
}

}  // namespace app
