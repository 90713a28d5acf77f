/*
 * Turns content paths into assets and scene files into object trees, and owns each asset it loads.
 * LoadAsset answers from the built-ins or from m_assets, and otherwise hands over to the file,
 * blueprint or JSON loader, which stores its result under a key before returning a raw pointer.
 * Scenes and JSON blueprints are first measured by CountObjects, then built by a ContentBuilder,
 * whose Resolve runs after the objects exist. Loading is recursive, since counting and building
 * can load further assets; m_loading, m_nesting and m_objectsThisLoad carry the limits across
 * those inner calls.
 */
#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "engine/content/Blueprint.h"
#include "engine/content/GltfBlueprint.h"
#include "engine/content/detail/ContentBuilder.h"
#include "engine/content/detail/ContentJson.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace spy {

using nlohmann::json;

namespace {

// Points to the library opened last, without owning it; whoever called Open does.
ContentLibrary* g_library = nullptr;

// A local static is built on first use, so a loader can be registered even while other globals are
// still being initialised.
std::map<std::string, FileAssetLoader, std::less<>>& FileLoaders()
{
    static std::map<std::string, FileAssetLoader, std::less<>> loaders;
    return loaders;
}

std::map<std::string, FileBlueprintLoader, std::less<>>& BlueprintLoaders()
{
    static std::map<std::string, FileBlueprintLoader, std::less<>> loaders;
    return loaders;
}

// "Hero.GLB" gives ".glb". The loader tables are searched with this form, so their keys need the
// dot and lower case. The lambda takes unsigned char because std::tolower is undefined for
// negative values.
std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ext;
}

// The pointers are not owned: whoever registers a built-in keeps it alive as long as it can be
// looked up.
std::map<std::string, Asset*, std::less<>>& Builtins()
{
    static std::map<std::string, Asset*, std::less<>> builtins;
    return builtins;
}

/// Loaders of pictures, sounds and models open files by name: anything but a regular file is
/// refused first, since a FIFO would hold the load until something writes to it.
Result<void> ReadableContentFile(const std::filesystem::path& file)
{
    // With an error_code, status() reports a missing file through its result instead of throwing.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return MakeError(fmt::format("{}: no such file", file.string()));
    if (!std::filesystem::is_regular_file(status))
        return MakeError(fmt::format("{}: not a regular file (a FIFO, a device or a folder); content files are plain "
                                     "files",
                                     file.string()));
    return {};
}

bool IsImageExtension(std::string_view ext) { return ext == ".png" || ext == ".jpg" || ext == ".jpeg"; }

Result<std::unique_ptr<Asset>> LoadTextureFile(const std::filesystem::path& file, std::string_view path)
{
    int w = 0, h = 0;
    auto pixels = Texture::DecodeFile(file.string(), w, h);
    if (!pixels) return MakeError(fmt::format("{}: cannot read image", path));
    auto texture = std::make_unique<Texture>(w, h, std::move(pixels).Value());
    return std::unique_ptr<Asset>(std::move(texture));
}

} // namespace

// Checks the text of the path without looking at the disk. Whole parts are compared with "..", so
// "a..b/c" passes while "ui/../x" is refused although it would end up inside the folder. A zero
// byte is refused because file functions taking C strings would stop reading there, and a
// backslash because it separates folders on some systems.
bool IsContentRelative(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
    std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    return std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
}

ContentLibrary::ContentLibrary(std::filesystem::path root) : m_root(std::move(root)) {}

// A library that is no longer the current one leaves the pointer to its successor alone.
ContentLibrary::~ContentLibrary()
{
    if (g_library == this) g_library = nullptr;
}

ContentLibrary* ContentLibrary::Current() { return g_library; }

void ContentLibrary::LogError(const std::string& message) { Log::Error(message); }

// Registering an extension again replaces its loader.
void ContentLibrary::RegisterFileLoader(std::string extension, FileAssetLoader loader)
{
    FileLoaders()[std::move(extension)] = loader;
}

