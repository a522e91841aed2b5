/*
 * Tests an address first as raw text, then as parsed, then one against the other, so an address
 * that the parser would read differently from how it is written is refused.
 */
#include "repository/UrlCheck.h"

#include "repository/TextCharacters.h"

namespace repository {

std::optional<QUrl> checked_url(const QString& address) {
  if (address.isEmpty() || character_count(address) > MAX_URL_LENGTH) return std::nullopt;
  for (const QChar c : address) {
    if (c.unicode() < 32 || c.unicode() == 127) return std::nullopt;
  }
  if (!address.startsWith("https://", Qt::CaseInsensitive)) return std::nullopt;
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != "https") return std::nullopt;
  if (!url.userInfo().isEmpty() || url.port() != -1) return std::nullopt;
  const QString host = url.host(QUrl::FullyEncoded);
  if (host.isEmpty()) return std::nullopt;
  // The authority as written must be exactly the parsed host: no "@", ":", capitals or anything the
  // parser would normalise away.
  const QString rest = address.mid(8);
  qsizetype end = rest.size();
  for (const QChar stop : {QChar('/'), QChar('?'), QChar('#')}) {
    const qsizetype at = rest.indexOf(stop);
    if (at >= 0 && at < end) end = at;
  }
  if (rest.left(end) != host) return std::nullopt;
  // The decoded path is searched too, which catches dots written as "%2e%2e".
  if (rest.mid(end).contains("..") || url.path(QUrl::FullyDecoded).contains("..")) return std::nullopt;
  return url;
}

bool host_in_domain(const QString& host, const QString& domain) {
  if (domain.isEmpty()) return false;
  // The added dot keeps "badexample.test" out of "example.test".
  return host == domain || host.endsWith("." + domain);
}

}  // namespace repository
