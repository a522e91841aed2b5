#pragma once
// A started UI manager on a 640 x 360 screen whose character cache holds every registered name,
// each one the base fighter's scene (the only fighter this layer has), so screens list them all and
// a match can be built from any of them.

#include <cstddef>

#include <QApplication>
#include <QWidget>

#include "app/BaseFighterCache.h"
#include "app/UiFixture.h"

namespace app::test {

// Every live widget of type T, wherever it is: a hidden screen waits off its window on a shelf.
template <typename T>
std::size_t live_widgets() {
  std::size_t n = 0;
  for (QWidget* w : QApplication::allWidgets()) n += qobject_cast<T*>(w) != nullptr ? 1 : 0;
  return n;
}

class MenuFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    const std::size_t names = global_->characters().registry().name_paths().size();
    ASSERT_TRUE(cache_base_fighter(*global_));
    ASSERT_EQ(global_->characters().characters_cache().size(), names);
  }
};

}  // namespace app::test
