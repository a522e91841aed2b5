#pragma once
// A character select on the menu fixture's screen, not yet opened, every match it readies kept.

#include <vector>

#include <QObject>

#include "MenuFixture.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "engine/Variant.h"

namespace app::test {

class CharacterSelectFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    select_ = new CharacterSelect(*global_, ui_.get(), &screen_);
    QObject::connect(select_, &CharacterSelect::match_ready,
                     [this](const engine::Dictionary& data) { ready_.push_back(data); });
  }

  // The character's button by its shown name; null when there is none.
  CharacterButton* button(const char* name) const {
    for (CharacterButton* b : select_->buttons())
      if (b->text() == name) return b;
    return nullptr;
  }

  CharacterSelect* select_ = nullptr;
  std::vector<engine::Dictionary> ready_;
};

}  // namespace app::test
