#pragma once
// A self-signed certificate and key (P-256), valid from an hour ago for a day, for the loopback
// stand-ins of outside services: the tests and tools trust it as they would a public one.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

namespace repository {

struct SelfSignedCertificate {
  QSslCertificate certificate;
  QSslKey key;
};

// `alt_names` in the certificate's own form ("IP:127.0.0.1", "DNS:*.example.test").
SelfSignedCertificate make_self_signed_certificate(const QString& common_name, const QStringList& alt_names);

}  // namespace repository
