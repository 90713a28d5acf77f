/*
 * Loads a whole content folder into a headless world and turns what is wrong with it into lines of
 * text. A Checker first reads the assets, then the language settings, then takes the scenes one by
 * one: load, one step, then checks on the live objects through their field tables. Findings gather
 * in one list that drops repeats, while files that do not read gather in another. If that second
 * list has entries at the end, they become the error and the findings are not returned.
 */
#include "app/check/ContentChecker.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app/check/Reachability.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonFile.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "game/Scripts/Core/Model/QuarrowSetting.h"
#include "game/ambient/TrailerController.h"
#include "game/play/HiddenObject.h"

namespace spy::check {

namespace {

using Scripts::Core::Main::System::HiddenObj;
using Scripts::Core::Main::System::LevelManager;
using Scripts::Core::Model::GlobalSetting;
using Scripts::Core::Model::QuarrowSetting;

/// The drag-and-drop components, by their content names: read through their field tables.
constexpr std::string_view kDragObj = "Scripts.Core.Main.Utility.DragObj.DragObj";
constexpr std::string_view kDropRegion = "Scripts.Core.Main.Utility.Region.DropRegion";

/// A string field of a component, read through its type's field table; nullptr without one.
const std::string* StringField(const Component& c, std::string_view name)
{
    // Both a missing field and a field of another kind give nullptr, so callers have to test the
    // result before they read it.
    const FieldInfo* f = c.GetType().FindField(name);
    if (!f || f->type->kind != FieldKind::String) return nullptr;
    // The address function of a field takes a mutable Object pointer, hence the const_cast; the
    // string is only read. The pointer leads into the component and lasts no longer than it does.
    return static_cast<const std::string*>(f->address(const_cast<Object*>(static_cast<const Object*>(&c))));
}

// Visits the object before its children, depth first, and goes into inactive objects too. The
// visitors here leave the tree as it is, which the walk by child index relies on.
void ForEachObject(SceneObject& object, const std::function<void(SceneObject&)>& visit)
{
    visit(object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) ForEachObject(*object.Child(i), visit);
}

// Good for one run: the lists and sets gather over the whole run, and Run moves the findings out
// at its end. CheckContent makes a new one for each call.
class Checker {
public:
    explicit Checker(const CheckOptions& options) : m_options(options) {}

    Result<std::vector<std::string>> Run(const std::filesystem::path& content)
    {
        // Components log what is missing as they start; the findings say it once, better.
        LogCapture quiet;
        // The guard below switches the echo back on at every way out, the early returns included.
        // It sets true whatever the setting was before the run.
        Log::SetEcho(false);
        struct EchoBack {
            ~EchoBack() { Log::SetEcho(true); }
        } echoBack;

        HeadlessConfig config;
        config.content = content;
        auto made = CreateHeadlessWorld(std::move(config));
        if (!made) return made.GetError();
        HeadlessWorld hw = std::move(made).Value();
        ContentLibrary& library = *hw.content;
        // The library gets the address of m_unresolved, which outlives it because the world and
        // its library are local to Run. It is handed over before the first load, so the asset pass
        // is covered as well.
        library.CollectUnresolved(&m_unresolved);
        if (!m_options.generatedFolder.empty()) library.SetGeneratedFolder(m_options.generatedFolder);

        // The order counts: the languages have to be known before the first scene is checked, as
        // CheckLanguageLists compares with them.
        LoadAssets(library);
        TakeUnresolved();
        ReadLanguages(library);

        World& world = *hw.world;
        const std::vector<std::string>& scenes = library.SceneList();
        // The position in the scene list is the build index that LoadSceneNow takes, so a skipped
        // scene does not shift the ones after it.
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            std::string file = (library.Root() / "scenes" / (scenes[i] + ".json")).string();
            std::error_code ec;
            // A listed scene without a file is a finding and not unreadable content: the run can
            // still end with status 1 and show everything else.
            if (!std::filesystem::exists(file, ec)) {
                Add(fmt::format("{}: scene \"{}\" (build index {}): no file {}",
                                (library.Root() / "scenes.json").string(), scenes[i], i, file));
                continue;
            }
            auto loaded = world.LoadSceneNow(static_cast<int>(i));
            TakeUnresolved();
            // A scene that does not read is reported with every other one, and the rest goes on.
            if (!loaded) {
                m_unreadable.push_back(loaded.Message());
                continue;
            }
            // One frame, so the level stands as a player first sees it (start hooks have run).
            world.Step();
            // Taken a second time because the step runs start hooks, and what they leave
            // unresolved should stand among the lines of this scene.
            TakeUnresolved();
            CheckScene(file, world);
            CheckNextLevel(file, world, i, scenes);
        }
        // One unreadable file is enough to hold back the findings. The messages are joined by
        // newlines with none at the end, and CheckCommand splits them again to print one line
        // each.
        if (!m_unreadable.empty()) {
            std::string all;
            for (const std::string& line : m_unreadable) all += (all.empty() ? "" : "\n") + line;
            return MakeError(std::move(all));
        }
        // A member is not moved out by a plain return, so the move is spelled out to spare a copy.
        // It leaves m_lines spent.
        return std::move(m_lines);
    }

private:
    // The set answers whether a line was there before, and the vector keeps the order of first
    // appearance. The line is copied into the set and moved into the vector only when it is new.
    void Add(std::string line)
    {
        if (m_seen.insert(line).second) m_lines.push_back(std::move(line));
    }

