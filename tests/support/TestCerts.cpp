/*
 * Builds a two-level certificate chain in memory and writes it out as PEM files. The constructor
 * makes a CA that signs itself, then a server certificate signed with the CA's key, each with its
 * own key pair. Any OpenSSL call that fails goes through check, which throws, and the smart
 * pointers free what was made so far.
 */
#include "support/TestCerts.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// These deleters let unique_ptr own OpenSSL's C objects, so they are freed also when check throws
// halfway.
struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509* x) const { X509_free(x); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("TestCerts: ") + what);
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// One X.509 extension as OpenSSL's configuration syntax writes it, for example "critical,CA:TRUE"
// for the basic constraints.
struct Extension {
    int nid;
    const char* value;
};

// Self-signed when issuer is null.
Cert makeCert(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
              std::initializer_list<Extension> extensions) {
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    X509* x = cert.get();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    check(X509_set_version(x, 2) == 1, "version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(x), serial) == 1, "serial");
    // Validity begins an hour in the past, so a small clock difference does not make the
    // certificate "not yet valid"; it ends 24 hours from now.
    check(X509_gmtime_adj(X509_getm_notBefore(x), -3600) != nullptr, "not before");
    check(X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600) != nullptr, "not after");
    check(X509_set_pubkey(x, key) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(x);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1,
          "subject");
    check(X509_set_issuer_name(x, issuer != nullptr ? X509_get_subject_name(issuer) : name) == 1, "issuer");

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context tells OpenSSL whose keys the derived extensions refer to. "hash" is computed
    // from the subject's public key, so that key must be set before this point, and "keyid:always"
    // copies the issuer's key identifier, so the CA needs one of its own.
    X509V3_set_ctx(&ctx, issuer != nullptr ? issuer : x, x, nullptr, nullptr, 0);
    for (const Extension& e : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, e.nid, e.value);
        check(ext != nullptr, e.value);
        const bool added = X509_add_ext(x, ext, -1) == 1;
        // X509_add_ext stores a copy, so ext is freed here whether or not adding worked, and
        // before check can throw.
        X509_EXTENSION_free(ext);
        check(added, e.value);
    }
    // Signing comes last because the signature covers all the fields and extensions above.
    check(X509_sign(x, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

// Writes whichever of the two is not null. The key goes out without a cipher, so a server can load
// it without a passphrase.
void writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "w"));
    check(bio != nullptr, "open PEM file");
    if (cert != nullptr) check(PEM_write_bio_X509(bio.get(), cert) == 1, "write certificate");
    if (key != nullptr) {
        check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
    }
}

}  // namespace

TestCerts::TestCerts(const std::string& altNames) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sixpockets-certs-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real path only after
    // this call.
    check(mkdtemp(pattern.data()) != nullptr, "temporary directory");
    dir_ = pattern;
    caFile_ = dir_ / "ca.pem";
    certFile_ = dir_ / "server.pem";
    keyFile_ = dir_ / "server-key.pem";

    Key caKey = makeKey();
    Cert ca = makeCert(caKey.get(), "Six Pockets Test CA", 1, nullptr, nullptr,
                       {{NID_basic_constraints, "critical,CA:TRUE"},
                        {NID_key_usage, "critical,keyCertSign,cRLSign"},
                        {NID_subject_key_identifier, "hash"}});
    Key serverKey = makeKey();
    Cert server = makeCert(serverKey.get(), "localhost", 2, ca.get(), caKey.get(),
                           {{NID_basic_constraints, "critical,CA:FALSE"},
                            {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                            {NID_ext_key_usage, "serverAuth"},
                            {NID_subject_alt_name, altNames.c_str()},
                            {NID_subject_key_identifier, "hash"},
                            {NID_authority_key_identifier, "keyid:always"}});
    writePem(caFile_, ca.get(), nullptr);
    writePem(certFile_, server.get(), nullptr);
    writePem(keyFile_, nullptr, serverKey.get());
}

TestCerts::~TestCerts() {
    // With an error_code the removal reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}
