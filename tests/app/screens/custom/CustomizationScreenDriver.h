#pragma once
// The customization screen of a window fixture's main window: its parts by name, and the style's name
// typed as a player types it.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include "app/screens/custom/CustomizationScreen.h"
#include "app/shell/MainWindow.h"

namespace app::test {

template <class Fixture>
class CustomizationScreenDriver : public Fixture {
 protected:
  CustomizationScreen* screen() const { return this->main_->customization_screen(); }
  template <class T = QWidget>
  T* find(const char* name) const {
    T* w = screen()->template findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Replaces the name field's text, key by key.
  void type_name(const QString& text) {
    auto* edit = find<QLineEdit>("StyleName");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
};

}  // namespace app::test
