#include "tests/support/SceneWorld.h"

#include <cmath>

#include <gtest/gtest.h>

#include "app/sim/ScenarioSteps.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Component.h"
#include "game/GameTypes.h"

namespace spytest {

void SceneWorld::Start(const nlohmann::json& scene, int buildIndex, std::unique_ptr<spy::PreferencesStore> prefs)
{
    RegisterTestTypes();
    RegisterGameTypes();
    std::vector<std::string> names;
    for (int i = 0; i < buildIndex; ++i) {
        names.push_back("Empty" + std::to_string(i));
        m_content.Write("scenes/" + names.back() + ".json", R"({"objects": []})");
    }
    names.push_back("Test");
    if (m_trailing) names.push_back("After");
    m_content.Write("scenes/After.json", R"({"objects": []})");
    m_content.SceneList(names);
    m_content.Write("scenes/Test.json", scene.dump());
    spy::HeadlessConfig config;
    config.content = m_content.Root();
    config.fixedStep = m_dt;
    config.prefs = std::move(prefs);
    auto made = spy::CreateHeadlessWorld(std::move(config));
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

void SceneWorld::Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds / m_dt - 1e-4))); }

void SceneWorld::Call(const std::string& object, const std::string& component, const std::string& operation,
                      const nlohmann::json& arg)
{
    spy::SceneObject* o = Find(object);
    ASSERT_NE(o, nullptr) << object;
    const spy::TypeInfo* type = spy::TypeRegistry::Find(component);
    ASSERT_NE(type, nullptr) << component;
    spy::Component* c = o->GetComponent(*type);
    ASSERT_NE(c, nullptr) << object << " has no " << component;
    const spy::OperationInfo* op = type->FindOperation(operation);
    ASSERT_NE(op, nullptr) << component << "." << operation;
    auto decoded = spy::DecodeOperationArg(*op, arg);
    ASSERT_TRUE(decoded) << decoded.Message();
    op->invoke(c, decoded.Value());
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
