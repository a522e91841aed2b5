#pragma once
// Parts every lobby screen builds the same way: labels, the dimming cover with its centred panel, the
// rows of a lobby list, and the sides' names of a match.

#include <cstdint>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QWidget>

#include "engine/Variant.h"

class QLabel;

namespace app {

// A lobby screen's label: named, and plain text, since what it shows may come from other players.
QLabel* make_lobby_label(QWidget* parent, const char* name, const QString& text = QString());

// A cover over the whole screen that dims it (`shade_alpha` 0 to 255) and takes every pointer press,
// with a centred panel at most `max_panel_width` wide (0: as wide as its content); hidden until shown.
struct LobbyCover {
  QWidget* cover = nullptr;
  QWidget* panel = nullptr;
};
LobbyCover make_lobby_cover(QWidget* parent, const char* name, int shade_alpha, int max_panel_width = 0);

// "P1"/"P2", or the display name of the side's character in the match data.
std::string lobby_side_name(const engine::Dictionary& data, std::int64_t side);

// The rows of a lobby list: the container's own children of that kind, in order.
template <class Row>
std::vector<Row*> lobby_list_rows(const QWidget* container) {
  const QList<Row*> found = container->findChildren<Row*>(QString(), Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

// Every row out of the list at once, freed later: a row may be removed from inside its own click.
template <class Row>
void remove_lobby_list_rows(const QWidget* container) {
  for (Row* row : lobby_list_rows<Row>(container)) {
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
  }
}

}  // namespace app
