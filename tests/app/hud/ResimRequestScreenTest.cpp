// The resync prompt: hidden until a request comes, each answer passed on once and the prompt hidden,
// a second request while it is up keeps it up, and without online play an answer only closes it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <vector>

#include "app/hud/ResimRequestScreen.h"

namespace app {
namespace {

TEST(ResimRequestScreenTest, EachAnswerIsPassedOnOnceAndHidesThePrompt) {
  struct Case {
    const char* name;
    bool yes;
  };
  for (const Case& c : {Case{"yes", true}, Case{"no", false}}) {
    SCOPED_TRACE(c.name);
    QWidget screen;
    auto* prompt = new ResimRequestScreen(&screen);
    std::vector<bool> answers;
    prompt->answer_resim_request = [&](bool accept) { answers.push_back(accept); };
    EXPECT_TRUE(prompt->isHidden());
    EXPECT_EQ(prompt->yes_button()->objectName(), "ResimYes");
    EXPECT_EQ(prompt->no_button()->objectName(), "ResimNo");
    prompt->_on_resim_requested();
    // A further request while it is up leaves it up.
    prompt->_on_resim_requested();
    EXPECT_FALSE(prompt->isHidden());
    EXPECT_TRUE(answers.empty());
    QPushButton* button = c.yes ? prompt->yes_button() : prompt->no_button();
    button->click();
    EXPECT_TRUE(prompt->isHidden());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], c.yes);
    // A stray second press of a closed prompt answers nothing more.
    c.yes ? prompt->_on_ResimYes_pressed() : prompt->_on_ResimNo_pressed();
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST(ResimRequestScreenTest, WithoutOnlinePlayAnAnswerOnlyClosesThePrompt) {
  QWidget screen;
  auto* prompt = new ResimRequestScreen(&screen);
  prompt->_on_resim_requested();
  prompt->no_button()->click();
  EXPECT_TRUE(prompt->isHidden());
}

}  // namespace
}  // namespace app
