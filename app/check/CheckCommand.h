#pragma once

#include <string>
#include <vector>

#include "app/check/Difficulty.h"

namespace spy::check {

/// The `spyglass check` lines of the command's usage.
extern const char* const kCheckUsage;

/// `spyglass check [CONTENT]`, given the arguments after "check": prints each finding on stdout
/// and a summary on stderr. Returns 0 when the content is clean, 1 with findings, 2 for content
/// that cannot be read or a bad command line (one line on stderr naming what is wrong).
/// `--difficulty` measures how well each findable is hidden instead, with the renderer
/// `difficulty` makes (none: the build has no offscreen renderer, status 2); it returns 0, or 2
/// for content that cannot be read.
int CheckCommand(const std::vector<std::string>& args, const DifficultyRendererFactory& difficulty = {});

} // namespace spy::check
