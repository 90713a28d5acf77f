/*
 * Holds one handler for the whole program, which AssertFailed calls without a check because
 * SetAssertHandler replaces null with the default.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace spy {
namespace {

void DefaultAssertHandler(const char* expression, const char* file, int line, const char* message)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s %s\n", file, line, expression, message);
    std::abort();
}

AssertHandler g_handler = &DefaultAssertHandler;

} // namespace

AssertHandler SetAssertHandler(AssertHandler handler)
{
    AssertHandler previous = g_handler;
    g_handler = handler ? handler : &DefaultAssertHandler;
    return previous;
}

// Returns if the handler does, so code after a failed assertion may run.
void AssertFailed(const char* expression, const char* file, int line, const char* message)
{
    g_handler(expression, file, line, message);
}

} // namespace spy