    // Builds lines such as: FILE: object "Room/Car", component "HiddenObject", field
    // "uiElementName": PROBLEM. An empty component or field leaves out its part, which the
    // reachability findings use, since they concern no single field.
    void Add(const std::string& file, const SceneObject& object, std::string_view component, std::string_view field,
             const std::string& problem)
    {
        std::string line = fmt::format("{}: object \"{}\"", file, object.Path());
        if (!component.empty()) line += fmt::format(", component \"{}\"", component);
        if (!field.empty()) line += fmt::format(", field \"{}\"", field);
        Add(line + ": " + problem);
    }

    // Has to follow each step that loads something, or the messages would turn up among the lines
    // of a later scene. The vector is emptied and not replaced, since the library holds its
    // address.
    void TakeUnresolved()
    {
        for (Error& e : m_unresolved) Add(e.message);
        m_unresolved.clear();
    }

    /// Every JSON asset of the folder: the scene list, scenes and scenarios are not assets. One
    /// that does not read is noted, and the others are read all the same.
    void LoadAssets(ContentLibrary& library)
    {
        std::vector<std::string> paths;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(library.Root(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
            // The generic form has forward slashes on every platform, which the prefix tests below
            // rely on.
            std::string rel = std::filesystem::relative(it->path(), library.Root(), ec).generic_string();
            // The art pipeline's records (its catalogue of props, the flat levels' rectangles) are
            // read by the scene generators, not by the game.
            if (rel == "scenes.json" || rel.starts_with("scenes/") || rel.starts_with("scenarios/") ||
                rel.starts_with("art/"))
                continue;
            // Assets are loaded by path without extension, so the five characters of ".json" go:
            // "ui/main.json" becomes "ui/main".
            paths.push_back(rel.substr(0, rel.size() - 5));
        }
        // A directory walk has no fixed order. Sorting makes two runs over the same content report
        // in the same order.
        std::sort(paths.begin(), paths.end());
        for (const std::string& path : paths) {
            auto asset = library.LoadAsset(path);
            if (!asset) m_unreadable.push_back(asset.Message());
        }
    }

    /// A level whose way on leads nowhere: the game's own finish panel loads the scene after it in
    /// the list, a framework level the scene its manager names.
    void CheckNextLevel(const std::string& file, World& world, std::size_t index,
                        const std::vector<std::string>& scenes)
    {
        // Works in two parts. The first looks at live objects in every scene for a manager that
        // names its next scene; the second reads the scene file and applies to the last scene of
        // the list only.
        Scene* scene = world.ActiveScene();
        if (!scene) return;
        for (std::size_t r = 0; r < scene->RootCount(); ++r)
            ForEachObject(*scene->Root(r), [&](SceneObject& o) {
                if (auto* manager = o.GetComponent<LevelManager>()) {
                    // An empty name is let through: it names no scene, so there is nothing to look
                    // up. Any other has to equal an entry of the scene list exactly.
                    const std::string& next = manager->NextLevelName;
                    if (!next.empty() && std::find(scenes.begin(), scenes.end(), next) == scenes.end())
                        Add(file, o, LevelManager::StaticType().name, "NextLevelName",
                            fmt::format("no scene \"{}\" in the scene list: the next button leads nowhere", next));
                }
            });
        // With five scenes, index 3 returns here (4 < 5) and index 4 goes on (5 < 5 is false).
        if (index + 1 < scenes.size()) return;
        // The last scene of the list: a button bound to LoadNextLevel has nothing to load.
        auto doc = ParseJsonFile(file, file);
        if (!doc) return;
        // Searches the raw JSON, at any depth, for a node that carries both the operation and the
        // component name, so it needs no knowledge of where a button keeps its binding. It is a
        // std::function because the lambda calls itself.
        std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& node,
                                                                                  const std::string& path) {
            if (node.is_array()) {
                // An array adds nothing to the path: its elements belong to the object that holds
                // it.
                for (const nlohmann::json& child : node) walk(child, path);
                return;
            }
            if (!node.is_object()) return;
            // The path grows only at nodes with a string name and a components entry, which is how
            // a scene object is told from other named records. Under "Canvas", a node "Next" gives
            // "Canvas/Next".
            std::string here = path;
            if (auto name = node.find("name"); name != node.end() && name->is_string() && node.contains("components"))
                here = path.empty() ? name->get<std::string>() : path + "/" + name->get<std::string>();
            // The null default makes a missing key compare unequal, so nodes without these entries
            // need no test of their own.
            if (node.value("operation", nlohmann::json()) == "LoadNextLevel" &&
                node.value("component", nlohmann::json()) == "GameFinishManager")
                Add(fmt::format("{}: object \"{}\": its button loads the next level, but \"{}\" is the last scene "
                                "of the scene list (build index {})",
                                file, here, scenes[index], index));
            for (const auto& [key, value] : node.items()) walk(value, here);
        };
        walk(doc.Value(), "");
    }

