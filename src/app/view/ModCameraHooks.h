#pragma once
// The match camera's hook surface for mods: the extensions of "GoodCamera" hear of the camera's set-up
// and of every screenshake (direction, amount and time as reals: the camera is presentation only and
// nothing here reaches the match). The camera is no object of the match, so the hooks get no host.

#include "app/view/GoodCamera.h"
#include "mods/ScriptExtensions.h"

namespace app {

class ModCameraHooks : public CameraHooks {
 public:
  explicit ModCameraHooks(mods::ScriptExtensions& extensions) : extensions_(extensions) {}
  void ready() override;
  void screenshake(engine::Vector2 dir, double amount, double time) override;

 private:
  mods::ScriptExtensions& extensions_;
};

}  // namespace app
