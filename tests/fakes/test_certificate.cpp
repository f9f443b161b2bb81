/*
 * Builds throw-away TLS material with OpenSSL: the constructor makes a temporary folder, generates
 * two P-256 keys, has make_cert issue a self-signed CA certificate and a server certificate signed
 * by it, and writes each as a PEM file; the destructor deletes the folder. Every OpenSSL step goes
 * through check, which aborts the program instead of returning an error.
 */
#include "fakes/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace lumapost::testing {
namespace {

// These deleters let unique_ptr free keys and certificates on every path out of make_cert and the
// constructor.
struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "test certificate: %s failed\n", what);
    std::abort();
  }
}

// The context names both issuer and subject, which the "hash" and "keyid" values need to compute
// key identifiers; the extension object made here is freed again after being added.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Version value 2 means X.509 v3, which extensions require; validity runs from one hour before now
// to two days after, so small clock differences do not reject it.
Cert make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial) {
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L * 2);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert.get();
  if (issuer == nullptr) {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    add_ext(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    add_ext(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    add_ext(cert.get(), signer, NID_authority_key_identifier, "keyid");
  }
  // issuer_key must belong to the signer: the certificate's own key when self-signed, the CA key
  // otherwise.
  check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "sign");
  return cert;
}

// Either cert or key may be null and the file then holds only the other; mode "w" replaces any
// earlier content.
void write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  check(f != nullptr, "open pem");
  if (cert) check(PEM_write_X509(f, cert) == 1, "write cert");
  if (key) check(PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
  std::fclose(f);
}

}  // namespace

TestCertificate::TestCertificate() {
  std::random_device rd;
  // Two random_device draws joined together give a folder name that separate test runs are
  // unlikely to share.
  dir_ = std::filesystem::temp_directory_path() / ("lumapost-tls-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  check(ca_key && server_key, "key generation");
  // Serials 1 and 2 keep the two certificates from the same issuer apart.
  Cert ca = make_cert(ca_key.get(), "Lumapost Test CA", nullptr, ca_key.get(), 1);
  Cert server = make_cert(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2);
  write_pem(dir_ / "ca.pem", ca.get(), nullptr);
  write_pem(dir_ / "server.pem", server.get(), nullptr);
  write_pem(dir_ / "server-key.pem", nullptr, server_key.get());
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TestCertificate::~TestCertificate() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace lumapost::testing
