#pragma once

#include <string>
#include <vector>

namespace spy::check {

/// The `spyglass check` lines of the command's usage.
extern const char* const kCheckUsage;

/// `spyglass check [CONTENT]`, given the arguments after "check": prints each finding on stdout
/// and a summary on stderr. Returns 0 when the content is clean, 1 with findings, 2 for content
/// that cannot be read or a bad command line (one line on stderr naming what is wrong).
int CheckCommand(const std::vector<std::string>& args);

} // namespace spy::check
