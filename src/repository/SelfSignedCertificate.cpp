/*
 * Makes a fresh P-256 key and an X.509 certificate signed with that same key through OpenSSL's C
 * API, then passes both to Qt as PEM text. Names, dates and extensions all go in before the
 * signing step, because the signature covers them. The OpenSSL objects made here belong to the
 * function and are freed at its end; the Qt objects it returns hold data of their own.
 */
#include "repository/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <utility>
#include <vector>

namespace repository {

namespace {

// Copies the bytes out, so the result outlives the BIO that owns them.
QByteArray bio_text(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return QByteArray(data, static_cast<int>(size));
}

}  // namespace

SelfSignedCertificate make_self_signed_certificate(const QString& common_name, const QStringList& alt_names) {
  SelfSignedCertificate made;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The field counts from zero: 2 means X.509 v3, the version that carries extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  const QByteArray cn = common_name.toUtf8();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()),
                             -1, -1, 0);
  // The issuer equals the subject because the key signs its own certificate. name belongs to cert
  // and is not freed here.
  X509_set_issuer_name(cert, name);
  const QByteArray alt = alt_names.join(',').toLatin1();
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (const auto& [nid, value] :
       std::vector<std::pair<int, const char*>>{{NID_subject_alt_name, alt.constData()},
                                                {NID_basic_constraints, "critical,CA:TRUE"},
                                                {NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores a duplicate, so ext must still be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert, key, EVP_sha256());
  BIO* cert_bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(cert_bio, cert);
  made.certificate = QSslCertificate(bio_text(cert_bio), QSsl::Pem);
  BIO* key_bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(key_bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  made.key = QSslKey(bio_text(key_bio), QSsl::Ec, QSsl::Pem);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  X509_free(cert);
  EVP_PKEY_free(key);
  return made;
}

}  // namespace repository
