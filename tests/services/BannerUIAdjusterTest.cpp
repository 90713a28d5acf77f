/*
 * Checks that chosen UI elements are lifted while a banner object is active and come back when it
 * is not. The scene is loaded first, then the screen size is set, then frames are stepped; the
 * adjuster reacts during those frames. Positions are read both in screen pixels and as anchored
 * offsets, to show that the layout keeps the shift.
 */
#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "engine/ui/UIRect.h"
#include "game/services/BannerUIAdjuster.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

/// An overlay canvas with two elements, the adjuster (with an empty entry among its elements),
/// and optionally the banner's object.
json BannerScene(bool banner, float ratio = 0.5f)
{
    // Both elements differ only in name and height; Title is left out of the adjuster's list and
    // so acts as the control.
    auto element = [](const char* name, float y) {
        return json{{"name", name}, {"components", json::array({{{"type", "UIRect"}, {"anchoredPosition", {0, y}}}})}};
    };
    json objects = json::array({{{"name", "Canvas"},
                                 {"components", json::array({{{"type", "Canvas"}}})},
                                 {"children", json::array({element("Stock", -800), element("Title", 700)})}},
                                {{"name", "Menu"},
                                 {"components", json::array({{{"type", "BannerUIAdjuster"},
                                                              {"uiElements", {"Canvas/Stock", nullptr}},
                                                              {"referenceAspectRatio", ratio}}})}}});
    // The banner is a bare object with no components, so its name and active state are all the
    // adjuster can go by.
    if (banner) objects.push_back({{"name", "Banner Ad Object"}});
    return {{"objects", objects}};
}

// Kept apart from the fixture so that a table test can build a fresh world for each row.
struct BannerWorld {
    spytest::SceneWorld scene{0.1f};
    void Start(bool banner, float ratio = 0.5f)
    {
        scene.Start(BannerScene(banner, ratio));
        // The size must be set before the first frame, because the shift is computed from the
        // width and the resting position from half the height, 1920 / 2 = 960.
        spy::Screen::Current().SetSize(1080, 1920);
    }
    float Y(const char* object) { return scene.Find(object)->Position().y; }
    float Anchored(const char* object) { return scene.Get<spy::UIRect>(object)->anchoredPosition.y; }
};

struct Banner : ::testing::Test, BannerWorld {};

} // namespace

TEST_F(Banner, ABannerShownFromTheStartLiftsTheElementsOnceAndTheyReturnWhenItGoes)
{
    Start(true);
    scene.Frames(1);
    // 1080 × 1920 with the default ratio: 0.05 × 1080 / 0.5 = 108 pixels.
    const float rest = 960.0f - 800.0f;
    EXPECT_FLOAT_EQ(Y("Canvas/Stock"), rest + 108.0f);
    EXPECT_FLOAT_EQ(Anchored("Canvas/Stock"), -800.0f + 108.0f) << "the move is the element's own position now";
    EXPECT_FLOAT_EQ(Y("Canvas/Title"), 960.0f + 700.0f) << "only the chosen elements move";
    scene.Frames(5);
    EXPECT_FLOAT_EQ(Y("Canvas/Stock"), rest + 108.0f) << "shifted once, and the layout keeps it";
    scene.Find("Banner Ad Object")->SetActive(false);
    // A single frame is enough for the return, and the three after it must not subtract the shift
    // again.
    scene.Frames(1);
    EXPECT_FLOAT_EQ(Y("Canvas/Stock"), rest);
    scene.Frames(3);
    EXPECT_FLOAT_EQ(Y("Canvas/Stock"), rest);
    scene.Find("Banner Ad Object")->SetActive(true);
    scene.Frames(2);
    EXPECT_FLOAT_EQ(Y("Canvas/Stock"), rest + 108.0f);
}

TEST_F(Banner, NoBannerMovesNothingAndAZeroRatioShiftsByNothing)
{
    // The resting height is 960 - 800 = 160. A ratio of 1 gives 0.05 × 1080 / 1 = 54 pixels, while
    // a ratio of 0 or less gives no shift rather than an infinite or downward one.
    struct Case {
        const char* name;
        bool banner;
        float ratio;
        float expected;
    } cases[] = {{"no banner", false, 0.5f, 160.0f},
                 {"a ratio of 0", true, 0.0f, 160.0f},
                 {"a negative ratio", true, -1.0f, 160.0f},
                 {"a ratio of 1 halves the shift", true, 1.0f, 160.0f + 54.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BannerWorld t;
        t.Start(c.banner, c.ratio);
        t.scene.Frames(3);
        EXPECT_FLOAT_EQ(t.Y("Canvas/Stock"), c.expected);
    }
}
