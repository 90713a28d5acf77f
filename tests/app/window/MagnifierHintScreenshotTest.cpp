#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window/OffscreenFrameCapture.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/render/Renderer.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/hints/MagnifierController.h"
#include "game/play/HiddenObject.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Screenshot.h"

// A magnifier hint seen as the player sees it, with the camera inside the study: the glide leaves
// the object in view, and at the blink's peak its colour is on nearly all of the object's pixels.

using Scripts::Core::Main::System::CameraView3D;
using spy::Vec2;
using spy::Vec3;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWidth = 1280, kHeight = 720;
// The study's inside: walls at x = ±5.9 and z = 4.9, its open front at z = -5, floor to ceiling.
constexpr float kHalfWidth = 5.9f, kFront = -5.0f, kBack = 4.9f, kHeight3D = 6.0f;

struct Study {
    spy::HeadlessWorld hw;
    explicit Study()
    {
        spy::HeadlessConfig config;
        config.content = SPYGLASS_BUILT_CONTENT;
        config.fixedStep = kStep;
        config.screenWidth = kWidth;
        config.screenHeight = kHeight;
        config.prefs = spy::PreferencesStore::OpenInMemory();
        config.prefs->SetInt("TutorialCompleted", 1);
        config.prefs->SetInt("MagnifierUses", 100);
        auto made = spy::CreateHeadlessWorld(std::move(config));
        EXPECT_TRUE(made) << made.Message();
        hw = std::move(made).Value();
        EXPECT_TRUE(hw.world->LoadSceneNow("Level1"));
        hw.input->SetMousePresent(false);
        Frames(3);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) hw.world->Step();
    }
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kStep))); }
    /// A one-finger drag of `by` pixels from the centre of the screen.
    void Pan(Vec2 by)
    {
        const int frames = 10;
        for (int i = 0; i <= frames + 1; ++i) {
            spy::InputFrame f;
            spy::Touch t;
            t.phase = i == 0 ? spy::TouchPhase::Began : (i > frames ? spy::TouchPhase::Ended : spy::TouchPhase::Moved);
            t.position = Vec2(kWidth * 0.5f, kHeight * 0.5f) + by * (static_cast<float>(std::min(i, frames)) / frames);
            t.deltaPosition = i == 0 || i > frames ? Vec2(0.0f) : by / static_cast<float>(frames);
            f.AddTouch(t);
            hw.input->Push(f);
            Frames(1);
        }
    }
    spy::Camera& Camera() { return *spy::Camera::Main(); }
    spy::SceneObject* Blinking()
    {
        std::vector<HiddenObject*> all;
        hw.world->FindAll(all);
        for (HiddenObject* h : all)
            if (auto* r = h->Owner().GetComponent<spy::Renderer>(); r && r->DrawMaterial() != r->SharedMaterial())
                return &h->Owner();
        return nullptr;
    }
    bool CameraInsideTheRoom()
    {
        const Vec3 p = Camera().Owner().Position();
        return std::abs(p.x) < kHalfWidth && p.y > 0.0f && p.y < kHeight3D && p.z > kFront && p.z < kBack;
    }
    spytest::Screenshot Shot(const std::filesystem::path& png)
    {
        auto capture = spy::MakeOffscreenCapture(*hw.world);
        EXPECT_TRUE(capture) << capture.Message();
        if (!capture) return {};
        auto written = capture.Value()->Capture(*hw.world, png);
        EXPECT_TRUE(written) << written.Message();
        return spytest::LoadScreenshot(png);
    }
};

/// The blink's magenta as the light leaves it on a modelled prop: full on the lit side, darker on
/// the side turned away and inside a cup, always red and blue well above green.
bool Magenta(Vec3 c) { return c.x > 0.35f && c.z > 0.25f && c.y < 0.45f * c.x && c.y < 0.6f * c.z; }

} // namespace

// Set SPYGLASS_HINT_SHOTS to a folder to keep the blink's peak there (hint-peak.png).
TEST(MagnifierHintScreenshot, FromInsideTheRoomTheBlinksColourCoversTheObjectItShows)
{
    spytest::ScratchDir scratch("magnifier-hint");
    // Poses the player reaches with the near zoom after pans into the room, towards its corners.
    const Vec2 pans[] = {{0, -700}, {600, -700}, {-600, -700}, {900, -300}, {-900, -300}};
    bool shown = false;
    for (Vec2 pan : pans) {
        SCOPED_TRACE("a pan by (" + std::to_string(pan.x) + ", " + std::to_string(pan.y) + ")");
        Study study;
        CameraView3D& view = *CameraView3D::instance.Get();
        view.ToggleZoomButton();
        study.Pan(pan);
        study.Seconds(1.0f);
        auto* magnifier = study.hw.world->FindFirst<MagnifierController>();
        ASSERT_NE(magnifier, nullptr);
        magnifier->OnMagnifierClick();
        spy::SceneObject* object = nullptr;
        for (int f = 0; f < 240 && !object; ++f) {
            study.Frames(1);
            object = study.Blinking();
        }
        ASSERT_NE(object, nullptr) << "the hint blinks an object";
        // The blink's first peak, a quarter of the way through.
        study.Seconds(magnifier->highlightDuration * 0.25f);
        if (!study.CameraInsideTheRoom()) continue;
        shown = true;
        spytest::Screenshot peak = study.Shot(scratch.Path() / "hint-peak.png");
        if (const char* keep = std::getenv("SPYGLASS_HINT_SHOTS")) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(scratch.Path() / "hint-peak.png", std::filesystem::path(keep) / "hint-peak.png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        study.Seconds(magnifier->highlightDuration);
        spytest::Screenshot after = study.Shot(scratch.Path() / "hint-after.png");
        ASSERT_EQ(peak.width, kWidth);
        ASSERT_EQ(after.width, kWidth);
        // The object's pixels are the ones the blink changed; the rest of the frame stood still.
        int changed = 0, magenta = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (glm::distance(peak.At(x, y), after.At(x, y)) > 0.2f) {
                    ++changed;
                    magenta += Magenta(peak.At(x, y));
                }
        // How large the object stands on the screen: its collider's box, projected.
        Vec3 min{0.0f}, max{0.0f};
        object->GetComponent<spy::Collider>()->WorldBounds(min, max);
        Vec2 low(1e9f), high(-1e9f);
        for (int i = 0; i < 8; ++i) {
            Vec3 corner(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
            Vec2 s(study.Camera().WorldToScreenPoint(corner));
            low = glm::min(low, s);
            high = glm::max(high, s);
        }
        const float box = (high.x - low.x) * (high.y - low.y);
        SCOPED_TRACE(object->Name() + " over " + std::to_string(box) + " pixels of box");
        EXPECT_GT(changed, 100) << "the object stands in the view at a size a player sees";
        // A modelled prop's outline blends its colour with a textured room behind it, so of a small
        // cup's pixels a sixth or so are part magenta.
        EXPECT_GT(magenta, changed * 3 / 4) << "the blink's colour is on its pixels";
        EXPECT_GT(changed, box * 0.3f) << "most of it shows: nothing stands in front of it";
        break;
    }
    EXPECT_TRUE(shown) << "no pose ended the hint with the camera inside the room";
}
