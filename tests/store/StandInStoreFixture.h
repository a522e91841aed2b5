// The stand-in store service on a free loopback port, served on its own thread for one test.
#pragma once

#include <gtest/gtest.h>

#include "store/ServedStoreService.h"

namespace store::testing {

class StandInStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Expected<int> bound = service_.start();
    ASSERT_TRUE(bound) << bound.error();
    port_ = bound.value();
  }
  // A fixture that keeps clients drops them before calling this, so none outlives the service.
  void TearDown() override {
    service_.stop();
  }

  int port_ = 0;

 private:
  ServedStoreService service_;
};

}  // namespace store::testing
