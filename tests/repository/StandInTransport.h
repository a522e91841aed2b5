#pragma once
// The in-process stand-in on a free loopback port, and the client's settings pointed at it: every
// service host maps to that port while certificates are still checked against the service's names.
#include <gtest/gtest.h>

#include "engine/Expected.h"
#include "repository/RepositorySettings.h"
#include "repository/RepositoryStandIn.h"

namespace repository {

// Fatal on failure: call it under ASSERT_NO_FATAL_FAILURE.
inline void serve_standin(RepositoryStandIn& standin, RepositorySettings& settings) {
  const engine::Expected<int> port = standin.listen(0);
  ASSERT_TRUE(port) << port.error();
  settings.transport_host = "127.0.0.1";
  settings.transport_port = *port;
  settings.extra_ca = {standin.certificate().certificate};
}

}  // namespace repository
