#pragma once
// The game's scaled main window with the repository services of a run against an in-process stand-in
// of the service: every service host maps to its loopback port at the transport while certificates
// are still checked against the service's names. The services are installed (RepositoryServices)
// before the main window is made, as Application does before the first scene; the sign-in keeps its
// token file in the test's own folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/ScaledWindowFixture.h"
#include "app/shell/RepositoryServices.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/RepositoryStandIn.h"

namespace app::test {

class RepositoryWindowFixture : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    const engine::Expected<int> port = standin_.listen(0);
    ASSERT_TRUE(port) << port.error();
    settings_.transport_host = "127.0.0.1";
    settings_.transport_port = *port;
    settings_.extra_ca = {standin_.certificate().certificate};
    ScaledWindowFixture::SetUp();
  }

  void TearDown() override {
    ScaledWindowFixture::TearDown();
    use_.reset();
    auth_.reset();
    modio_.reset();
  }

  void before_main_window() override {
    use_.reset();
    auth_.reset();
    modio_ = std::make_unique<repository::ModIO>(repository::ModIOConfig{7, "test-key", "", "steam", false},
                                                 settings_);
    auth_ = std::make_unique<repository::ModIOAuth>(*modio_, user_dir());
    use_ = std::make_unique<RepositoryServices::Use>(RepositoryServices{modio_.get(), auth_.get()});
  }

  // The last security code the stand-in mailed to the address (empty: none).
  QString code_for(const QString& email) const {
    QString code;
    for (const auto& mailed : standin_.mailed_codes())
      if (mailed.email == email) code = mailed.code;
    return code;
  }

  std::filesystem::path user_dir() const { return std::filesystem::path(dir_.path().toStdString()) / "user"; }

  // Real time with frames going on, until done (the transfers complete in the event loop).
  bool wait_for(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
      QTest::qWait(10);
      frames(1);
    }
    return done();
  }

  repository::RepositorySettings settings_;
  repository::RepositoryStandIn standin_;
  std::unique_ptr<repository::ModIO> modio_;
  std::unique_ptr<repository::ModIOAuth> auth_;
  std::unique_ptr<RepositoryServices::Use> use_;
};

}  // namespace app::test
