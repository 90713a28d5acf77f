#pragma once

#include "app/commands/CommandLine.h"

/// The `spyglass` commands: each one's usage lines and its run, given the arguments after its
/// name. A run returns the process's exit status.
namespace spy::commands {

extern const char* const kPlayUsage;
int Play(const Arguments& args);

extern const char* const kCloudEmulatorUsage;
int CloudEmulator(const Arguments& args);

extern const char* const kSimUsage;
int Sim(const Arguments& args);

extern const char* const kHeatmapUsage;
int Heatmap(const Arguments& args);

extern const char* const kDemoUsage;
int Demo(const Arguments& args);

extern const char* const kEditUsage;
int Edit(const Arguments& args);

} // namespace spy::commands
