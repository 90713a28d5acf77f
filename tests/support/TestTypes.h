#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/NotificationList.h"
#include "engine/core/UIEvent.h"
#include "tests/support/TraceComponent.h"

namespace spytest {

enum class Mood { Calm, Busy, Gone };

/// A record of values inside a component.
struct Waypoint {
    SPY_RECORD(Waypoint)
    std::string label;
    float wait = 1.5f;
};

/// A data asset with a notification list, loaded from content.
class ProbeData : public spy::DataAsset {
    SPY_TYPE(ProbeData, spy::DataAsset)
    std::int32_t count = 7;
    std::string title = "untitled";
    int enableCalls = 0;
    spy::NotificationList<> OnChanged;
    void OnEnable() override { ++enableCalls; }
};

/// A component with a field of every kind the content knows, and bindable operations.
class Probe : public spy::Component {
    SPY_TYPE(Probe, spy::Component)
    bool flag = false;
    std::int32_t number = 3;
    float ratio = 0.25f;
    std::string text = "default";
    spy::Vec3 offset{1.0f, 2.0f, 3.0f};
    Mood mood = Mood::Calm;
    spy::Handle<spy::SceneObject> target;
    spy::Handle<TraceComponent> trace;
    spy::Handle<ProbeData> data;
    std::vector<float> weights;
    std::vector<Waypoint> route;
    spy::UIEvent<> onPoke;
    spy::UIEvent<float> onAmount;

    // What the bound operations received.
    std::vector<std::string> calls;
    void Poke() { calls.push_back("Poke"); }
    void SetNumber(std::int32_t n) { calls.push_back("SetNumber " + std::to_string(n)); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Toggle(bool b) { calls.push_back(b ? "Toggle on" : "Toggle off"); }
    void Point(spy::SceneObject* o) { calls.push_back(std::string("Point ") + (o ? o->Name() : "none")); }
    void Pair(std::int32_t n, float f) { calls.push_back("Pair " + std::to_string(n) + " " + std::to_string(f)); }
};

/// A single-instance component that records which copies registered.
class Solo : public spy::Component {
    SPY_TYPE(Solo, spy::Component)
    static spy::Handle<Solo> Instance;
    bool persistent = false;
    /// Calls received through listeners.
    int pings = 0;
    void Ping(std::int32_t n) { pings += n; }

protected:
    void OnCreate() override;
};

/// Loads the scene named by `next` from its first frame; remembers the scene its late hook saw.
class SceneSwitcher : public spy::Component {
    SPY_TYPE(SceneSwitcher, spy::Component)
    std::string next;
    static std::string seenInLate;

protected:
    void EveryFrame() override;
    void LateEveryFrame() override;
};

/// A content folder in a fresh temporary directory, removed with the object.
class TempContent {
public:
    TempContent();
    ~TempContent();
    const std::filesystem::path& Root() const { return m_root; }
    /// Writes a file under the root, creating folders.
    void Write(const std::string& relative, const std::string& text) const;
    /// Writes scenes.json listing these scenes.
    void SceneList(const std::vector<std::string>& names) const;

private:
    std::filesystem::path m_root;
};

} // namespace spytest

SPY_ENUM_NAMES(spytest::Mood, "Calm", "Busy", "Gone")