void ContentLibrary::RegisterBlueprintLoader(std::string extension, FileBlueprintLoader loader)
{
    BlueprintLoaders()[std::move(extension)] = loader;
}

// The prefix is added here, so "cube" is asked for as "builtin/cube"; LoadAsset and IsMissing look
// up the full name.
void ContentLibrary::RegisterBuiltin(std::string name, Asset* asset) { Builtins()["builtin/" + name] = asset; }

// Reads the list of scene names without opening the scenes themselves.
Result<std::unique_ptr<ContentLibrary>> ContentLibrary::Open(const std::filesystem::path& root)
{
    std::unique_ptr<ContentLibrary> lib(new ContentLibrary(root));
    std::string shown = (root / "scenes.json").string();
    auto doc = ParseJsonFile(root / "scenes.json", shown);
    if (!doc) return doc.GetError();
    const json& d = doc.Value();
    if (!d.is_object() || !d.contains("scenes") || !d["scenes"].is_array())
        return MakeError(fmt::format("{}: expected {{\"scenes\": [names...]}}", shown));
    for (const json& name : d["scenes"]) {
        if (!name.is_string()) return MakeError(fmt::format("{}: scene names must be strings", shown));
        if (!IsContentRelative(name.get<std::string>()))
            return MakeError(
                fmt::format("{}: scene name \"{}\" leaves the content folder", shown, name.get<std::string>()));
        lib->m_scenes.push_back(name.get<std::string>());
    }
    // Set once the whole list has passed, so a failed Open leaves the previous library current.
    g_library = lib.get();
    return lib;
}

// A path without an extension means a JSON file: "ui/button" becomes "ui/button.json" under the
// root, while "wall.png" stays as it is. The generated folder is not consulted.
std::string ContentLibrary::FileOf(std::string_view path) const
{
    std::filesystem::path p(path);
    if (!p.has_extension()) p += ".json";
    return (m_root / p).string();
}

// A file in the content folder wins over one of the same name in m_generated. When neither exists
// the content folder's path is returned, so messages name the place where the file is expected.
std::filesystem::path ContentLibrary::FileFor(std::string_view path) const
{
    std::filesystem::path p(path);
    if (!p.has_extension()) p += ".json";
    std::filesystem::path file = m_root / p;
    std::error_code ec;
    if (!m_generated.empty() && !std::filesystem::exists(file, ec) && std::filesystem::exists(m_generated / p, ec))
        return m_generated / p;
    return file;
}

// A path that leaves the content folder counts as not missing, so the caller goes on to LoadAsset
// and gets its error.
bool ContentLibrary::IsMissing(const std::string& path) const
{
    if (path.starts_with("builtin/")) return !Builtins().count(path);
    if (!IsContentRelative(path)) return false;
    std::error_code ec;
    return !std::filesystem::exists(FileFor(path), ec);
}

// One file can stand behind up to three entries: its own asset, the sprite made from it and its
// blueprint.
void ContentLibrary::Forget(std::string_view path)
{
    for (const std::string& key :
         {std::string(path), std::string(path) + "#sprite", std::string(path) + "#blueprint"}) {
        auto it = m_assets.find(key);
        if (it == m_assets.end()) continue;
        // Moved aside, not destroyed, because raw pointers to the asset were handed out; the next
        // LoadAsset of the path reads the file anew.
        m_forgotten.push_back(std::move(it->second));
        m_assets.erase(it);
    }
}

Result<std::vector<std::unique_ptr<SceneObject>>> ContentLibrary::BuildScene(std::string_view name)
{
    if (!IsContentRelative(std::string(name)))
        return MakeError(fmt::format("scene name \"{}\" leaves the content folder", name));
    std::string file = (m_root / "scenes" / (std::string(name) + ".json")).string();
    LoadScope load(*this);
    auto doc = ParseJsonFile(file, file);
    if (!doc) return doc.GetError();
    return BuildSceneDocument(doc.Value(), file);
}

