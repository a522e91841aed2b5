#pragma once
// The touch layer: while the mobile layout is on, registered controls grow to finger size; when it
// goes off they get back exactly what they had. Also hosts drag-to-scroll, the touch readout and the
// go-back request (see DragScroll, TouchReadout, SwipeBack).
//
// Nothing is scaled that was not registered. Records hold weak references only, so a registered control
// may be deleted at any time; its record goes with it.
//
// All sizes and positions are pixels of the logical game screen (the viewport given to start()).

#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QList>
#include <QMarginsF>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

class QWidget;

namespace app {

class DragScroll;
class Global;
class SwipeBack;
class TouchReadout;

class UIManager : public QObject {
  Q_OBJECT

 public:
  static constexpr double SIZE_SCALE = 1.25;
  static constexpr int MIN_BUTTON_HEIGHT = 24;
  static constexpr int MAX_BUTTON_HEIGHT = 32;
  static constexpr int MIN_BUTTON_WIDTH = 24;
  static constexpr int MIN_GAP = 2;
  static constexpr const char* FORCE_BUTTON_NAME = "ForceAltUIButton";

  // Qt has no anchors: a free-floating control that should stay centred on its parent when it
  // grows sets this dynamic property to true (its margins at registration must be symmetric).
  static constexpr const char* ANCHOR_CENTER_PROPERTY = "ui_anchor_center";
  // Buttons drawn from images set this dynamic property to true; they are not touch targets.
  static constexpr const char* TEXTURE_BUTTON_PROPERTY = "texture_button";

  // One entry of a registration list. A bare control (QWidget*) or box layout (QBoxLayout*, or a
  // widget whose layout is one) converts implicitly and is scaled by its type.
  struct ElementEntry {
    ElementEntry() = default;
    ElementEntry(QObject* n) : node(n) {}  // NOLINT: implicit on purpose
    QObject* node = nullptr;
    QString kind;  // "min", "gap", or empty: by type
    double weight = 1.0;
    std::optional<QPointF> position;  // imposed position relative to the parent (mobile layout)
    std::optional<QPointF> scale;     // extra per-axis factor after the weighting

    // A map with "node" (QObject* in a QVariant), "kind", "weight", "position" and "scale" (or
    // "rect_scale"); 2D values as QPointF, QSizeF, QSize, QPoint, a list of two numbers or one
    // number. A QVariant holding a QObject* is a bare control. Anything else gives an entry with no
    // node, which registration ignores.
    static ElementEntry from_variant(const QVariant& value);
  };

  // `global` must outlive the layer.
  explicit UIManager(Global& global, QObject* parent = nullptr);
  ~UIManager() override;

  // The live singleton (the last one constructed that still exists), or nullptr.
  static UIManager* instance();

  // Enters the game: `viewport` is the logical screen the menus live on. Pointer input, the screen
  // clamp, centring and the readout are all in its coordinates. Connects to Global's
  // mobile_ui_changed/option_changed and the viewport's size, takes the current mode, starts the input
  // layers and schedules the force-button search for the end of this frame.
  void start(QWidget* viewport);
  // Leaves the game: every connection, the input layers and the wait for the force button end.
  void stop();
  QWidget* viewport() const { return _viewport; }

  // Menus and controls.
  void register_menu(QWidget* menu, const QList<ElementEntry>& elements = {});
  void register_control(QObject* node, const QList<ElementEntry>& elements = {});
  void unregister_menu(QWidget* menu);
  void reapply_menu(QWidget* menu);
  void set_menu_weight(QWidget* menu, double weight);
  void hide_on_device(QWidget* node);

  void scale_slider(QObject* node, double weight = 1.0, std::optional<QPointF> position = {},
                    std::optional<QPointF> rect_scale = {});
  void scale_spinbox(QObject* node, double weight = 1.0, std::optional<QPointF> position = {},
                     std::optional<QPointF> rect_scale = {});
  void scale_input(QObject* node, double weight = 1.0, std::optional<QPointF> position = {},
                   std::optional<QPointF> rect_scale = {});
  void scale_button(QObject* node, double weight = 1.0, std::optional<QPointF> position = {},
                    std::optional<QPointF> rect_scale = {});
  void scale_gap(QObject* node, double weight = 1.0, std::optional<QPointF> position = {},
                 std::optional<QPointF> rect_scale = {});
  void scale_control(QObject* node, double weight = 1.0, std::optional<QPointF> position = {},
                     std::optional<QPointF> rect_scale = {});

