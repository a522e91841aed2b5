/*
 * Builds the small parts lobby screens share: a plain-text label, a dimming cover around a centred
 * panel, and the shown name of a match side. Nothing here keeps state, and every widget made hangs
 * on the parent passed in, which frees it.
 */
#include "app/screens/lobby/LobbyScreenParts.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/core/Global.h"

namespace app {

QLabel* make_lobby_label(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

LobbyCover make_lobby_cover(QWidget* parent, const char* name, int shade_alpha, int max_panel_width) {
  auto* cover = new QWidget(parent);
  cover->setObjectName(name);
  cover->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the shade on the cover alone; a bare rule would cascade into the panel
  // and all its children.
  cover->setStyleSheet(QString("#%1 { background-color: rgba(0, 0, 0, %2); }").arg(name).arg(shade_alpha));
  cover->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  auto* outer = new QVBoxLayout(cover);
  auto* panel = new QWidget(cover);
  panel->setObjectName("Panel");
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet("#Panel { background-color: #262b38; border: 1px solid #f2a541; }");
  if (max_panel_width > 0) panel->setMaximumWidth(max_panel_width);
  outer->addWidget(panel, 0, Qt::AlignCenter);
  cover->hide();
  return {cover, panel};
}

// Each step of the lookup is type-checked, so incomplete match data falls through to the plain
// name. There, side 1 gives "P1" and any other number gives "P2".
std::string lobby_side_name(const engine::Dictionary& data, std::int64_t side) {
  const engine::Variant chars = data.get("selected_characters", {});
  if (chars.is_dictionary()) {
    const engine::Variant entry = chars.as_dictionary().get(engine::Variant(side), {});
    if (entry.is_dictionary() && entry.as_dictionary().get("name", {}).is_string())
      return Global::character_display_name(entry.as_dictionary().get("name").as_string());
  }
  return side == 1 ? "P1" : "P2";
}

}  // namespace app
