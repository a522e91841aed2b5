#pragma once
// The filter bar over a lobby list, the same on the store browser and the relay/LAN screens: refresh,
// same version, full ones, the sort, custom and vanilla, and the code search; and the tabs between
// those screens. Each screen keeps the controls it is given and connects them itself.

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

class Global;

struct LobbyFilterBar {
  QWidget* bar = nullptr;
  QPushButton* refresh = nullptr;
  QPushButton* filter_incompatible = nullptr;
  QPushButton* filter_full = nullptr;
  QComboBox* sort = nullptr;
  QPushButton* custom_on = nullptr;
  QPushButton* custom_off = nullptr;
  QLineEdit* code_search = nullptr;
  QPushButton* search = nullptr;
};

// The tabs at the top right: the store's lobbies, the relay's rooms, LAN and direct play.
struct LobbyNavBar {
  QWidget* bar = nullptr;
  QPushButton* store = nullptr;
  QPushButton* relay = nullptr;
  QPushButton* direct = nullptr;
};

// A lobby screen's button: named, never a default button, at least one line tall.
QPushButton* make_lobby_button(QWidget* parent, const char* name, const QString& text,
                               bool checkable = false);

// The bar under `parent` at its place over the list. `full_text` names the full ones ("full lobbies",
// "full rooms"); the search field takes at most `max_code_length` characters.
LobbyFilterBar make_lobby_filter_bar(QWidget* parent, const QString& full_text,
                                     const QString& search_placeholder, int max_code_length);

// The bar's custom and vanilla buttons read into the two flags. At least one kind is always listed:
// with both off, vanilla comes back on.
void read_custom_filter(QPushButton* custom_on, QPushButton* custom_off, bool& show_custom,
                        bool& show_vanilla);

// The tabs under `parent`; the store's is hidden on phones and where a tool that breaks the store's
// lobbies runs.
LobbyNavBar make_lobby_nav_bar(QWidget* parent, const Global& global);

}  // namespace app