    void ReadLanguages(ContentLibrary& library)
    {
        // Set before the early returns, because CheckLanguageLists names this file in its message
        // when there are no settings.
        m_settingsFile = library.FileFor(GlobalSetting::GlobalQuarrowSettingPath).string();
        std::error_code ec;
        // Missing settings are no finding by themselves. They become one when a component has
        // multi-language entries, which m_haveSettings, still false, brings about.
        if (!std::filesystem::exists(m_settingsFile, ec)) return;
        auto asset = library.LoadAsset(GlobalSetting::GlobalQuarrowSettingPath, &QuarrowSetting::StaticType());
        if (!asset) return;
        // The cast relies on the type handed to LoadAsset in the call above.
        const auto* settings = static_cast<const QuarrowSetting*>(asset.Value());
        m_languages = settings->LanguagesKey;
        m_haveSettings = true;
        // The empty list is handled first, so size() - 1 in the other message cannot wrap around.
        // With three languages the positions 0 to 2 pass, and 3 or -1 is reported.
        if (m_languages.empty())
            Add(fmt::format("{}: component \"QuarrowSetting\", field \"LanguagesKey\": no languages", m_settingsFile));
        else if (settings->DefaultLanguagesIndex < 0 ||
                 settings->DefaultLanguagesIndex >= static_cast<std::int32_t>(m_languages.size()))
            Add(fmt::format("{}: component \"QuarrowSetting\", field \"DefaultLanguagesIndex\": {} is not a position "
                            "in LanguagesKey (0 to {})",
                            m_settingsFile, settings->DefaultLanguagesIndex, m_languages.size() - 1));
    }

    // Goes over the scene twice: first to gather the names of all drop regions, then to check the
    // objects. In a single pass, a draggable object that comes before its region would be reported
    // wrongly.
    void CheckScene(const std::string& file, World& world)
    {
        // The regions a draggable object can be dropped on, by name, in this scene.
        m_regions.clear();
        std::vector<SceneObject*> roots;
        for (Scene* scene : {world.ActiveScene(), &world.PersistentScene()}) {
            if (!scene) continue;
            for (std::size_t i = 0; i < scene->RootCount(); ++i) {
                SceneObject* root = scene->Root(i);
                // Region names are taken from persistent roots on every scene, before the test
                // that skips roots already checked. An object of a later scene may be dropped on a
                // region that an earlier scene brought along.
                ForEachObject(*root, [&](SceneObject& o) {
                    for (std::size_t c = 0; c < o.ComponentCount(); ++c)
                        if (o.ComponentAt(c)->GetType().name == kDropRegion)
                            if (const std::string* name = StringField(*o.ComponentAt(c), "RegionName"))
                                m_regions.insert(*name);
                });
                // Persistent objects are checked with the scene that brought them.
                if (scene == &world.PersistentScene() &&
                    !m_persistentSeen.insert({root->Id().slot, root->Id().generation}).second)
                    continue;
                roots.push_back(root);
            }
        }
        // Inactive objects are checked too; checks that need an active one test for it themselves.
        for (SceneObject* root : roots) ForEachObject(*root, [&](SceneObject& o) { CheckObject(file, o); });
        if (!m_options.reachability) return;
        // Runs last, on the scene as the checks above left it, and adds its lines with no field
        // name.
        for (const Unreachable& u : FindUnreachable(world)) Add(file, *u.object, u.component, "", u.reason);
    }

