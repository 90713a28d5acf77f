/*
 * Checks and runs scripts that edit a scene step by step. CheckScript looks at the form of the
 * whole script without touching a session; RunScript relies on that check and reads the values
 * without testing their types again, so it must be given a script that passed. RunScript carries
 * one selected object from step to step, turns each step into one call on the session or
 * AddPictureTarget, and stops at the first that fails. The report is drawn from the session's own
 * list of changes, not from the steps.
 */
#include "app/edit/EditScript.h"

#include <filesystem>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "app/edit/EditSession.h"
#include "app/edit/NewFlatLevel.h"

namespace spy::edit {

using nlohmann::json;

namespace {

// Gives the array of steps from either form of script. The script must have passed the first tests
// of CheckScript: looking up a missing "steps" in a const json object is undefined.
const json& Steps(const json& script) { return script.is_array() ? script : script["steps"]; }

bool IsVec3(const json& v)
{
    if (!v.is_array() || v.size() != 3) return false;
    for (const json& n : v)
        if (!n.is_number()) return false;
    return true;
}

/// What is wrong with one step's form, or empty.
std::string StepProblem(const json& step)
{
    // Exactly one key makes begin() valid below and leaves no doubt which step is meant;
    // {"select": "Cup", "delete": true} is refused.
    if (!step.is_object() || step.size() != 1) return "a step is an object of one key";
    const std::string key = step.begin().key();
    const json& v = step.begin().value();
    // Finds the first key of the value that the step does not know, so that a misspelt optional
    // key is reported instead of being ignored. It iterates v by key, so v must already be known
    // to be an object.
    auto onlyKeys = [&](std::initializer_list<const char*> allowed) -> std::string {
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool known = false;
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) return fmt::format("\"{}\" has no key \"{}\"", key, it.key());
        }
        return {};
    };
    if (key == "select") return v.is_string() ? "" : "\"select\" takes an object's path";
    if (key == "set") {
        if (!v.is_object()) return "\"set\" takes {\"component\", \"field\", \"value\"}";
        if (std::string p = onlyKeys({"component", "field", "value", "index"}); !p.empty()) return p;
        if (!v.contains("component") || !v["component"].is_string()) return "\"set\" names its \"component\"";
        if (!v.contains("field") || !v["field"].is_string()) return "\"set\" names its \"field\"";
        if (!v.contains("value")) return "\"set\" gives a \"value\"";
        // is_number_unsigned refuses both -1 and 1.0. The upper bound of 1000 is part of the test,
        // though the message speaks of the lower one.
        if (v.contains("index") && (!v["index"].is_number_unsigned() || v["index"].get<std::uint64_t>() > 1000))
            return "\"index\" is a whole number from 0";
        return {};
    }
    if (key == "move") return IsVec3(v) ? "" : "\"move\" takes [dx, dy, dz]";
    if (key == "duplicate" || key == "delete" || key == "save")
        return v == json(true) ? "" : fmt::format("\"{}\" takes true", key);
    if (key == "add") {
        if (!v.is_object()) return "\"add\" takes {\"blueprint\" or \"model\", \"name\", \"position\"}";
        if (std::string p = onlyKeys({"blueprint", "model", "name", "position"}); !p.empty()) return p;
        // The two are equal when both keys are there or neither is; one of them has to be given,
        // and not both.
        if (v.contains("blueprint") == v.contains("model")) return "\"add\" takes one of \"blueprint\" and \"model\"";
        const json& path = v.contains("blueprint") ? v["blueprint"] : v["model"];
        if (!path.is_string()) return "\"add\" takes the blueprint's or model's content path";
        if (v.contains("name") && !v["name"].is_string()) return "\"name\" is a string";
        if (v.contains("position") && !IsVec3(v["position"])) return "\"position\" is [x, y, z]";
        return {};
    }
    if (key == "findable") {
        // False takes the findable away; true is not a form of this step and fails the object test
        // below.
        if (v == json(false)) return {};
        if (!v.is_object() || v.size() != 1) return "\"findable\" takes {\"kind\": NAME}, {\"target\": N} or false";
        if (std::string p = onlyKeys({"kind", "target"}); !p.empty()) return p;
        if (v.contains("kind") && !v["kind"].is_string()) return "\"kind\" is a name";
        if (v.contains("target") && !v["target"].is_number_unsigned())
            return "\"target\" is a place in the list, from 0";
        return {};
    }
    if (key == "region") {
        if (!v.is_object()) return "\"region\" takes {\"name\", \"rect\": [x, y, width, height]}";
        if (std::string p = onlyKeys({"name", "rect"}); !p.empty()) return p;
        if (!v.contains("name") || !v["name"].is_string()) return "\"region\" names its target";
        bool rect = v.contains("rect") && v["rect"].is_array() && v["rect"].size() == 4;
        // The loop stops at the first entry that is no number, and does not index at all when
        // "rect" is missing or has another length.
        for (std::size_t i = 0; rect && i < 4; ++i) rect = v["rect"][i].is_number();
        return rect ? "" : "\"rect\" is [x, y, width, height] in the picture's pixels";
    }
    // The upper bound of 1,000,000 also lets RunScript narrow the count to an int without loss.
    if (key == "undo" || key == "redo")
        return v.is_number_unsigned() && v.get<std::uint64_t>() >= 1 && v.get<std::uint64_t>() <= 1'000'000
                   ? ""
                   : fmt::format("\"{}\" takes a number of steps, from 1", key);
    return fmt::format("unknown step \"{}\"", key);
}

} // namespace

