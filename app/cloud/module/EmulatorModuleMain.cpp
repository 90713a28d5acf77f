/*
 * Gives the program one static table of function pointers, through which it makes the development
 * certificate, starts the emulator and gets the key hash without linking to the emulator itself.
 */
#include "app/cloud/EmulatorModule.h"

namespace {

spy::Result<std::unique_ptr<spy::cloud::RunningEmulator>> Start(spy::cloud::CloudEmulator::Options options)
{
    auto started = spy::cloud::CloudEmulator::Start(std::move(options));
    if (!started) return started.GetError();
    // The caller gets the emulator as its RunningEmulator interface, so it needs no other entry
    // point to use it.
    return std::unique_ptr<spy::cloud::RunningEmulator>(std::move(started).Value());
}

} // namespace

extern "C" const spy::cloud::EmulatorModule* SpyglassEmulatorModule()
{
    static const spy::cloud::EmulatorModule module{&spy::cloud::LoadOrMakeDevCertificate, &Start,
                                                   &spy::cloud::PublicKeyHash};
    return &module;
}
