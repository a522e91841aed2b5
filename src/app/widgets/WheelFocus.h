#pragma once
// The wheel of the style editors' controls. A slider, drop-down, number box or tab bar inside a long
// scrolled list takes the wheel only while it has focus, from a click or the keyboard; otherwise the
// wheel goes on to what holds it (the list's scroll area), so scrolling past a control never changes
// its value. The wheel alone never gives focus.

class QWidget;

namespace app {

// Puts the rule on one control (idempotent); the watch lives as long as the control.
void take_wheel_only_with_focus(QWidget* control);

}  // namespace app