std::string CheckScript(const json& script)
{
    // Guards the lookup of "steps" in the next test and in Steps: past this line an object has
    // that one key and no other.
    if (script.is_object() && (script.size() != 1 || !script.contains("steps")))
        return "a script is an array of steps, or {\"steps\": [...]}";
    if (!script.is_array() && !(script.is_object() && script["steps"].is_array()))
        return "a script is an array of steps, or {\"steps\": [...]}";
    const json& steps = Steps(script);
    // Steps are counted from 1 in messages, here and in RunScript: the entry at index 0 is "step
    // 1".
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (std::string problem = StepProblem(steps[i]); !problem.empty())
            return fmt::format("step {}: {}", i + 1, problem);
    return {};
}

ScriptOutcome RunScript(EditSession& session, const json& script, const std::string& shown)
{
    ScriptOutcome outcome;
    // The selection is held as a key, since the session may build its outline anew after a change
    // and the objects of the old outline are then gone.
    std::optional<ObjectKey> selected;
    json saved = nullptr;
    const json& steps = Steps(script);
    // A failing step sets exitCode, which ends the loop here; the `continue` after a failure comes
    // back to this test. Edits made by earlier steps stay in the session.
    for (std::size_t i = 0; i < steps.size() && outcome.exitCode == 0; ++i) {
        const std::string key = steps[i].begin().key();
        const json& v = steps[i].begin().value();
        auto fail = [&](const std::string& what) {
            outcome.exitCode = 1;
            outcome.error = fmt::format("step {} ({}): {}", i + 1, key, what);
        };
        // A selection that an undo took away is no selection.
        OutlineObject* object = selected ? session.Outline().Find(*selected) : nullptr;
        // Forgetting the key as well means that a later redo, which brings the object back, does
        // not bring the selection back.
        if (!object) selected.reset();
        auto needSelection = [&]() {
            if (!object) fail("no object is selected");
            return object != nullptr;
        };
        if (key == "select") {
            std::string problem;
            OutlineObject* found = session.Outline().Find(v.get<std::string>(), &problem);
            if (!found) {
                fail(problem);
                continue;
            }
            selected = found->Key();
        } else if (key == "set") {
            if (!needSelection()) continue;
            // Without "index" the first component of that type is meant.
            auto r = session.Set(*selected, v["component"].get<std::string>(), v.value("index", std::size_t{0}),
                                 v["field"].get<std::string>(), v["value"]);
            if (!r) fail(r.Message());
        } else if (key == "move") {
            if (!needSelection()) continue;
            auto r = session.Move(*selected, Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
            if (!r) fail(r.Message());
        } else if (key == "duplicate") {
            if (!needSelection()) continue;
            auto r = session.Duplicate(*selected);
            if (!r)
                fail(r.Message());
            else
                selected = r.Value();
        } else if (key == "delete") {
            if (!needSelection()) continue;
            auto r = session.Delete(*selected);
            if (!r)
                fail(r.Message());
            else
                selected.reset();
        } else if (key == "add") {
            const bool model = v.contains("model");
            const std::string path = v[model ? "model" : "blueprint"].get<std::string>();
            const std::string extension = std::filesystem::path(path).extension().string();
            // The extension has to agree with the key used: "model" with "a.glb" passes, "model"
            // with "a.json" and "blueprint" with "a.glb" fail. Past this test both kinds of path
            // go through the same Add.
            if (model != (extension == ".gltf" || extension == ".glb")) {
                fail(model ? fmt::format("\"{}\" is not a glTF model (.gltf or .glb)", path)
                           : fmt::format("\"{}\" is a model: add it as \"model\"", path));
                continue;
            }
            Vec3 position(0.0f);
            if (v.contains("position"))
                position =
                    Vec3(v["position"][0].get<float>(), v["position"][1].get<float>(), v["position"][2].get<float>());
            const std::string name = v.value("name", std::filesystem::path(path).stem().string());
            ObjectKey parentKey;
            // The new object becomes a sibling of the selected one, not its child. With no
            // selection, or with one at the root, it goes to the root.
            const bool underParent = object && object->parent;
            if (underParent) parentKey = object->parent->Key();
            auto r = session.Add(underParent ? &parentKey : nullptr, path, name, position);
            if (!r)
                fail(r.Message());
            else
                selected = r.Value();
        } else if (key == "findable") {
            if (!needSelection()) continue;
            Findable findable;
            if (v == json(false))
                findable.off = true;
            else if (v.contains("kind"))
                findable.kind = v["kind"].get<std::string>();
            else
                findable.target = static_cast<long>(v["target"].get<std::uint64_t>());
            auto r = session.SetFindable(*selected, findable);
            if (!r) fail(r.Message());
        } else if (key == "region") {
            const json& r = v["rect"];
            auto made =
                AddPictureTarget(session, v["name"].get<std::string>(),
                                 Vec4(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()));
            if (!made)
                fail(made.Message());
            else
                selected = made.Value();
        } else if (key == "undo" || key == "redo") {
            const int wanted = static_cast<int>(v.get<std::uint64_t>());
            // A count larger than the history fails the step, but the steps that could be undone
            // or redone stay so: "undo": 5 after two edits undoes both and then reports the
            // failure.
            const int done = key == "undo" ? session.Undo(wanted) : session.Redo(wanted);
            if (done < wanted)
                fail(fmt::format("only {} step{} to {}", done, done == 1 ? "" : "s", key == "undo" ? "undo" : "redo"));
        } else if (key == "save") {
            // Refuse makes the save fail when the file is no longer what the session last read or
            // wrote, instead of overwriting what someone else put there.
            auto r = session.Save(OnDiskChange::Refuse);
            if (!r)
                fail(r.Message());
            else
                saved = shown;
        }
    }
    // The report is made after a failed step too. It lists the edits in force at that moment, and
    // "saved" names the file if an earlier step had saved it.
    nlohmann::ordered_json changes = nlohmann::ordered_json::array();
    for (const Change& change : session.Changes()) changes.push_back(change.ToJson());
    outcome.report = nlohmann::ordered_json::object();
    outcome.report["changes"] = std::move(changes);
    outcome.report["saved"] = saved;
    return outcome;
}

} // namespace spy::edit
