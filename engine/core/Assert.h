#pragma once

namespace spy {

/// Called when an engine invariant breaks; the default prints the failure and aborts.
/// Tests may install a handler that records the failure and returns.
using AssertHandler = void (*)(const char* expression, const char* file, int line, const char* message);

/// Installs a new handler and returns the previous one; nullptr restores the default.
AssertHandler SetAssertHandler(AssertHandler handler);

void AssertFailed(const char* expression, const char* file, int line, const char* message);

} // namespace spy

#define SPY_ASSERT(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) ::spy::AssertFailed(#condition, __FILE__, __LINE__, "");                                     \
    } while (false)

#define SPY_ASSERT_MSG(condition, message)                                                                             \
    do {                                                                                                               \
        if (!(condition)) ::spy::AssertFailed(#condition, __FILE__, __LINE__, message);                                \
    } while (false)
