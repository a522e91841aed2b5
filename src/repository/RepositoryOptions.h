#pragma once
// The command-line options every binary takes to use a local stand-in of the repository service:
// --repository https://127.0.0.1:P (every service host maps to it at the transport, certificates still
// checked against the service's names) and --repository-ca FILE (the stand-in's root). Without them
// nothing but the configured service domains is contacted.

#include <optional>
#include <string>

#include "engine/Expected.h"
#include "repository/RepositorySettings.h"

namespace repository {

// Applies the given options to `settings`; anything but a loopback https address with a port, or a file
// without a certificate, is refused and leaves `settings` as it was.
engine::Expected<void> apply_repository_options(RepositorySettings& settings,
                                                const std::optional<std::string>& address,
                                                const std::optional<std::string>& ca_file);

}  // namespace repository
