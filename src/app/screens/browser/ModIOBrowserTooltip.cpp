// The browser's description tooltips: a card's hover text in a floating panel beside the window.
// Hovering a card's picture shows it until the pointer leaves that picture; a right press pins it
// until the same card is pressed again. Any action that changes what is shown, a drag-to-scroll, or a
// left press or touch on the window hides it.
//
// The panel sits in the window's parent, on the canvas: the pointer's global position is mapped into
// that parent the way every hit test maps it (Global), so the 14-pixel offset, the clamping and the
// text's width are canvas pixels at every window scale.
#include <QApplication>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTouchEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/detail/ModIODetail.h"

namespace app {

namespace {

bool scroll_dragging() {
  const UIManager* ui = UIManager::instance();
  return ui && ui->is_scroll_dragging();
}

// Sees the platform window's presses before any control takes them, as the window's own drag does.
class TooltipWatch : public QObject {
 public:
  TooltipWatch(ModIOBrowser* browser, std::function<void(QPointF)> pressed)
      : QObject(browser), browser_(browser), pressed_(std::move(pressed)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        break;
      case QEvent::TouchBegin:
        break;
      case QEvent::ToolTip: {
        // The window's own hover text (its name) would stand over the panel: a card's picture has
        // none, so the question climbs to the window.
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && (widget == browser_ || browser_->isAncestorOf(widget));
      }
      default:
        return false;
    }
    // One look per native event: the same event is offered again for every widget it reaches.
    if (!watched->isWindowType() || watched != static_cast<QObject*>(Global::native_window(browser_)))
      return false;
    if (event->type() == QEvent::TouchBegin) {
      for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points())
        pressed_(point.globalPosition());
    } else {
      pressed_(static_cast<QMouseEvent*>(event)->globalPosition());
    }
    return false;
  }

 private:
  ModIOBrowser* browser_;
  std::function<void(QPointF)> pressed_;
};

}  // namespace

void ModIOBrowser::build_tooltip() {
  // Beside the window, not inside it, so the window's layout and clipping never touch it.
  QWidget* host = parentWidget() ? parentWidget() : this;
  _tooltip_panel = new QFrame(host);
  _tooltip_panel->setObjectName("TooltipPanel");
  _tooltip_panel->setProperty("role", "panel");
  _tooltip_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  _tooltip_panel->setFocusPolicy(Qt::NoFocus);
  _tooltip_panel->hide();
  _tooltip_label = new QLabel(_tooltip_panel);
  _tooltip_label->setObjectName("TooltipLabel");
  // Service texts are never rendered.
  _tooltip_label->setTextFormat(Qt::PlainText);
  _tooltip_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The lines are broken here already, with the label's own font: a second wrap by the label could
  // only disagree with the measured height.
  _tooltip_label->setWordWrap(false);
  _tooltip_label->setAttribute(Qt::WA_TransparentForMouseEvents);
  tooltip_watch_ = new TooltipWatch(this, [this](QPointF at) { dismiss_tooltip_at(at); });

  if (UIManager* ui = UIManager::instance())
    connect(ui, &UIManager::scroll_drag_started, this, &ModIOBrowser::_on_scroll_drag_started,
            Qt::UniqueConnection);
  // The collection detail's cards are made by its panel.
  connect(collections_, &BrowserCollections::card_created, this, &ModIOBrowser::wire_tooltip);
  for (auto signal :
       {&ModIODetail::page_pressed, &ModIODetail::subscribe_pressed, &ModIODetail::collections_pressed,
        &ModIODetail::edit_pressed, &ModIODetail::delete_pressed})
    connect(detail_, signal, this, &ModIOBrowser::_hide_tooltip);
  connect(detail_, &ModIODetail::back_pressed, this, &ModIOBrowser::_hide_tooltip);
  connect(detail_, &ModIODetail::rate_pressed, this, &ModIOBrowser::_hide_tooltip);
  connect(modio_link_, &QPushButton::clicked, this, &ModIOBrowser::_hide_tooltip);
  connect(steam_link_, &QPushButton::clicked, this, &ModIOBrowser::_hide_tooltip);
}

void ModIOBrowser::wire_tooltip(ModIOBrowserRow* card) {
  connect(card, &ModIOBrowserRow::description_hovered, this, &ModIOBrowser::_on_description_hovered);
  connect(card, &ModIOBrowserRow::description_clicked, this, &ModIOBrowser::_on_description_clicked);
  connect(card, &ModIOBrowserRow::description_left, this, &ModIOBrowser::_on_description_left);
  for (auto signal : {&ModIOBrowserRow::open_pressed, &ModIOBrowserRow::subscribe_pressed,
                      &ModIOBrowserRow::page_pressed, &ModIOBrowserRow::collections_pressed})
    connect(card, signal, this, &ModIOBrowser::_hide_tooltip);
}

