#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Result.h"

namespace spy::cloud {

/// A self-signed development certificate for 127.0.0.1 and localhost, in PEM. The certificate
/// is its own authority: a client that trusts the certificate file talks to the server.
struct DevCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

/// The base64 SHA-256 of the certificate's public key (its SubjectPublicKeyInfo), as Chromium's
/// --ignore-certificate-errors-spki-list takes it.
Result<std::string> PublicKeyHash(const DevCertificate& certificate);

/// Makes a fresh one (an EC P-256 key, valid for a year from an hour ago) with OpenSSL.
Result<DevCertificate> MakeDevCertificate();

/// The certificate in `folder` ("cert.pem", "key.pem"), made and written there (the key
/// readable by its owner only) when either file is missing or is not a whole one. Each file is
/// written whole or not at all (a full disk fails, naming the file).
Result<DevCertificate> LoadOrMakeDevCertificate(const std::filesystem::path& folder);

} // namespace spy::cloud
