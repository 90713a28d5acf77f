#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/sim/ScenarioRunner.h"

/// What every `spyglass` command shares: its usage and the wording of command-line mistakes.
namespace spy::commands {

/// The arguments after the command's name.
using Arguments = std::vector<std::string>;

/// The command line's syntax mistakes, one wording each.
enum class Mistake { UnknownOption, MissingValue, ExtraArgument, MissingScenario };

/// The usage of one command, as its --help shows it.
std::string CommandUsage(const char* usage);

/// Prints "spyglass COMMAND: <what is wrong>" and the command's usage on stderr. Returns 2, the
/// exit status of a bad command line.
int Refuse(const char* command, const char* usage, Mistake mistake, const std::string& what = "");

bool IsHelp(const std::string& arg);

/// Prints the usage on stdout. Returns 0.
int ShowHelp(const char* usage);

/// Whether any argument asks for help.
bool AsksForHelp(const Arguments& args);

/// A whole number in [1, most] written as plain decimal digits (no sign, no spaces).
std::optional<long> ReadCount(const std::string& text, long most);

/// Why `folder` cannot hold files the command writes, or empty: a file in the way of the folder
/// or of one of its parents.
std::string DataFolderProblem(const std::filesystem::path& folder);

/// Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
bool HasDisplay();

/// Whether SDL was told which video driver to use (an offscreen one needs no display).
bool VideoDriverChosen();

bool ReadableFile(const std::string& path);

/// Writes a report whole into `file` (see WriteOutputFile), or onto stdout without one; the
/// error says what failed (a full disk, a closed stdout).
spy::Result<void> WriteReport(const std::optional<std::string>& file, const std::string& text);

/// Scenario options, with the offscreen renderer for screenshots where the front end is built.
spy::sim::Options ScenarioOptions(const std::optional<std::string>& screenshots);

} // namespace spy::commands
