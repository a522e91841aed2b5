/*
 * Builds the navigation and filter bars of the lobby screens and reads the custom/vanilla pair of
 * filter buttons. The makers only create, place and preset widgets: they connect no signals, so
 * the caller wires up what the returned struct holds. Both bars have fixed places in the parent
 * and end 20 pixels from the right of the resolution width.
 */
#include "app/screens/lobby/LobbyFilterBar.h"

#include <initializer_list>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/Global.h"

namespace app {

QPushButton* make_lobby_button(QWidget* parent, const char* name, const QString& text, bool checkable) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setCheckable(checkable);
  button->setMinimumHeight(22);
  return button;
}

// At least one result is true on return. With both buttons off, vanilla is switched on, giving
// custom false and vanilla true. That setChecked emits toggled but not clicked, so a slot on
// toggled that calls this runs again inside the call, and then finds vanilla already on.
void read_custom_filter(QPushButton* custom_on, QPushButton* custom_off, bool& show_custom,
                        bool& show_vanilla) {
  show_custom = custom_on->isChecked();
  show_vanilla = custom_off->isChecked();
  if (!show_custom && !show_vanilla) {
    custom_on->setChecked(false);
    custom_off->setChecked(true);
    show_vanilla = true;
  }
}

LobbyNavBar make_lobby_nav_bar(QWidget* parent, const Global& global) {
  LobbyNavBar n;
  n.bar = new QWidget(parent);
  n.bar->setObjectName("NavBar");
  n.bar->setGeometry(Global::RESOLUTION_WIDTH - 300, 10, 280, 26);
  auto* tabs = new QHBoxLayout(n.bar);
  tabs->setContentsMargins(0, 0, 0, 0);
  n.store = make_lobby_button(n.bar, "SteamButton", "store");
  n.relay = make_lobby_button(n.bar, "CrossplayButton", "relay");
  n.direct = make_lobby_button(n.bar, "DirectButton", "LAN / direct");
  // A hidden button takes no room in the layout, so the others close up, yet its pointer stays
  // valid for the caller.
  n.store->setVisible(!global.is_mobile_device && !global.winws_detected);
  tabs->addWidget(n.store);
  tabs->addWidget(n.relay);
  tabs->addWidget(n.direct);
  return n;
}

LobbyFilterBar make_lobby_filter_bar(QWidget* parent, const QString& full_text,
                                     const QString& search_placeholder, int max_code_length) {
  LobbyFilterBar f;
  f.bar = new QWidget(parent);
  f.bar->setObjectName("FilterBar");
  // The bar spans y 44 to 96, leaving 8 pixels below the navigation bar, which ends at 36.
  f.bar->setGeometry(236, 44, Global::RESOLUTION_WIDTH - 256, 52);
  auto* rows = new QVBoxLayout(f.bar);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* first = new QHBoxLayout();
  auto* second = new QHBoxLayout();
  rows->addLayout(first);
  rows->addLayout(second);
  f.refresh = make_lobby_button(f.bar, "RefreshButton", "refresh");
  f.filter_incompatible = make_lobby_button(f.bar, "FilterIncompatibleButton", "same version", true);
  f.filter_full = make_lobby_button(f.bar, "FilterFullButton", full_text, true);
  f.sort = new QComboBox(f.bar);
  f.sort->setObjectName("SortButton");
  // The first item becomes the current one, so sorting starts by players (index 0).
  f.sort->addItems({"by players", "by name"});
  f.custom_on = make_lobby_button(f.bar, "CustomCharOn", "custom", true);
  f.custom_off = make_lobby_button(f.bar, "CustomCharOff", "vanilla", true);
  // Both start on, so the first read lets custom and vanilla lobbies through.
  f.custom_on->setChecked(true);
  f.custom_off->setChecked(true);
  f.code_search = new QLineEdit(f.bar);
  f.code_search->setObjectName("CodeSearch");
  f.code_search->setPlaceholderText(search_placeholder);
  f.code_search->setMaxLength(max_code_length);
  f.search = make_lobby_button(f.bar, "SearchButton", "search");
  // The element type is spelled out because the widgets differ in class and no common type could
  // be deduced. The order is the order on screen.
  for (QWidget* w : std::initializer_list<QWidget*>{f.refresh, f.filter_incompatible, f.filter_full, f.sort})
    first->addWidget(w);
  for (QWidget* w : std::initializer_list<QWidget*>{f.custom_on, f.custom_off, f.code_search, f.search})
    second->addWidget(w);
  return f;
}

}  // namespace app
