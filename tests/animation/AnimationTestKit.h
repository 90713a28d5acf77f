#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/AnimationClip.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

namespace spytest {

/// A headless world on a temporary content folder, with an empty scene loaded and frames of
/// exactly 1/8 s (so clip times add up without rounding).
struct AnimationWorld : ::testing::Test {
    static constexpr float kStep = 0.125f;

    TempContent content;
    std::unique_ptr<spy::World> world;
    spy::ContentLibrary* library = nullptr;

    void SetUp() override
    {
        spy::Log::SetEcho(false);
        spy::RegisterEngineContent();
        content.SceneList({"Empty", "Level"});
        content.Write("scenes/Empty.json", R"({"objects": []})");
        spy::HeadlessConfig config;
        config.content = content.Root();
        config.fixedStep = kStep;
        auto made = spy::CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(made) << made.Message();
        world = std::move(made.Value().world);
        library = made.Value().content;
        ASSERT_TRUE(world->LoadSceneNow("Empty"));
    }

    /// Writes `anim/<name>.json` and loads it.
    spy::AnimationClip* Clip(const std::string& name, const std::string& json)
    {
        content.Write("anim/" + name + ".json", json);
        return library->Load<spy::AnimationClip>("anim/" + name);
    }

    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i) world->Step();
    }
};

} // namespace spytest