    void CheckObject(const std::string& file, SceneObject& object)
    {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& c = *object.ComponentAt(i);
            const TypeInfo& type = c.GetType();
            for (const FieldInfo* f : type.AllFields()) {
                // The kind is tested before getReference is called, as the function belongs to
                // reference fields. Only fields marked as required are reported when empty.
                if (f->required && f->type->kind == FieldKind::Reference &&
                    !f->type->getReference(f->address(static_cast<Object*>(&c))))
                    Add(file, object, type.name, f->name, "required reference is empty");
            }
            // The component itself is the outermost record, so the prefix starts empty and grows
            // with each record inside it.
            CheckLanguageLists(file, object, c, type, static_cast<Object*>(&c), "");
            if (auto* hidden = dynamic_cast<HiddenObject*>(&c)) CheckKindCounter(file, object, *hidden);
            if (auto* target = dynamic_cast<HiddenObj*>(&c)) CheckTarget(file, object, *target);
            // Compared by type name because this component is reached through its field table and
            // not through a C++ class.
            if (type.name == kDragObj) CheckDropRegion(file, object, c);
            if (auto* trailer = dynamic_cast<TrailerController*>(&c)) {
                const SceneObject* hitch = trailer->hitchPoint.Get();
                // The hitch point is compared with the trailer's own object and then with
                // everything below it. An empty hitch point passes here.
                if (hitch && (hitch == &object || hitch->IsDescendantOf(object)))
                    Add(file, object, type.name, "hitchPoint",
                        fmt::format("\"{}\" is the trailer or one of its children: the hitch correction would lift "
                                    "the trailer every frame; the hitch point belongs to the car",
                                    hitch->Path()));
            }
        }
    }

    /// Lists of multi-language records (records with a LanguageKey) in a component's fields and
    /// the records inside them: each needs an entry for every language of the settings asset.
    void CheckLanguageLists(const std::string& file, const SceneObject& object, const Component& c,
                            const TypeInfo& type, void* owner, const std::string& prefix)
    {
        for (const FieldInfo* f : type.AllFields()) {
            if (f->state) continue;
            void* address = f->address(owner);
            const FieldType& ft = *f->type;
            std::string name = prefix + std::string(f->name);
            // A nested record is checked as its own owner, while object and component stay the
            // same for the report. The name gains a dot, as in "Info.Texts".
            if (ft.kind == FieldKind::Struct) {
                CheckLanguageLists(file, object, c, *ft.type, address, name + ".");
                continue;
            }
            // Past this line the field is an array of records; plain values and arrays of plain
            // values hold no language entries.
            if (ft.kind != FieldKind::Array || ft.element->kind != FieldKind::Struct) continue;
            const TypeInfo& record = *ft.element->type;
            const std::size_t count = ft.arraySize(address);
            // A record type counts as multi-language when it has a string field LanguageKey,
            // whatever else it holds.
            if (const FieldInfo* key = record.FindField("LanguageKey"); key && key->type->kind == FieldKind::String) {
                // A target's tooltips are only read once its tooltips are switched on.
                const auto* target = dynamic_cast<const HiddenObj*>(&c);
                // The exemption covers just the target's own Tooltips field, hence the empty
                // prefix. Lists of other names, or deeper inside other records, are still
                // compared.
                if (!(target && prefix.empty() && f->name == "Tooltips" && !target->EnableTooltip)) {
                    // Repeated keys fall together in the set. If the settings list "en" and "de"
                    // and the entries are "en" and "en", one line reports "de"; an empty list
                    // gives a line for each language.
                    std::set<std::string> keys;
                    for (std::size_t i = 0; i < count; ++i)
                        keys.insert(*static_cast<const std::string*>(key->address(ft.arrayElement(address, i))));
                    // Without settings m_languages is empty, so the loop after this reports
                    // nothing and this line is the only one for the list.
                    if (!m_haveSettings)
                        Add(file, object, c.GetType().name, name,
                            fmt::format("multi-language entries, but no settings asset {} lists the languages",
                                        m_settingsFile));
                    for (const std::string& language : m_languages)
                        if (!keys.count(language))
                            Add(file, object, c.GetType().name, name,
                                fmt::format("no entry for the language \"{}\"", language));
                }
            }
            // Runs for every array of records, multi-language or not, since lists may nest. The
            // index goes into the name, as in "Steps[2].Texts".
            for (std::size_t i = 0; i < count; ++i)
                CheckLanguageLists(file, object, c, record, ft.arrayElement(address, i),
                                   fmt::format("{}[{}].", name, i));
        }
    }

