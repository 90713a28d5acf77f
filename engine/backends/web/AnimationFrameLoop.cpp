/*
 * Holds the frame function in a global, since the browser calls back through a plain function
 * pointer, and turns page timestamps into elapsed seconds.
 */
#include "engine/backends/web/AnimationFrameLoop.h"

#include <emscripten/html5.h>

namespace spy {

namespace {

std::function<bool(double)> g_frame;
double g_last = -1.0;

EM_BOOL OnAnimationFrame(double timeMs, void*)
{
    // Timestamps of 1000 and then 1016 ms give 0.016.
    const double seconds = g_last < 0.0 ? 0.0 : (timeMs - g_last) / 1000.0;
    g_last = timeMs;
    if (g_frame(seconds)) return EM_TRUE;
    g_frame = nullptr;
    return EM_FALSE;
}

} // namespace

void RunOnAnimationFrames(std::function<bool(double seconds)> frame)
{
    g_frame = std::move(frame);
    g_last = -1.0;
    emscripten_request_animation_frame_loop(&OnAnimationFrame, nullptr);
}

} // namespace spy
