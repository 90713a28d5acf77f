#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

namespace spytest {

/// A headless world running one scene given as JSON, with the game's and the tests' types.
/// Extra content files (data assets, clips) can be written before Start().
class SceneWorld {
public:
    explicit SceneWorld(float dt = 0.1f) : m_dt(dt) {}

    /// Whether an empty scene "After" follows the test scene in the scene list (default true).
    void SetTrailingScene(bool trailing) { m_trailing = trailing; }
    /// The screen size in pixels the world starts with (default 1280 x 720), before Start().
    void SetScreen(int width, int height)
    {
        m_screenWidth = width;
        m_screenHeight = height;
    }

    /// Runs between building the world and loading the scene: steer services the scene's
    /// creation hooks use (the cloud backend's dependency check) here.
    void BeforeLoad(std::function<void(spy::World&)> hook) { m_beforeLoad = std::move(hook); }

    /// Writes a content file (relative path, JSON) before Start().
    void File(const std::string& path, const nlohmann::json& value) { m_content.Write(path, value.dump()); }
    /// Writes a content file of any kind (a sound, a picture) from its bytes.
    void Bytes(const std::string& path, const std::string& bytes) { m_content.Write(path, bytes); }
    /// Adds a named scene after the test scene (and "After") in the scene list, before Start().
    void ExtraScene(const std::string& name, const nlohmann::json& scene = {{"objects", nlohmann::json::array()}})
    {
        m_content.Write("scenes/" + name + ".json", scene.dump());
        m_extra.push_back(name);
    }
    /// The content folder, for files of other kinds.
    const std::filesystem::path& ContentRoot() const { return m_content.Root(); }

    /// Builds the world and loads `scene` as the scene at `buildIndex` (earlier indices are empty scenes).
    void Start(const nlohmann::json& scene, int buildIndex = 0, std::unique_ptr<spy::PreferencesStore> prefs = nullptr);

    spy::World& World() { return *m_world.world; }
    spy::ScriptedInput& Input() { return *m_world.input; }
    spy::SceneObject* Find(const std::string& nameOrPath);
    template <class T>
    T* Get(const std::string& object)
    {
        spy::SceneObject* o = Find(object);
        return o ? o->GetComponent<T>() : nullptr;
    }
    void Frames(int n);
    /// Runs frames until `seconds` of game time have passed.
    void Seconds(float seconds);
    /// Calls a bound operation as content or a scenario would.
    void Call(const std::string& object, const std::string& component, const std::string& operation,
              const nlohmann::json& arg = nullptr);
    /// Queues a one-frame touch list and runs it.
    void Touches(std::initializer_list<spy::Touch> touches);

private:
    TempContent m_content;
    float m_dt;
    bool m_trailing = true;
    std::vector<std::string> m_extra;
    std::function<void(spy::World&)> m_beforeLoad;
    int m_screenWidth = 1280;
    int m_screenHeight = 720;
    spy::HeadlessWorld m_world;
};

} // namespace spytest