    void CheckKindCounter(const std::string& file, SceneObject& object, const HiddenObject& hidden)
    {
        // Reported for inactive objects as well, since an empty name stays wrong whenever the
        // object starts. The tests after it need an active object.
        if (hidden.uiElementName.empty()) {
            Add(file, object, "HiddenObject", "uiElementName",
                "empty: the object never registers, so the level neither counts nor waits for it");
            return;
        }
        // The counter is looked up among active objects when the object starts.
        if (!object.IsActiveInHierarchy()) return;
        // Looks in the current world, so it has to run while the scene is loaded and after its
        // first step. The label may sit on the element or on an object below it.
        SceneObject* element = World::Current().FindObject(hidden.uiElementName);
        if (!element)
            Add(file, object, "HiddenObject", "uiElementName",
                fmt::format("kind \"{}\": no active UI object \"{}\" shows its counter", hidden.objectType,
                            hidden.uiElementName));
        else if (!element->GetComponentInChildren<TextLabel>())
            Add(file, object, "HiddenObject", "uiElementName",
                fmt::format("kind \"{}\": the counter \"{}\" has no text label", hidden.objectType, element->Path()));
    }

    void CheckTarget(const std::string& file, SceneObject& object, const HiddenObj& target)
    {
        // A target without a picture of its own took its sprite renderer's when it was created.
        if (!target.UISprite.Get())
            Add(file, object, HiddenObj::StaticType().name, "UISprite",
                "no icon: no picture, and no sprite renderer to take one from");
        // The rest concerns targets found by dragging; for the other ways of finding one, the icon
        // is all that is checked.
        if (target.hiddenObjFoundType != Scripts::Core::Model::HiddenObjFoundType::Drag) return;
        const TypeInfo* drag = TypeRegistry::Find(kDragObj);
        bool draggable = false;
        // Types derived from the drag component count as well. If the registry does not know the
        // type, drag is null, the loop does not run and the target is reported.
        for (std::size_t i = 0; drag && i < object.ComponentCount(); ++i)
            draggable = draggable || object.ComponentAt(i)->GetType().IsA(*drag);
        if (!draggable)
            Add(file, object, HiddenObj::StaticType().name, "hiddenObjFoundType",
                "a Drag target without a DragObj: it can never be dragged to a drop region");
    }

    void CheckDropRegion(const std::string& file, SceneObject& object, const Component& drag)
    {
        const std::string* name = StringField(drag, "DropRegionName");
        // A component without such a string field has nothing to compare. m_regions has to hold
        // the regions of the scene at hand, which the first pass of CheckScene sees to.
        if (!name || m_regions.count(*name)) return;
        // Names match exactly, so an empty one only drops onto a region with no name either.
        Add(file, object, drag.GetType().name, "DropRegionName",
            name->empty() ? std::string("empty, and no DropRegion in the scene is unnamed: it can never be dropped")
                          : fmt::format("no DropRegion named \"{}\" in the scene", *name));
    }

    CheckOptions m_options;
    // Filled by the library through the pointer given in Run, and emptied by TakeUnresolved.
    std::vector<Error> m_unresolved;
    // Messages of assets and scenes that do not read; a single entry turns the result of Run into
    // an error.
    std::vector<std::string> m_unreadable;
    std::vector<std::string> m_lines;
    std::set<std::string> m_seen;
    std::string m_settingsFile;
    std::vector<std::string> m_languages;
    // Set together with m_languages, and tells a settings asset with no languages from no settings
    // asset at all.
    bool m_haveSettings = false;
    std::set<std::string> m_regions;
    // Slot and generation of the persistent roots already checked. Without it, objects that live
    // on would be reported again under the file of each later scene.
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_persistentSeen;
};

} // namespace

// The Checker keeps its own copy of the options, and its findings are moved out before it goes.
Result<std::vector<std::string>> CheckContent(const std::filesystem::path& content, const CheckOptions& options)
{
    Checker checker(options);
    return checker.Run(content);
}

} // namespace spy::check
