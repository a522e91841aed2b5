// The stand-in store service on a free loopback port, served on its own thread for one test.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "store/StoreService.h"

namespace store::testing {

class StandInStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Expected<int> bound = service_.listen(0);
    ASSERT_TRUE(bound) << bound.error();
    port_ = bound.value();
    thread_ = std::thread([this] { service_.run(); });
  }
  // A fixture that keeps clients drops them before calling this, so none outlives the service.
  void TearDown() override {
    service_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port_ = 0;

 private:
  StoreService service_;
  std::thread thread_;
};

}  // namespace store::testing
