#pragma once
// The common options window of every mod: one tab per page of the mod options library, each page a
// scrolling list of its options. Leaving a page (another tab, the same tab again, "Close") saves it
// when the player changed something on it.
//
// The mod list and the main menu open it with open_mod_options(parent): one window per parent, made
// on first use under the name "ModOptionsWindow" and shown over the current library's pages.

#include <map>
#include <memory>
#include <string>

#include <QIcon>
#include <QPushButton>

#include "app/core/Window.h"
#include "mods/options/ModOptions.h"

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

class QLabel;

namespace app {

// A tab button; `menu_node` is its page.
class MOTabBtn : public QPushButton {
  Q_OBJECT

 public:
  MOTabBtn(const QString& text, QWidget* parent) : QPushButton(text, parent) {}
  mods::options::Page* menu_node = nullptr;
};

class ModOptionsWindow : public Window {
  Q_OBJECT

 public:
  ModOptionsWindow(mods::options::ModOptions& library, QWidget* parent = nullptr);
  ~ModOptionsWindow() override;

  void add_menu_from_node(mods::options::Page& page);
  void show_menu(mods::options::Page& page);
  void _close_clicked();
  void _mainmenu_button_pressed();

  static constexpr const char* NO_OPTIONS_TEXT = "No mod running now has options to set.";
  mods::options::Page* cur_menu() const { return cur_menu_; }
  // Says that no page exists, while none does.
  QLabel* empty_note() const { return empty_note_; }
  // A page's scrolling list, by the page's internal name.
  QScrollArea* page_view(const std::string& name) const;

 private:
  void build_option(mods::options::Option& option);
  void show_value(mods::options::Option& option);
  QWidget* list_for(mods::options::Option& option);
  void hide_page(mods::options::Page& page);
  // The page in view, or null.
  mods::options::Page* shown_page() const;
  // clear_menu: every tab and page view goes.
  void drop_pages();
  void show_empty_note();
  QIcon icon_of(const mods::options::DropItem& item);

  mods::options::ModOptions& library_;
  mods::options::Page* cur_menu_ = nullptr;
  QHBoxLayout* tabs_ = nullptr;
  QVBoxLayout* container_ = nullptr;
  std::map<mods::options::Page*, QScrollArea*> views_;
  std::map<mods::options::Option*, QWidget*> widgets_;
  std::map<mods::options::Page*, MOTabBtn*> tab_buttons_;
  // By image bytes, which the entry keeps alive.
  std::map<const std::string*, std::pair<std::shared_ptr<const std::string>, QIcon>> icons_;
  QLabel* empty_note_ = nullptr;
};

// Shows the options window of the running game's library under `parent`, making it on first use.
// Null while mods are not loaded (no library).
ModOptionsWindow* open_mod_options(QWidget* parent);

}  // namespace app
