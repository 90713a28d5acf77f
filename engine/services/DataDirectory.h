#pragma once

#include <filesystem>

namespace spy {

/// Where the game keeps its per-user files (preferences, saves). Read from the environment on
/// every call, first match wins: $SPYGLASS_DATA_DIR as given; $XDG_DATA_HOME/spyglass if that is
/// absolute; $HOME/.local/share/spyglass (the password database stands in for an unset HOME;
/// with neither, a warning is logged and "spyglass-data" under the working directory is used).
/// Empty variables count as unset. The directory is not created here. Main thread only, since
/// the environment must not change while it is read.
std::filesystem::path DefaultDataDirectory();

/// DefaultDataDirectory() / "preferences.db"; same rules and thread as DefaultDataDirectory().
std::filesystem::path DefaultPreferencesFile();

} // namespace spy
