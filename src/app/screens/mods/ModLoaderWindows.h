#pragma once
// The loader's two small windows: a titled window holding one scrolling list (the hook fills it with
// the mods whose dependencies are missing) and the loader's credits; and the mod list's message box.

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/Window.h"

namespace app {

class ModLoaderWindow : public Window {
  Q_OBJECT

 public:
  explicit ModLoaderWindow(QWidget* parent = nullptr);

  QLabel* title_label() const { return title_; }
  // Where the maker adds its close button.
  QHBoxLayout* title_bar() const { return title_bar_; }

  QScrollArea* scroll_container = nullptr;
  QVBoxLayout* list_container = nullptr;

 private:
  QLabel* title_ = nullptr;
  QHBoxLayout* title_bar_ = nullptr;
};

class ModLoaderCredits : public Window {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "ModLoaderCredits";
  explicit ModLoaderCredits(QWidget* parent = nullptr);

  Q_INVOKABLE void _close_clicked();
  QPushButton* close_button() const { return close_; }

 private:
  QPushButton* close_ = nullptr;
};

// A themed message with an OK button, centred over its parent when shown; it frees itself once hidden.
class ModMessageDialog : public Window {
  Q_OBJECT

 public:
  ModMessageDialog(const QString& title, const QString& text, QWidget* parent);

  QLabel* text_label() const { return text_; }
  QPushButton* ok_button() const { return ok_; }
  void popup_centered();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* text_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace app
