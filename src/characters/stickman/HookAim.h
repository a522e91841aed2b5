#pragma once
// The hook's sprite turns toward its owner's centre (presentation only).

namespace characters::stickman {

class GrapplingHook;

void aim_at_owner(GrapplingHook& hook);

}  // namespace characters::stickman
