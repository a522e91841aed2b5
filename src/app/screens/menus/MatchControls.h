#pragma once
// The small operations the match interface asks of the menu shell: the turn clock's length, the nudge
// target under a point, whether quitting forfeits first, and whether quitting is allowed. They hold
// no state; the match interface (the UI layer) keeps its clocks and panels and calls these.

#include <initializer_list>

#include <QPoint>

class QWidget;

namespace app {

class MatchControls {
 public:
  // Seconds on each clock for a turn time given in seconds, or in minutes.
  static double turn_time_seconds(double time, bool minutes = false);

  // The nudgeable control under a global screen point: XY plots and horizontal sliders (a data widget
  // with a child named "Direction" or "HSlider") inside the given panels, searched in order, each
  // depth-first with a node before its children. Of those shown and containing the point, the deepest
  // in the tree wins; on equal depth the first found. Null panels are skipped; none found gives null.
  static QWidget* find_nudgeable_at(std::initializer_list<QWidget*> panels, QPoint global_point);
  static bool is_nudgeable(const QWidget* widget);

  struct ForfeitFacts {
    bool spectating = false;
    bool online = false;
    bool has_game = false;
    bool game_finished = false;
    bool game_forfeiting = false;
    bool playback = false;
    bool forfeit_pressed = false;
  };
  // Quitting a live online match forfeits it first.
  static bool will_forfeit(const ForfeitFacts& facts);
  static bool can_quit() { return true; }
};

}  // namespace app
