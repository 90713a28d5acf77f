/*
 * Opens the emulator's shared library and hands out the table of functions it exports. The outcome
 * is kept in a function-local static: the first call does the work, calls made meanwhile wait for
 * it, and a failure is remembered, not retried.
 */
#include "app/cloud/EmulatorModule.h"

#include <fmt/format.h>

#include "engine/core/SharedLibrary.h"

namespace spy::cloud {

const Result<const EmulatorModule*>& LoadEmulatorModule()
{
    static const Result<const EmulatorModule*> loaded = []() -> Result<const EmulatorModule*> {
        // Beside the program, never from the loader's search path: the module is part of it.
        const std::string folder = ProgramFolder();
        if (folder.empty()) return Error{"cannot find the cloud emulator's module: the program's folder is unknown"};
        auto library = SharedLibrary::Open(folder + "/libspyglass_emulator.so");
        if (!library) return library.GetError();
        // The pointer's type comes from the declared entry point, so the two cannot drift apart.
        decltype(&SpyglassEmulatorModule) entry = nullptr;
        if (!library.Value().Bind(entry, "SpyglassEmulatorModule"))
            return Error{fmt::format("cannot use {}: it is not the cloud emulator's module", library.Value().File())};
        const EmulatorModule* module = entry();
        // Checked once here, so callers can use these three entries without testing for null.
        if (!module || !module->start || !module->loadOrMakeDevCertificate || !module->publicKeyHash)
            return Error{fmt::format("cannot use {}: its entry points are missing", library.Value().File())};
        return module;
    }();
    return loaded;
}

} // namespace spy::cloud