bool ModIOBrowser::tooltip_shown() const { return _tooltip_panel && !_tooltip_panel->isHidden(); }

void ModIOBrowser::_on_description_hovered(const QString& mod_id, const QString& text, QPoint pos) {
  if (scroll_dragging()) return;
  // The panel stays where it opened while the pointer moves over the same picture.
  if (mod_id == _tooltip_mod_id && (_tooltip_pinned || tooltip_shown())) return;
  _tooltip_mod_id = mod_id;
  _tooltip_pinned = false;
  _show_tooltip(text, pos);
}

void ModIOBrowser::_on_description_clicked(const QString& mod_id, const QString& text, QPoint pos) {
  if (scroll_dragging()) return;
  if (_tooltip_pinned && mod_id == _tooltip_mod_id) {
    _hide_tooltip();
    return;
  }
  _tooltip_mod_id = mod_id;
  _tooltip_pinned = true;
  _show_tooltip(text, pos);
}

void ModIOBrowser::_on_description_left(const QString& mod_id) {
  if (_tooltip_pinned) return;
  if (mod_id == _tooltip_mod_id) _hide_tooltip();
}

void ModIOBrowser::_on_scroll_drag_started() { _hide_tooltip(); }

void ModIOBrowser::dismiss_tooltip_at(QPointF global_point) {
  if (!tooltip_shown() || isHidden()) return;
  if (Global::is_mouse_in_control(this, global_point)) _hide_tooltip();
}

QString ModIOBrowser::_wrap_tooltip_text(const QString& text) const {
  if (!_tooltip_label) return text;
  _tooltip_label->ensurePolished();
  const QFontMetrics metrics = _tooltip_label->fontMetrics();
  static const QRegularExpression line_break("\r\n|\r|\n");
  static const QRegularExpression blanks("[ \t]");
  QStringList lines;
  for (const QString& source : text.split(line_break)) {
    const QStringList words = source.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
      lines << QString();
      continue;
    }
    QString line;
    for (const QString& word : words) {
      if (line.isEmpty()) {
        // A word wider than the limit still stands alone, unbroken.
        line = word;
      } else if (const QString joined = line + ' ' + word;
                 metrics.horizontalAdvance(joined) <= TOOLTIP_WIDTH) {
        line = joined;
      } else {
        lines << line;
        line = word;
      }
    }
    lines << line;
  }
  if (lines.size() > TOOLTIP_MAX_LINES) {
    lines.resize(TOOLTIP_MAX_LINES);
    lines.last() += "...";
  }
  return lines.join('\n');
}

void ModIOBrowser::_show_tooltip(const QString& text, QPoint pos) {
  if (text.isEmpty() || !_tooltip_panel || !_tooltip_label) return;
  _tooltip_label->setText(_wrap_tooltip_text(text));
  int height = _tooltip_label->heightForWidth(TOOLTIP_WIDTH);
  if (height <= 0) height = _tooltip_label->sizeHint().height();
  _tooltip_label->setGeometry(TOOLTIP_PAD, TOOLTIP_PAD, TOOLTIP_WIDTH, height);
  _tooltip_panel->resize(TOOLTIP_WIDTH + 2 * TOOLTIP_PAD, height + 2 * TOOLTIP_PAD);
  QWidget* area = _tooltip_panel->parentWidget();
  const QPointF at = area->mapFromGlobal(QPointF(pos)) + QPointF(TOOLTIP_OFFSET, TOOLTIP_OFFSET);
  const int x = std::clamp(static_cast<int>(std::lround(at.x())), 0,
                           std::max(0, area->width() - _tooltip_panel->width()));
  const int y = std::clamp(static_cast<int>(std::lround(at.y())), 0,
                           std::max(0, area->height() - _tooltip_panel->height()));
  _tooltip_panel->move(x, y);
  _tooltip_panel->show();
  _tooltip_panel->raise();
  qApp->installEventFilter(tooltip_watch_);
}

void ModIOBrowser::_hide_tooltip() {
  _tooltip_mod_id.clear();
  _tooltip_pinned = false;
  if (_tooltip_panel) _tooltip_panel->hide();
  if (tooltip_watch_) qApp->removeEventFilter(tooltip_watch_);
}

void ModIOBrowser::hideEvent(QHideEvent* event) {
  // The panel is not the window's child: it would stay on the canvas over whatever comes next.
  _hide_tooltip();
  Window::hideEvent(event);
}

}  // namespace app
