/*
 * Turns a JSON scene into a running headless world and drives it frame by frame. Start writes the
 * content files and the scene list, creates the world, runs the BeforeLoad hook and then loads the
 * scene; the other methods need the world it leaves behind. Time advances only through Frames,
 * which Seconds and Touches also use.
 */
#include "tests/support/SceneWorld.h"

#include <cmath>

#include <gtest/gtest.h>

#include "app/sim/ScenarioSteps.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/content/OperationCall.h"
#include "engine/core/Component.h"

namespace spytest {

void SceneWorld::Start(const nlohmann::json& scene, int buildIndex, std::unique_ptr<spy::PreferencesStore> prefs)
{
    std::vector<std::string> names;
    // Empty scenes fill the earlier places: with buildIndex 2 the list begins Empty0, Empty1,
    // Test, which puts Test at index 2.
    for (int i = 0; i < buildIndex; ++i) {
        names.push_back("Empty" + std::to_string(i));
        m_content.Write("scenes/" + names.back() + ".json", R"({"objects": []})");
    }
    names.push_back("Test");
    if (m_trailing) names.push_back("After");
    names.insert(names.end(), m_extra.begin(), m_extra.end());
    m_content.Write("scenes/After.json", R"({"objects": []})");
    m_content.SceneList(names);
    m_content.Write("scenes/Test.json", scene.dump());
    spy::HeadlessConfig config;
    config.content = m_content.Root();
    config.fixedStep = m_dt;
    config.prefs = std::move(prefs);
    config.screenWidth = m_screenWidth;
    config.screenHeight = m_screenHeight;
    auto made = spy::CreateHeadlessWorld(std::move(config));
    // A failed ASSERT returns from Start only, so the caller carries on with no world built.
    ASSERT_TRUE(made) << made.Message();
    m_world = std::move(made).Value();
    if (m_beforeLoad) m_beforeLoad(*m_world.world);
    auto loaded = m_world.world->LoadSceneNow("Test");
    ASSERT_TRUE(loaded) << loaded.Message();
}

spy::SceneObject* SceneWorld::Find(const std::string& nameOrPath)
{
    return spy::sim::FindForScenario(World(), nameOrPath);
}

void SceneWorld::Frames(int n)
{
    for (int i = 0; i < n; ++i) World().Step();
}

// Rounds up to whole frames: 0.25 s at a step of 0.1 runs 3. The small subtraction absorbs float
// error, so a quotient of 3.00001 gives 3 frames and not 4.
void SceneWorld::Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds / m_dt - 1e-4))); }

void SceneWorld::Call(const std::string& object, const std::string& component, const std::string& operation,
                      const nlohmann::json& arg)
{
    nlohmann::json spec{{"object", object}, {"component", component}, {"operation", operation}};
    // A null argument counts as none and leaves "arg" out of the spec.
    if (!arg.is_null()) spec["arg"] = arg;
    spy::CallScope scope;
    scope.findObject = [this](std::string_view path) { return Find(std::string(path)); };
    scope.library = spy::ContentLibrary::Current();
    scope.twoArguments = true;
    auto call = spy::ResolveOperationCall(spec, scope);
    ASSERT_TRUE(call) << call.Message();
    call.Value().Invoke();
}

void SceneWorld::Touches(std::initializer_list<spy::Touch> touches)
{
    spy::InputFrame frame;
    frame.mousePresent = false;
    for (const spy::Touch& t : touches) frame.AddTouch(t);
    Input().Push(frame);
    Frames(1);
}

} // namespace spytest