// Any top-level key besides "objects" is an error, so a misspelt key is reported and not silently
// ignored.
Result<std::vector<std::unique_ptr<SceneObject>>> ContentLibrary::BuildSceneDocument(const json& d,
                                                                                     const std::string& file)
{
    LoadScope load(*this);
    if (!d.is_object()) return MakeError(fmt::format("{}: a scene file is a JSON object", file));
    for (auto it = d.begin(); it != d.end(); ++it)
        if (it.key() != "objects") return MakeError(fmt::format("{}: unknown key \"{}\"", file, it.key()));
    if (!d.contains("objects") || !d["objects"].is_array())
        return MakeError(fmt::format("{}: a scene needs an \"objects\" array", file));

    // Counting comes first so that an oversized scene is refused before any of its objects is
    // built. It also loads the blueprints the nodes name, so a broken one is reported here.
    std::size_t total = 0;
    for (const json& node : d["objects"]) {
        auto count = CountObjects(node, file);
        if (!count) return count.GetError();
        total += count.Value();
        if (total > kMaxObjectsPerLoad)
            return MakeError(fmt::format("{}: more than {} objects in one load (blueprint copies included)", file,
                                         kMaxObjectsPerLoad));
    }

    ContentBuilder builder(*this, file);
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<SceneObject*> scope;
    for (const json& node : d["objects"]) {
        auto built = builder.BuildNode(node, "");
        if (!built) return built.GetError();
        scope.push_back(built.Value().get());
        roots.push_back(std::move(built).Value());
    }
    // Resolve gets all the roots together, so it has to wait until the last one is built. If it
    // fails, `roots` destroys what was built.
    auto r = builder.Resolve(scope);
    if (!r) return r.GetError();
    return roots;
}

Result<std::unique_ptr<SceneObject>> ContentLibrary::BuildBlueprint(const Blueprint& blueprint)
{
    LoadScope load(*this);
    // A model blueprint makes its copy itself, without a ContentBuilder, so the limits on depth
    // and objects are applied here. With 3 levels already open and a model 4 deep, 7 is compared
    // with the limit.
    if (const auto* model = dynamic_cast<const GltfBlueprint*>(&blueprint)) {
        detail::Site site{blueprint.File(), "", "", ""};
        if (m_nesting + model->Depth() > kMaxNesting)
            return site.Fail(
                fmt::format("objects nested deeper than {} levels (blueprint copies included)", kMaxNesting));
        m_objectsThisLoad += model->CopyObjectCount();
        if (m_objectsThisLoad > kMaxObjectsPerLoad)
            return site.Fail(
                fmt::format("more than {} objects in one load (blueprint copies included)", kMaxObjectsPerLoad));
        return model->BuildCopy();
    }
    ContentBuilder builder(*this, blueprint.File());
    auto built = builder.BuildNode(blueprint.Tree(), "");
    if (!built) return built.GetError();
    // The scope is the copy's own root alone, unlike a scene, which passes all of its roots.
    auto r = builder.Resolve({built.Value().get()});
    if (!r) return r.GetError();
    return built;
}

Result<std::unique_ptr<SceneObject>> ContentLibrary::BuildObject(const nlohmann::json& node, std::string_view file)
{
    LoadScope load(*this);
    ContentBuilder builder(*this, std::string(file));
    auto built = builder.BuildNode(node, "");
    if (!built) return built.GetError();
    auto r = builder.Resolve({built.Value().get()});
    if (!r) return r.GetError();
    return built;
}

