#pragma once
// The mod loader's reports to the start-up screen, for as long as the screen is there.

#include <string>

#include <QPointer>
#include <QString>

#include "app/shell/Boot.h"
#include "mods/ModLoader.h"

namespace app {

class BootReceiver : public mods::BootProgress {
 public:
  explicit BootReceiver(Boot& boot) : boot_(&boot) {}
  void set_status(const std::string& text) override {
    if (boot_) boot_->set_status(QString::fromStdString(text));
  }
  void set_progress(double percent) override {
    if (boot_) boot_->set_progress(percent);
  }
  void add_log(const std::string& text) override {
    if (boot_) boot_->add_log(QString::fromStdString(text));
  }
  void set_detail(const std::string& text) override {
    if (boot_) boot_->set_detail(QString::fromStdString(text));
  }

 private:
  QPointer<Boot> boot_;
};

}  // namespace app
