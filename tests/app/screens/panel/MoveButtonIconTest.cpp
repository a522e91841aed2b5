// A move's icon is drawn once per library, pose and mirroring, and kept: a later library, even one at
// a freed library's very address, or a library loaded again, draws its own poses.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <new>
#include <string>

#include "app/screens/panel/MoveButton.h"
#include "app/view/PoseLibrary.h"

namespace app {
namespace {

constexpr const char* UPRIGHT = R"({"states": {"Wait": {"keys": [{"t": 0, "torso": 0}]}}, "fallback": "Wait"})";
constexpr const char* BENT =
    R"({"states": {"Wait": {"keys": [{"t": 0, "torso": 70, "l_leg": [80, -90]}]}}, "fallback": "Wait"})";

QImage icon(const PoseLibrary& poses) { return MoveButton::make_icon(poses, "Wait", 0, false).toImage(); }

TEST(MoveButtonIconTest, AnIconIsKeptForItsLibraryAndRedrawnForAnother) {
  // The second library is made where the first one lay: it is another fighter's all the same.
  alignas(PoseLibrary) unsigned char slot[sizeof(PoseLibrary)];
  PoseLibrary* library = new (slot) PoseLibrary();
  ASSERT_EQ(library->load_text(UPRIGHT), "");
  const PoseLibrary* first = library;
  const QImage upright = icon(*library);
  EXPECT_EQ(MoveButton::make_icon(*library, "Wait", 0, false).cacheKey(),
            MoveButton::make_icon(*library, "Wait", 0, false).cacheKey())
      << "the same library's icon is drawn once";
  library->~PoseLibrary();
  library = new (slot) PoseLibrary();
  struct Destroy {
    PoseLibrary*& library;
    ~Destroy() { library->~PoseLibrary(); }
  } destroy{library};
  ASSERT_EQ(library->load_text(BENT), "");
  ASSERT_EQ(library, first);
  const QImage bent = icon(*library);
  EXPECT_NE(bent, upright) << "the later library shows the earlier one's pose";

  // Loaded again, a library draws its new poses.
  ASSERT_EQ(library->load_text(UPRIGHT), "");
  EXPECT_EQ(icon(*library), upright);
  EXPECT_NE(icon(*library), bent);
}

}  // namespace
}  // namespace app