  bool is_mobile() const { return _mobile; }
  bool is_registered(const QObject* node) const;
  bool is_menu(const QObject* menu) const;
  // The menu that a control's record belongs to (nullptr for none or when not registered).
  const QObject* menu_of(const QObject* node) const;
  // Whether the screen clamp has moved the control.
  bool is_nudged(const QObject* node) const;
  int element_count() const { return static_cast<int>(_elements.size()); }

  // Reactions (connected by start(); callable directly).
  void on_mobile_ui_changed(bool mobile);
  void on_option_changed(const QString& name, const QVariant& value);
  void on_viewport_resized();

  // The options window's "ForceAltUIButton" check button.
  void find_force_button();
  void update_force_button();
  QAbstractButton* force_button() const { return _force_button; }
  bool is_waiting_for_force_button() const { return _waiting_for_force_button; }

  // Drag-to-scroll, touch readout and go-back request.
  bool is_scroll_dragging() const;
  // Shows text above anchor_pos (viewport coordinates) on behalf of owner.
  void show_touch_readout(QObject* owner, const QString& text, QPointF anchor_pos);
  // Hides the readout when owner is none or is its current owner.
  void hide_touch_readout(QObject* owner);
  DragScroll* drag_scroll() const { return _drag_scroll; }
  // Created on the first show_touch_readout.
  TouchReadout* touch_readout() const;
  SwipeBack* swipe_back() const { return _swipe_back; }

 Q_SIGNALS:
  void scroll_drag_started();
  void swiped_back();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Record {
    QPointer<QObject> node;
    const QObject* identity = nullptr;  // stays comparable after the node is gone
    QString kind;
    bool clamp = false;
    const QObject* menu = nullptr;
    double weight = 1.0;
    std::optional<QPointF> scale;
    std::optional<QPointF> position;
    QSizeF orig;  // minimum size ("min"); orig.width() holds the gap ("gap")
    bool orig_valid = false;
    QPointF orig_pos;
    std::optional<QSize> orig_size;
    QMarginsF orig_margin;
    bool nudged = false;
    QMetaObject::Connection destroyed_watch;
  };

  void add_element(QObject* node, const QString& kind, bool clamp, double weight,
                   std::optional<QPointF> position, std::optional<QPointF> scale);
  void add_entry(const ElementEntry& entry);
  Record* find_record(const QObject* node);
  const Record* find_record(const QObject* node) const;
  const QObject* owning_menu(const QObject* node) const;
  bool belongs_to(const Record& r, const QObject* menu) const;
  // Ancestors below the root (the viewport, or the top-level window when outside it).
  bool has_ancestor(const QWidget* widget, bool (*test)(const UIManager&, const QWidget*)) const;
  bool under_layout(const QWidget* widget) const;
  void apply(Record& r);
  void apply_gap(Record& r);
  void apply_min(Record& r);
  void position_step(Record& r);
  void clamp_to_screen(Record& r);
  void restore(Record& r);
  void restore_all();
  void apply_all();
  void drop_record(const QObject* node);
  void forget_menu(const QObject* menu);
  void watch_force_button_additions(bool on);
  void take_force_button(QAbstractButton* button);

  Global& global_;
  UIManager* previous_ = nullptr;
  QPointer<QWidget> _viewport;
  struct Menu {
    const QObject* identity = nullptr;
    QMetaObject::Connection destroyed_watch;
  };
  std::vector<Menu> _menus;
  std::vector<std::unique_ptr<Record>> _elements;
  bool _mobile = false;
  QPointer<QAbstractButton> _force_button;
  bool _waiting_for_force_button = false;
  bool started_ = false;
  QList<QMetaObject::Connection> _connections;

  DragScroll* _drag_scroll = nullptr;
  QPointer<TouchReadout> _touch_readout;
  SwipeBack* _swipe_back = nullptr;
};

}  // namespace app
