/*
 * Stateless helpers for the match interface. The search for a nudge target first collects every
 * candidate below the panels, then filters by visibility and position and keeps the deepest.
 */
#include "app/screens/menus/MatchControls.h"

#include <vector>

#include <QWidget>

#include "app/screens/panel/XYPlot.h"
#include "app/widgets/DataWidget.h"

namespace app {

namespace {

int depth_of(const QWidget* widget) {
  int depth = 0;
  // Counts up to the top of the parent chain, not to the panel, so depths from different panels
  // compare.
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) ++depth;
  return depth;
}

void collect(QWidget* node, std::vector<QWidget*>& out) {
  if (MatchControls::is_nudgeable(node)) out.push_back(node);
  for (QWidget* child : node->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) collect(child, out);
}

}  // namespace

double MatchControls::turn_time_seconds(double time, bool minutes) { return minutes ? time * 60.0 : time; }

bool MatchControls::is_nudgeable(const QWidget* widget) {
  if (qobject_cast<const XYPlot*>(widget)) return true;
  if (!qobject_cast<const DataWidget*>(widget)) return false;
  // Direct children only, so a slider nested further down does not make an outer data widget
  // nudgeable.
  return widget->findChild<QWidget*>("Direction", Qt::FindDirectChildrenOnly) ||
         widget->findChild<QWidget*>("HSlider", Qt::FindDirectChildrenOnly);
}

QWidget* MatchControls::find_nudgeable_at(std::initializer_list<QWidget*> panels, QPoint global_point) {
  std::vector<QWidget*> found;
  for (QWidget* panel : panels)
    if (panel) collect(panel, found);
  QWidget* best = nullptr;
  int best_depth = -1;
  for (QWidget* w : found) {
    if (!w->isVisible()) continue;
    const QRect screen_rect(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (!screen_rect.contains(global_point)) continue;
    const int depth = depth_of(w);
    // Strictly greater keeps the first found on a tie; starting at -1 lets even a parentless
    // widget win.
    if (depth > best_depth) {
      best = w;
      best_depth = depth;
    }
  }
  return best;
}

bool MatchControls::will_forfeit(const ForfeitFacts& f) {
  return !f.spectating && f.online && f.has_game && !f.game_finished && !f.game_forfeiting && !f.playback &&
         !f.forfeit_pressed;
}

}  // namespace app
