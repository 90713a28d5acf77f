/*
 * Reads the built game's scene files and checks that the levels carrying a HiddenObjectManager
 * hold the panels, buttons and references a player needs to finish, pause and leave them.
 * LevelCheck flattens a scene's object tree into a list of paths, then follows the references in
 * its managers through that list and collects a line for each problem. The first test expects no
 * problems in the shipped levels; the second breaks scenes in memory and expects the matching
 * line, which shows that the check can fail. The scene JSON has to outlive the check, which keeps
 * pointers into it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const std::filesystem::path kContent = SPYGLASS_BUILT_CONTENT;

// Parses without exceptions and accepts comments. A missing file or bad syntax gives a discarded
// value, which the first test asserts against before using a scene.
json ReadJson(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return json::parse(in, nullptr, false, true);
}

/// What a level of the game's own play system must carry so a player can finish it, leave it
/// and find their way in it; each missing piece is one line naming it.
class LevelCheck {
public:
    explicit LevelCheck(const json& scene)
    {
        for (const json& o : scene["objects"]) Index(o, "");
    }

    // Starts from an empty list, so a second call does not repeat earlier findings. Without a
    // finish manager it returns at once with that single problem; the orbit checks apply only when
    // some object has a CameraView3D.
    std::vector<std::string> Problems(const std::set<std::string>& scenes)
    {
        m_problems.clear();
        const json* finish = FirstComponent("GameFinishManager");
        if (!finish) {
            m_problems.push_back("no GameFinishManager");
            return m_problems;
        }
        CheckFinish(*finish);
        CheckPause(scenes);
        if (FirstComponent("CameraView3D")) CheckOrbitLevel();
        return m_problems;
    }

private:
    struct Node {
        const json* object;
        std::string path;
    };

    void Index(const json& o, const std::string& parent)
    {
        std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
        m_nodes.push_back({&o, path});
        // Pointers into the scene itself: value() would hand out copies.
        if (o.contains("children"))
            for (const json& child : o["children"]) Index(child, path);
    }

    /// A reference as the scene loader reads one: a full path, or a name anywhere.
    const Node* Resolve(const json& ref) const
    {
        if (!ref.is_string()) return nullptr;
        const std::string r = ref;
        // Paths are tried across the whole scene before names, so an exact path wins even over an
        // object listed earlier whose name matches. Among equal matches the first in scene order
        // is taken.
        for (const Node& n : m_nodes)
            if (n.path == r) return &n;
        for (const Node& n : m_nodes)
            if ((*n.object).value("name", "") == r) return &n;
        return nullptr;
    }

    static const json* Component(const json& object, const std::string& type)
    {
        if (!object.contains("components")) return nullptr;
        for (const json& c : object["components"])
            if (c.value("type", "") == type) return &c;
        return nullptr;
    }

    const json* FirstComponent(const std::string& type) const
    {
        for (const Node& n : m_nodes)
            if (const json* c = Component(*n.object, type)) return c;
        return nullptr;
    }

    // The slash keeps siblings apart: "Canvas/FinishPanel2" begins with "Canvas/FinishPanel" but
    // is not under it. An empty root would not mean the whole scene here, so HasButton tests for
    // it first.
    static bool Under(const Node& n, const std::string& root)
    {
        return n.path == root || n.path.starts_with(root + "/");
    }

    /// Whether a button under `root` (anywhere when empty, outside `outside` when given) calls
    /// `operation` of a `component` on an object that has one, with `arg` when given.
    bool HasButton(const std::string& root, const std::string& component, const std::string& operation,
                   const json& arg = nullptr, const std::string& outside = "") const
    {
        for (const Node& n : m_nodes) {
            if (!root.empty() && !Under(n, root)) continue;
            if (!outside.empty() && Under(n, outside)) continue;
            const json* button = Component(*n.object, "Button");
            if (!button) continue;
            // One listener that fits is enough. A null `arg` accepts whatever argument the
            // listener has, and a listener whose object does not resolve or lacks the component
            // does not count.
            for (const json& l : button->value("onClick", json::array())) {
                if (l.value("component", "") != component || l.value("operation", "") != operation) continue;
                if (!arg.is_null() && l.value("arg", json()) != arg) continue;
                const Node* target = Resolve(l.value("object", json()));
                if (target && Component(*target->object, component)) return true;
            }
        }
        return false;
    }

    // Reports a reference that leads nowhere and returns null, so a caller can go on to its other
    // checks and skip the ones that need this object.
    const Node* Need(const json& component, const std::string& field, const std::string& what)
    {
        const Node* n = Resolve(component.value(field, json()));
        if (!n) m_problems.push_back(field + ": no " + what);
        return n;
    }

    // References leave out the extension: "data/Lens" would be looked for as data/Lens.json. The
    // type is tested first because reading a non-string as a string throws.
    void NeedFile(const json& component, const std::string& field)
    {
        const json ref = component.value(field, json());
        if (!ref.is_string() || !std::filesystem::exists(kContent / (ref.get<std::string>() + ".json")))
            m_problems.push_back(field + ": no such content file");
    }

    // Collects as many problems as it can in one pass. Only a missing panel cuts it short, since
    // the last checks compare paths with the panel's.
    void CheckFinish(const json& finish)
    {
        const Node* panel = Need(finish, "gameFinishCanvas", "finish panel");
        const Node* time = Need(finish, "timeText", "time label");
        if (time && !Component(*time->object, "TextLabel")) m_problems.push_back("timeText: not a text label");
        const json stars = finish.value("stars", json::array());
        if (stars.size() != 3) m_problems.push_back("stars: not three");
        for (const json& s : stars)
            if (const Node* n = Resolve(s); !n || !Component(*n->object, "UIImage"))
                m_problems.push_back("stars: " + s.dump() + " is no image");
        if (finish.value("starSprites", json::array()).size() != 2) m_problems.push_back("starSprites: not two");
        const json limits = finish.value("timeThresholds", json::array());
        // {45, 90, 150} passes; {90, 45, 150} does not, because the second limit is below the
        // first.
        if (limits.size() != 3 || !std::is_sorted(limits.begin(), limits.end()))
            m_problems.push_back("timeThresholds: not three ascending limits");
        if (const Node* sound = Need(finish, "victorySound", "victory sound");
            sound && !Component(*sound->object, "AudioSource"))
            m_problems.push_back("victorySound: no audio source");
        if (!panel) return;
        if (time && !Under(*time, panel->path)) m_problems.push_back("timeText: not on the finish panel");
        if (!HasButton(panel->path, "GameFinishManager", "LoadNextLevel"))
            m_problems.push_back("finish panel: no next button");
        if (!HasButton(panel->path, "SceneLoader", "Load", "Menu"))
            m_problems.push_back("finish panel: no menu button");
    }

    void CheckPause(const std::set<std::string>& scenes)
    {
        const json* pause = FirstComponent("PauseMenu");
        if (!pause) {
            m_problems.push_back("no PauseMenu");
            return;
        }
        if (!scenes.contains(pause->value("menuScene", "Menu"))) m_problems.push_back("menuScene: not a shipped scene");
        const Node* panel = Need(*pause, "pausePanel", "pause panel");
        if (!panel) return;
        // The panel's path is passed as the excluded part, so a pause button on the pause panel
        // itself does not count.
        if (!HasButton("", "PauseMenu", "Pause", nullptr, panel->path)) m_problems.push_back("no pause button");
        if (!HasButton(panel->path, "PauseMenu", "Resume")) m_problems.push_back("pause panel: no resume button");
        if (!HasButton(panel->path, "PauseMenu", "BackToMenu")) m_problems.push_back("pause panel: no menu button");
    }

    void CheckOrbitLevel()
    {
        if (!HasButton("", "CameraView3D", "ResetView")) m_problems.push_back("no centre-the-view button");
        const json* magnifier = FirstComponent("MagnifierController");
        if (!magnifier) {
            m_problems.push_back("no magnifier");
            return;
        }
        Need(*magnifier, "mainCamera", "camera");
        Need(*magnifier, "cameraView", "orbit camera");
        Need(*magnifier, "magnifierCounterText", "count label");
        Need(*magnifier, "refillCanvas", "refill panel");
        NeedFile(*magnifier, "highlightMaterial");
        NeedFile(*magnifier, "originalMaterial");
        NeedFile(*magnifier, "magnifierData");
        if (!HasButton("", "MagnifierController", "OnMagnifierClick")) m_problems.push_back("no magnifier button");
    }

    // The scene's objects in index order, parents before children. The pointers stay good only
    // while the scene's JSON is neither changed nor destroyed.
    std::vector<Node> m_nodes;
    std::vector<std::string> m_problems;
};

std::vector<std::string> SceneList()
{
    std::vector<std::string> names;
    const json list = ReadJson(kContent / "scenes.json");
    for (const json& n : list["scenes"]) names.push_back(n);
    return names;
}

// Looks at top-level objects only, so the manager has to sit on one of them for the level to be
// recognised.
bool IsOwnLevel(const json& scene)
{
    for (const json& o : scene["objects"])
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "HiddenObjectManager") return true;
    return false;
}

} // namespace

TEST(ShippedLevelContent, EveryLevelOfTheOwnPlaySystemCanBeFinishedPausedAndLeft)
{
    const std::vector<std::string> names = SceneList();
    const std::set<std::string> scenes(names.begin(), names.end());
    std::vector<std::string> own;
    // The position in the shipped list serves as the build index. A level joins the own list
    // before the comparison, so the first must be at 1; levels at 1, 2 and 4 would fail at the
    // last, where i is 4 but the list holds 3.
    for (std::size_t i = 0; i < names.size(); ++i) {
        json scene = ReadJson(kContent / "scenes" / (names[i] + ".json"));
        ASSERT_FALSE(scene.is_discarded()) << names[i];
        if (!IsOwnLevel(scene)) continue;
        own.push_back(names[i]);
        // Each level's next is the scene after it: the levels stand together from build index 1.
        EXPECT_EQ(i, own.size()) << names[i] << " is not right after the level before it";
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(LevelCheck(scene).Problems(scenes), std::vector<std::string>{});
    }
    // Pins the names, because a level that lost its manager would be skipped by the loop and pass
    // unnoticed.
    EXPECT_EQ(own, (std::vector<std::string>{"Level1", "Level2", "Garden", "Street"}));
}

TEST(ShippedLevelContent, TheCheckNamesWhatABrokenLevelLacks)
{
    const std::vector<std::string> names = SceneList();
    const std::set<std::string> scenes(names.begin(), names.end());
    json none;
    auto manager = [&](json& scene, const std::string& type) -> json& {
        // Indexing adds a null "components" to an object without one; looping over null visits
        // nothing, here and in the check, so the result is unchanged.
        for (json& o : scene["objects"])
            for (json& c : o["components"])
                if (c["type"] == type) return c;
        ADD_FAILURE() << "no " << type;
        return none;
    };
    auto canvas = [&](json& scene) -> json& {
        for (json& o : scene["objects"])
            if (o["name"] == "Canvas") return o;
        ADD_FAILURE() << "no canvas";
        return none;
    };
    // Removes direct children only, by name. If no child has it, the scene stays whole and the
    // case fails for lack of its problem.
    auto drop = [](json& parent, const std::string& child) {
        json& kids = parent["children"];
        kids.erase(std::remove_if(kids.begin(), kids.end(), [&](const json& c) { return c["name"] == child; }),
                   kids.end());
    };
    struct Case {
        const char* level;
        std::function<void(json&)> breakIt;
        std::string problem;
    };
    std::vector<Case> cases = {
        {"Garden", [&](json& s) { manager(s, "GameFinishManager").erase("gameFinishCanvas"); },
         "gameFinishCanvas: no finish panel"},
        {"Garden", [&](json& s) { manager(s, "GameFinishManager")["timeText"] = "Canvas/Nothing"; },
         "timeText: no time label"},
        {"Garden",
         [&](json& s) {
             manager(s, "GameFinishManager")["timeThresholds"] = {90, 45, 150};
         },
         "timeThresholds: not three ascending limits"},
        {"Level2",
         [&](json& s) {
             for (json& o : canvas(s)["children"])
                 if (o["name"] == "FinishPanel") drop(o, "NextButton");
         },
         "finish panel: no next button"},
        {"Street", [&](json& s) { drop(canvas(s), "PauseButton"); }, "no pause button"},
        {"Level1", [&](json& s) { manager(s, "PauseMenu")["menuScene"] = "Nowhere"; },
         "menuScene: not a shipped scene"},
        {"Level1", [&](json& s) { drop(canvas(s), "CentreButton"); }, "no centre-the-view button"},
        {"Level2", [&](json& s) { drop(canvas(s), "MagnifierButton"); }, "no magnifier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        json scene = ReadJson(kContent / "scenes" / (std::string(c.level) + ".json"));
        c.breakIt(scene);
        std::vector<std::string> problems = LevelCheck(scene).Problems(scenes);
        // The whole line has to match, so "no magnifier" is not satisfied by "no magnifier
        // button"; other problems may stand beside it.
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end()) << json(problems).dump();
    }
}
