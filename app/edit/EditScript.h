#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace spy::edit {

class EditSession;

/// What a run of edit steps came to: the exit status, the report and, unless it is 0, the line
/// that says what went wrong.
struct ScriptOutcome {
    /// 0 every step done; 1 a step failed (later steps not run); 2 the script is malformed
    /// (nothing run, no report).
    int exitCode = 0;
    /// {"changes": [...], "saved": FILE or null}; null for status 2.
    nlohmann::ordered_json report;
    std::string error;
};

/// Checks a script's form: an array of steps (or {"steps": [...]}), each an object of one known
/// key with a value of its form. Returns an empty string when it is well formed.
std::string CheckScript(const nlohmann::json& script);

/// Runs the steps of a well-formed script (see docs/tools.md) on the session, in order, until
/// one fails. `shown` is how the report names the saved file.
ScriptOutcome RunScript(EditSession& session, const nlohmann::json& script, const std::string& shown);

} // namespace spy::edit
