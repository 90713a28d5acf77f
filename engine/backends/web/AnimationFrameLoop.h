#pragma once

#include <functional>

namespace spy {

/// Runs `frame` once per animation frame of the page (the browser's requestAnimationFrame, so
/// at the display's rate and never while the tab is hidden), with the seconds since the previous
/// call (0 the first time). Returns at once: the page's thread must never block. `frame` returns
/// false to end the loop. One loop at a time.
void RunOnAnimationFrames(std::function<bool(double seconds)> frame);

} // namespace spy
