#pragma once
// The game's scaled main window beside an in-process stand-in of the repository service: every
// service host maps to its loopback port at the transport while certificates are still checked
// against the service's names. RepositoryWindowFixture installs the services (RepositoryServices)
// before the main window is made, as Application does before the first scene; the sign-in keeps its
// token file in the test's own folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/ScaledWindowFixture.h"
#include "app/core/RepositoryServices.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/RepositoryStandIn.h"
#include "repository/StandInTransport.h"

namespace app::test {

class RepositoryStandInFixture : public ScaledWindowFixture {
 protected:
  std::filesystem::path root() const { return std::filesystem::path(dir_.path().toStdString()); }

  // Listening, with settings_ to reach it; serving `fixtures` from the test's folder when given,
  // else the stand-in's own records.
  void start_standin(const QJsonObject& fixtures = {}) {
    if (!fixtures.isEmpty()) {
      const std::filesystem::path data = root() / "standin";
      std::filesystem::create_directories(data);
      std::ofstream(data / "fixtures.json") << QJsonDocument(fixtures).toJson().toStdString();
      ASSERT_TRUE(standin_.use_data_dir(data));
    }
    ASSERT_NO_FATAL_FAILURE(repository::serve_standin(standin_, settings_));
  }

  // The last security code the stand-in mailed to the address (empty: none).
  QString code_for(const QString& email) const {
    QString code;
    for (const auto& mailed : standin_.mailed_codes())
      if (mailed.email == email) code = mailed.code;
    return code;
  }

  // The e-mail code sign-in through the stand-in's mail, up to the account's id.
  void sign_in_by_code(repository::ModIOAuth& auth, const QString& email) {
    auth.request_email_code(email);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !standin_.mailed_codes().isEmpty() && !auth.is_busy(); }, 10000));
    auth.submit_email_code(standin_.mailed_codes().back().code);
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth.is_logged_in() && auth.user_id() > 0; }, 10000));
  }

  repository::RepositorySettings settings_;
  repository::RepositoryStandIn standin_;
  std::unique_ptr<repository::ModIO> modio_;
};

class RepositoryWindowFixture : public RepositoryStandInFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start_standin());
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

  std::filesystem::path user_dir() const { return root() / "user"; }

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

  std::unique_ptr<repository::ModIOAuth> auth_;
  std::unique_ptr<RepositoryServices::Use> use_;
};

}  // namespace app::test
