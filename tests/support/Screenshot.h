#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/sim/ScenarioRunner.h"
#include "app/window/OffscreenFrameCapture.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace spytest {

/// A decoded screenshot: RGBA8 rows from the bottom up, like screen points.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    /// RGB 0..1 of the pixel (x, y) counted from the bottom-left.
    spy::Vec3 At(int x, int y) const
    {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return spy::Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
    }
    /// Pixels brighter than `level` in every channel in the box [x0, x1) × [y0, y1).
    int Bright(int x0, int y0, int x1, int y1, float level) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                spy::Vec3 c = At(x, y);
                n += c.x > level && c.y > level && c.z > level;
            }
        return n;
    }
    /// Pixels in the box whose colour is within `tolerance` of `colour`.
    int Matching(int x0, int y0, int x1, int y1, spy::Vec3 colour, float tolerance) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += glm::distance(At(x, y), colour) < tolerance;
        return n;
    }
};

/// Reads a PNG the run wrote; a file that cannot be read fails the test and gives an empty shot.
inline Screenshot LoadScreenshot(const std::filesystem::path& png)
{
    Screenshot shot;
    auto pixels = spy::Texture::DecodeFile(png.string(), shot.width, shot.height);
    EXPECT_TRUE(pixels) << png << ": " << (pixels ? "" : pixels.Message());
    if (pixels) shot.rgba = std::move(pixels).Value();
    return shot;
}

/// Scenario options whose screenshot steps render offscreen into `dir`.
inline spy::sim::Options OffscreenShots(const std::filesystem::path& dir)
{
    spy::sim::Options options;
    options.screenshots = dir;
    options.makeCapture = &spy::MakeOffscreenCapture;
    return options;
}

} // namespace spytest
