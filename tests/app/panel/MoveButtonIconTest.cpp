// A move's icon is drawn once per library, pose and mirroring, and kept: a later library, even one at
// a freed library's very address, or a library loaded again, draws its own poses.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <optional>
#include <string>

#include "app/panel/MoveButton.h"
#include "app/view/PoseLibrary.h"

namespace app {
namespace {

constexpr const char* UPRIGHT = R"({"states": {"Wait": {"keys": [{"t": 0, "torso": 0}]}}, "fallback": "Wait"})";
constexpr const char* BENT =
    R"({"states": {"Wait": {"keys": [{"t": 0, "torso": 70, "l_leg": [80, -90]}]}}, "fallback": "Wait"})";

QImage icon(const PoseLibrary& poses) { return MoveButton::make_icon(poses, "Wait", 0, false).toImage(); }

TEST(MoveButtonIconTest, AnIconIsKeptForItsLibraryAndRedrawnForAnother) {
  // The second library is made where the first one lay: it is another fighter's all the same.
  std::optional<PoseLibrary> slot;
  ASSERT_EQ(slot.emplace().load_text(UPRIGHT), "");
  const PoseLibrary* first = &*slot;
  const QImage upright = icon(*slot);
  EXPECT_EQ(MoveButton::make_icon(*slot, "Wait", 0, false).cacheKey(),
            MoveButton::make_icon(*slot, "Wait", 0, false).cacheKey())
      << "the same library's icon is drawn once";
  slot.reset();
  ASSERT_EQ(slot.emplace().load_text(BENT), "");
  ASSERT_EQ(&*slot, first);
  const QImage bent = icon(*slot);
  EXPECT_NE(bent, upright) << "the later library shows the earlier one's pose";

  // Loaded again, a library draws its new poses.
  ASSERT_EQ(slot->load_text(UPRIGHT), "");
  EXPECT_EQ(icon(*slot), upright);
  EXPECT_NE(icon(*slot), bent);
}

}  // namespace
}  // namespace app
