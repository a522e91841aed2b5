#pragma once
// The main menu's two notices of the mod loader: the window of mods that did not start (a missing
// dependency, a script that failed, a package refused) and, once per run, the alert naming installed
// mods whose work is now part of the game.

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/Window.h"

namespace mods {
class ModLoader;
}

namespace app {

class ModLoaderWindow;

class MergedModAlert : public Window {
  Q_OBJECT

 public:
  explicit MergedModAlert(QWidget* parent = nullptr);
  // One mod's friendly name as a line of the list; with two or more the texts speak of several.
  void add_mod_name(const QString& text);

  QLabel* label_top() const { return top_; }
  QLabel* label_bottom() const { return bottom_; }
  QPushButton* okay_button() const { return okay_; }
  int mod_count() const { return list_->count(); }

 private:
  QLabel* top_ = nullptr;
  QLabel* bottom_ = nullptr;
  QPushButton* okay_ = nullptr;
  QVBoxLayout* list_ = nullptr;
};

// "ModMissingContainer" on the main menu, shown when a mod did not start, one line for each; hidden
// (and left so) otherwise.
ModLoaderWindow* add_missing_mods_window(QWidget* main_menu, const mods::ModLoader& loader);
// The merged-mod alert, when such mods are installed and the alert has not shown this run; or null.
MergedModAlert* add_merged_mod_alert(QWidget* main_menu, mods::ModLoader& loader);

}  // namespace app
