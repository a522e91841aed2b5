/*
 * Checks both options against a copy of the settings and stores the copy once both have passed, so
 * an early failure return cannot leave half of a change behind.
 */
#include "repository/RepositoryOptions.h"

#include <QSslCertificate>
#include <QUrl>

namespace repository {

engine::Expected<void> apply_repository_options(RepositorySettings& settings,
                                                const std::optional<std::string>& address,
                                                const std::optional<std::string>& ca_file) {
  RepositorySettings changed = settings;
  if (address) {
    const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    // port() is -1 when the address names none, so that is refused along with 0. The host is
    // compared as text: "localhost" does not pass. A lone slash counts as no path.
    if (!url.isValid() || url.scheme() != "https" || url.host() != "127.0.0.1" || url.port() <= 0 ||
        !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != "/")) {
      return engine::fail("--repository needs https://127.0.0.1:PORT (a local stand-in), not \"" + *address +
                          "\"");
    }
    changed.transport_host = url.host();
    changed.transport_port = url.port();
  }
  if (ca_file) {
    const QList<QSslCertificate> roots = QSslCertificate::fromPath(QString::fromStdString(*ca_file));
    if (roots.isEmpty()) return engine::fail("--repository-ca: no certificate in \"" + *ca_file + "\"");
    changed.extra_ca = roots;
  }
  settings = std::move(changed);
  return {};
}

}  // namespace repository