// The pointer stays owned by the library. A null `expected` accepts any type. Failures are not
// stored, so asking again tries the file again.
Result<Asset*> ContentLibrary::LoadAsset(std::string_view pathView, const TypeInfo* expected)
{
    std::string path(pathView);
    if (path.empty()) return MakeError("empty asset path");
    if (path.starts_with("builtin/")) {
        auto it = Builtins().find(path);
        if (it == Builtins().end()) return MakeError(fmt::format("no built-in asset \"{}\"", path));
        if (expected && !it->second->GetType().IsA(*expected))
            return MakeError(fmt::format("\"{}\" is a {}, not a {}", path, it->second->GetType().name, expected->name));
        return it->second;
    }
    if (!IsContentRelative(path)) return MakeError(fmt::format("asset path \"{}\" leaves the content folder", path));
    std::filesystem::path rel(path);

    // Has to come before the lookup by plain path: that entry may hold the same file's mesh, which
    // would fail the type check. Without a blueprint loader for the extension, the path goes on as
    // an ordinary file.
    if (rel.has_extension() && expected && expected->IsA(Blueprint::StaticType())) {
        auto loader = BlueprintLoaders().find(LowerExtension(rel));
        if (loader != BlueprintLoaders().end()) return LoadFileBlueprint(path, loader->second);
    }

    std::string key = path;
    // Asking for exactly Sprite with an image path makes a sprite around the picture. For
    // "ui/heart.png" the sprite is stored as "ui/heart.png#sprite" and the texture as
    // "ui/heart.png", so both can be loaded side by side.
    bool spriteOfImage = expected == &Sprite::StaticType() && IsImageExtension(rel.extension().string());
    if (spriteOfImage) key += "#sprite";
    if (auto it = m_assets.find(key); it != m_assets.end()) {
        if (expected && !it->second->GetType().IsA(*expected))
            return MakeError(fmt::format("\"{}\" is a {}, not a {}", path, it->second->GetType().name, expected->name));
        return it->second.get();
    }
    if (spriteOfImage) {
        // Going through LoadAsset shares one texture between the sprite and direct users of the
        // image. The recursion ends there, since the expected type is now Texture.
        auto tex = LoadAsset(path, &Texture::StaticType());
        if (!tex) return tex;
        auto sprite = std::make_unique<Sprite>();
        sprite->texture = static_cast<Texture*>(tex.Value());
        sprite->SetPath(key);
        Asset* raw = sprite.get();
        m_assets.emplace(key, std::move(sprite));
        return raw;
    }
    return rel.has_extension() ? LoadFileAsset(path, expected) : LoadJsonAsset(path, expected);
}

Result<Asset*> ContentLibrary::LoadFileAsset(const std::string& path, const TypeInfo* expected)
{
    std::filesystem::path rel(path);
    const std::string ext = LowerExtension(rel);
    FileAssetLoader loader = nullptr;
    // A registered loader is preferred, so registering ".png" replaces the built-in image loading.
    if (auto it = FileLoaders().find(ext); it != FileLoaders().end())
        loader = it->second;
    else if (IsImageExtension(ext))
        loader = &LoadTextureFile;
    if (!loader) return MakeError(fmt::format("{}: no loader for \"{}\" files", FileOf(path), ext));
    std::filesystem::path file = FileFor(path);
    if (auto problem = ReadableContentFile(file); !problem) return problem.GetError();
    auto made = loader(file, path);
    if (!made) return made.GetError();
    std::unique_ptr<Asset> asset = std::move(made).Value();
    // The type is known only after loading; on a mismatch the asset is destroyed here and not
    // stored.
    if (expected && !asset->GetType().IsA(*expected))
        return MakeError(fmt::format("\"{}\" is a {}, not a {}", path, asset->GetType().name, expected->name));
    asset->SetPath(path);
    Asset* raw = asset.get();
    m_assets.emplace(path, std::move(asset));
    return raw;
}

