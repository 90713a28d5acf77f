#pragma once

#include <filesystem>
#include <memory>

#include "app/cloud/CloudEmulator.h"
#include "app/cloud/DevCertificate.h"
#include "engine/core/Result.h"

namespace spy::cloud {

/// The cloud emulator as the program reaches it: from its module, libspyglass_emulator.so in the
/// program's folder, loaded on the first call. The emulator's server and TLS libraries are many
/// and only two commands use them, so the program starts without them.
struct EmulatorModule {
    /// LoadOrMakeDevCertificate of the module.
    Result<DevCertificate> (*loadOrMakeDevCertificate)(const std::filesystem::path& folder);
    /// CloudEmulator::Start of the module.
    Result<std::unique_ptr<RunningEmulator>> (*start)(CloudEmulator::Options options);
    /// PublicKeyHash of the module: the certificate's key hash that Chromium trusts.
    Result<std::string> (*publicKeyHash)(const DevCertificate& certificate);
};

/// The module's entry points; the error names the module file and why it cannot be used.
const Result<const EmulatorModule*>& LoadEmulatorModule();

} // namespace spy::cloud

/// The one name the module exports.
extern "C" const spy::cloud::EmulatorModule* SpyglassEmulatorModule();
