#pragma once
// A started UI manager on a 640 x 360 screen whose character cache holds every registered name,
// each one the base fighter's scene (the only fighter this layer has), so screens list them all and
// a match can be built from any of them.

#include <cstddef>

#include "../UiFixture.h"
#include "app/ui/BaseFighterCache.h"

namespace app::test {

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