Result<Asset*> ContentLibrary::LoadFileBlueprint(const std::string& path, FileBlueprintLoader loader)
{
    // The file's own asset (a glTF file's mesh) keeps the plain path.
    const std::string key = path + "#blueprint";
    // Needs no type check, since the entry stored under this key below is a Blueprint.
    if (auto it = m_assets.find(key); it != m_assets.end()) return it->second.get();
    std::filesystem::path file = FileFor(path);
    if (auto problem = ReadableContentFile(file); !problem) return problem.GetError();
    auto made = loader(file, path);
    if (!made) return made.GetError();
    std::unique_ptr<Blueprint> blueprint = std::move(made).Value();
    // The asset carries the plain path; the suffix belongs to the key in m_assets.
    blueprint->SetPath(path);
    // A loader that has set a file itself keeps it.
    if (blueprint->File().empty()) blueprint->SetFile(file.string());
    Asset* raw = blueprint.get();
    m_assets.emplace(key, std::move(blueprint));
    return raw;
}

// Parses the file, creates the asset by its type name and fills it in. A blueprint is also counted
// and built once as a trial; other assets have their fields decoded.
Result<Asset*> ContentLibrary::LoadJsonAsset(const std::string& path, const TypeInfo* expected)
{
    std::string file = FileOf(path);
    // m_loading holds the paths whose loads are still running. If A names B and B names A, the
    // second request for A finds it in the set and ends the circle with an error.
    if (m_loading.count(path)) return MakeError(fmt::format("{}: \"{}\" contains or refers to itself", file, path));
    // Each asset that names another loads it from inside its own load: the chain is bounded so
    // that no content can run the stack out.
    if (m_loading.size() >= static_cast<std::size_t>(kMaxNesting))
        return MakeError(fmt::format("{}: assets load one another more than {} levels deep", file, kMaxNesting));
    auto doc = ParseJsonFile(file, file);
    if (!doc) return doc.GetError();
    const json& d = doc.Value();
    detail::Site site{file, "", "", ""};
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string())
        return site.Fail("an asset file is a JSON object with a \"type\"");
    std::string typeName = d["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || type->category != TypeCategory::Asset || !type->create)
        return site.Fail(fmt::format("unknown asset type \"{}\"", typeName));
    // Checked before the asset is created, so a wrong type costs no decoding and no trial copy.
    if (expected && !type->IsA(*expected))
        return MakeError(fmt::format("\"{}\" is a {}, not a {}", path, typeName, expected->name));

    // No return may come between here and the erase below: errors are gathered in `r` instead. A
    // path left in the set would make its next load fail as a reference to itself.
    m_loading.insert(path);
    std::unique_ptr<Asset> asset(static_cast<Asset*>(type->create()));
    asset->SetPath(path);
    Result<void> r;
    if (auto* bp = dynamic_cast<Blueprint*>(asset.get())) {
        for (auto it = d.begin(); it != d.end(); ++it)
            if (it.key() != "type" && it.key() != "object") r = site.Fail(fmt::format("unknown key \"{}\"", it.key()));
        if (r && !d.contains("object")) r = site.Fail("a blueprint needs an \"object\"");
        if (r) {
            bp->SetTree(d["object"]);
            bp->SetFile(file);
            // Count before building: blueprints of ten copies of the one before reach millions of
            // objects in a few levels, and the trial copy would build them all before failing.
            auto count = CountObjects(bp->Tree(), file);
            // `built` carries the first failure through the steps below, each of which runs only
            // while it still holds a success.
            Result<void> built = count ? Result<void>{} : count.GetError();
            if (count && count.Value() > kMaxObjectsPerLoad)
                built = MakeError(fmt::format("{}: one copy of blueprint \"{}\" builds more than {} objects", file,
                                              path, kMaxObjectsPerLoad));
            if (built) bp->SetObjectCount(count.Value());
            // Build one copy now so that bad content is reported here and copies never fail.
            if (built) {
                // The trial copy stays out of every scene, as the pattern later copies are made
                // from, so it does not count against the load that asked for the blueprint.
                std::size_t outer = std::exchange(m_objectsThisLoad, 0);
                auto trial = BuildBlueprint(*bp);
                // Restored before the result is looked at, so the outer load gets its own count
                // back after a failure too.
                m_objectsThisLoad = outer;
                if (!trial)
                    built = trial.GetError();
                else
                    bp->SetPattern(std::move(trial).Value());
            }
            if (!built) {
                r = built;
                // Recognised by the wording of the error made at the top of LoadJsonAsset, so the
                // two texts must change together. The new message lacks that wording, so
                // blueprints further out pass it on without rewriting it again.
                if (built.Message().find("contains or refers to itself") != std::string::npos)
                    r = MakeError(fmt::format("{}: blueprint \"{}\" contains itself", file, path));
            }
        }
    } else {
        site.component = typeName;
        ContentBuilder builder(*this, file);
        r = builder.DecodeFields(*type, static_cast<Object*>(asset.get()), d, site, {"type"}, false);
    }
    m_loading.erase(path);
    if (!r) return r.GetError();

    Asset* raw = asset.get();
    m_assets.emplace(path, std::move(asset));
    // Runs after the asset is stored and its path has left m_loading, so a hook that asks for the
    // same path gets this asset and not an error.
    if (auto* data = dynamic_cast<DataAsset*>(raw)) data->OnEnable();
    return raw;
}

