#pragma once
// The address check every repository request, redirect and image goes through. The address is parsed
// once; the caller sends the very QUrl that was checked, so the host checked is the host contacted.

#include <QString>
#include <QUrl>
#include <optional>

namespace repository {

inline constexpr int MAX_URL_LENGTH = 2048;

// The parsed address when it passes: https only, at most MAX_URL_LENGTH characters, no control
// characters, no user name, password or port, a host written in its canonical form, no ".." after it.
std::optional<QUrl> checked_url(const QString& address);

// True when host equals domain or ends with "." followed by domain (exact comparisons).
bool host_in_domain(const QString& host, const QString& domain);

}  // namespace repository
