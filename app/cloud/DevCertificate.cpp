/*
 * Makes a self-signed certificate with its key, keeps the pair as PEM files in a folder, and
 * hashes the public key. Loading uses the files on disk only if both parse; otherwise it makes a
 * new pair and writes it there. In the making, OpenSSL objects sit in owning pointers, so each
 * early error return frees them.
 */
#include "app/cloud/DevCertificate.h"

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "engine/services/OutputFile.h"

namespace spy::cloud {

namespace {

// Takes the oldest error in this thread's OpenSSL queue, so leftovers from an earlier failure
// would be reported instead of the current one. With an empty queue the message ends after `what`.
std::string OpenSslError(const char* what)
{
    unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code) ERR_error_string_n(code, text, sizeof text);
    return fmt::format("cannot make the development certificate: {}{}{}", what, code ? ": " : "", text);
}

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// The certificate is passed as both issuer and subject because it signs itself. The "hash" key
// identifier is computed from its public key, so that must be set before this is called.
bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    // Adding copies the extension, so ours is freed whether or not it worked.
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// The pointer leads into the BIO's own buffer, so the text is copied out while the BIO lives.
std::string BioText(BIO* bio)
{
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

// No value means the file could not be opened; an empty file gives empty text, which ReadsAsPem
// refuses.
std::optional<std::string> ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Whether the two texts are a whole certificate and a whole key; a file cut off by a full disk
/// in an earlier version is neither, and is made again.
bool ReadsAsPem(const std::string& cert, const std::string& key)
{
    BioPtr certBio(BIO_new_mem_buf(cert.data(), static_cast<int>(cert.size())));
    BioPtr keyBio(BIO_new_mem_buf(key.data(), static_cast<int>(key.size())));
    if (!certBio || !keyBio || cert.size() > 1'000'000 || key.size() > 1'000'000) return false;
    CertPtr x509(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    KeyPtr pkey(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    // A failed parse leaves errors queued, and OpenSslError would later report them as the cause
    // of something else.
    ERR_clear_error();
    return x509 && pkey;
}

} // namespace

Result<DevCertificate> MakeDevCertificate()
{
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return MakeError(OpenSslError("no EC key"));
    CertPtr cert(X509_new());
    if (!cert) return MakeError(OpenSslError("no certificate"));
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return MakeError(OpenSslError("no random serial"));
    serial[0] &= 0x7f; // a positive serial number
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Versions count from zero, so 2 is X.509 version 3, the one that has extensions.
    X509_set_version(cert.get(), 2);
    // Starting an hour back lets a client whose clock runs slightly behind accept the certificate
    // at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    // The name belongs to the certificate and is not freed here. It is filled before being copied
    // to the issuer, since a self-signed certificate needs the two equal.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Spyglass cloud emulator"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // CA:TRUE with keyCertSign lets the certificate act as its own authority, and serverAuth lets
    // a server present it. The IP entry is needed besides the DNS one, because clients match an
    // address in a URL against IP entries.
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash"))
        return MakeError(OpenSslError("bad extension"));
    // Signing comes last, as the signature covers every field set above. It returns the
    // signature's size, so 0 is the failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return MakeError(OpenSslError("cannot sign"));

    BioPtr certBio(BIO_new(BIO_s_mem())), keyBio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written unencrypted and can be read back without a
    // passphrase.
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return MakeError(OpenSslError("cannot write PEM"));
    return DevCertificate{BioText(certBio.get()), BioText(keyBio.get())};
}

Result<DevCertificate> LoadOrMakeDevCertificate(const std::filesystem::path& folder)
{
    const auto certFile = folder / "cert.pem";
    const auto keyFile = folder / "key.pem";
    auto cert = ReadFile(certFile);
    auto key = ReadFile(keyFile);
    if (cert && key && ReadsAsPem(*cert, *key)) return DevCertificate{*cert, *key};
    auto made = MakeDevCertificate();
    if (!made) return made;
    // The error code keeps this from throwing and is not examined; a folder that cannot be made is
    // left to the writes below to report.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Each written whole or not at all: a full disk once left a cut-off certificate that every
    // later start read back and failed on. The key goes first, so a certificate on disk always
    // has its key beside it.
    if (auto written = WriteOutputFile(keyFile, made.Value().privateKeyPem, FileAccess::OwnerOnly); !written)
        return MakeError(fmt::format("cannot write the development key: {}", written.Message()));
    if (auto written = WriteOutputFile(certFile, made.Value().certificatePem); !written)
        return MakeError(fmt::format("cannot write the development certificate: {}", written.Message()));
    return made;
}

Result<std::string> PublicKeyHash(const DevCertificate& certificate)
{
    BIO* bio = BIO_new_mem_buf(certificate.certificatePem.data(), static_cast<int>(certificate.certificatePem.size()));
    X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!cert) return MakeError("the development certificate does not read as PEM");
    unsigned char* der = nullptr;
    // Given a null pointer, OpenSSL allocates the buffer, which is released after hashing. The
    // public key is borrowed from the certificate, so encoding precedes freeing it.
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
    X509_free(cert);
    if (length <= 0) return MakeError("the development certificate's public key cannot be encoded");
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, static_cast<std::size_t>(length), digest);
    OPENSSL_free(der);
    // A 32-byte digest becomes 44 base64 characters plus a terminating zero, which fits in these
    // 64 bytes. The returned length leaves the zero out.
    unsigned char text[2 * SHA256_DIGEST_LENGTH];
    const int written = EVP_EncodeBlock(text, digest, SHA256_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(written));
}

} // namespace spy::cloud
