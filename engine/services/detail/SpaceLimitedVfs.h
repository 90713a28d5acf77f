#pragma once

namespace spy::detail {

/// Makes SQLite write through a file layer that takes every write's bytes from
/// SimulatedDiskSpace, so tests can fill the disk under the preferences store; with no limit set
/// it only passes the calls on. Registered once, as the default, the first time it is called.
void UseSpaceLimitedVfs();

} // namespace spy::detail