// Adds up what building `node` would create. A plain node with one plain child and one child that
// copies a blueprint of 5 objects gives 1 + 1 + 5 = 7. Naming a blueprint loads it, which is also
// how a circle of blueprints is noticed.
Result<std::size_t> ContentLibrary::CountObjects(const json& node, const std::string& file)
{
    // Walked with a stack of its own: the file's nesting is bounded, but not by the stack's size.
    std::size_t count = 0;
    // Each entry travels with its parent's path, so an error can name the object as
    // "Room/Table/Lamp".
    std::vector<std::pair<const json*, std::string>> pending{{&node, ""}};
    // Stops once the limit is passed, so a result above kMaxObjectsPerLoad means "too many" and is
    // not the full total.
    while (!pending.empty() && count <= kMaxObjectsPerLoad) {
        // Taken out by value, because pop_back destroys the element and a reference to it would
        // dangle.
        auto [entry, parentPath] = std::move(pending.back());
        pending.pop_back();
        // Malformed entries count as one object; building them reports what is wrong.
        if (!entry->is_object()) {
            ++count;
            continue;
        }
        std::string name;
        if (auto it = entry->find("name"); it != entry->end() && it->is_string()) name = it->get<std::string>();
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::size_t here = 1;
        // While m_unresolved is set, a node whose blueprint is missing counts as one object
        // instead of ending the count with an error.
        if (auto bp = entry->find("blueprint");
            bp != entry->end() && bp->is_string() && !(m_unresolved && IsMissing(bp->get<std::string>()))) {
            auto asset = LoadAsset(bp->get<std::string>(), &Blueprint::StaticType());
            if (!asset) return MakeError(fmt::format("{}: object \"{}\": {}", file, path, asset.Message()));
            // The stored count already covers blueprints nested inside; children listed on this
            // node come on top of it. The cast holds because LoadAsset was asked for a Blueprint.
            here = static_cast<Blueprint*>(asset.Value())->ObjectCount();
        }
        count += here;
        // Pushed last to first, so the first child is counted (and reported) first.
        if (auto children = entry->find("children"); children != entry->end() && children->is_array())
            for (auto child = children->rbegin(); child != children->rend(); ++child)
                pending.emplace_back(&*child, path);
    }
    return count;
}

// Returns the keys of m_assets, so sprites made from images and blueprints from model files appear
// with their "#sprite" or "#blueprint" suffix. Built-ins and forgotten assets are left out.
std::vector<std::string> ContentLibrary::LoadedAssets() const
{
    std::vector<std::string> out;
    for (const auto& [path, asset] : m_assets) out.push_back(path);
    return out;
}

} // namespace spy
