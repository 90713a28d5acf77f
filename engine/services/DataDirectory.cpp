#include "engine/services/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace spy {

namespace {

const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::filesystem::path HomeDirectory()
{
    if (const char* home = NonEmptyEnv("HOME")) return home;

    // Services and some sandboxes start processes without HOME; the account's entry still
    // says where the user's files belong.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return {};
}

} // namespace

std::filesystem::path DefaultDataDirectory()
{
    if (const char* overridden = NonEmptyEnv("SPYGLASS_DATA_DIR")) return overridden;

    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        std::filesystem::path xdgPath(xdg);
        // The XDG rules say relative values are invalid and must be ignored, not resolved.
        if (xdgPath.is_absolute()) return xdgPath / "spyglass";
    }

    std::filesystem::path home = HomeDirectory();
    if (home.empty()) {
        Log::Warning("No home directory is known (HOME is unset and the user has no account entry); "
                     "keeping game data in \"spyglass-data\" under the working directory");
        return "spyglass-data";
    }
    return home / ".local" / "share" / "spyglass";
}

std::filesystem::path DefaultPreferencesFile() { return DefaultDataDirectory() / "preferences.db"; }

} // namespace spy
