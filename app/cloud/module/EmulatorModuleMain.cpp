#include "app/cloud/EmulatorModule.h"

extern "C" const spy::cloud::EmulatorModule* SpyglassEmulatorModule()
{
    static const spy::cloud::EmulatorModule module{&spy::cloud::LoadOrMakeDevCertificate,
                                                   &spy::cloud::CloudEmulator::Start};
    return &module;
}
