#pragma once
// A click on a slider's track puts the handle where the click is (and a drag goes on from there),
// instead of moving it one page towards the click.

class QSlider;

namespace app {

// Puts the rule on one slider; it lives as long as the slider.
void jump_to_click(QSlider* slider);

}  // namespace app
