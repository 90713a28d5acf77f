#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Result.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"

namespace spy {

class Blueprint;

/// Whether a content path stays inside the content folder: relative, without ".." parts,
/// backslashes or NUL characters. Symbolic links inside the folder are followed wherever they
/// lead: the folder is what its owner assembled; the check keeps content text from naming
/// files outside it.
bool IsContentRelative(const std::string& path);

/// Reads an asset stored in a file of its own kind (an image, a sound), given the file and
/// its content path. Registered per file extension.
using FileAssetLoader = Result<std::unique_ptr<Asset>> (*)(const std::filesystem::path& file, std::string_view path);
/// Reads a file of its own kind as a blueprint (a glTF file's scene), given the file and its
/// content path. Registered per file extension, beside the extension's FileAssetLoader.
using FileBlueprintLoader = Result<std::unique_ptr<Blueprint>> (*)(const std::filesystem::path& file,
                                                                   std::string_view path);

/// The game's content: the scene list, scene files, blueprints, shared data assets and other
/// resources, all addressed by paths relative to the content folder. A path without an
/// extension names a JSON file ("Data/ClickData" is Data/ClickData.json); one with an extension
/// names a file of that kind ("sounds/find.wav"); a file with a blueprint loader (a glTF model)
/// asked for as a Blueprint is its blueprint, asked for as anything else the extension's asset.
/// "builtin/..." names engine-made assets.
///
/// Assets load once per run, on first reference, and live until the world ends; a data asset
/// gets its OnEnable when it has loaded. See docs/content-format.md.
class ContentLibrary : public WorldService, public SceneSource {
public:
    /// Opens a content folder and reads its scene list (scenes.json).
    static Result<std::unique_ptr<ContentLibrary>> Open(const std::filesystem::path& root);
    ~ContentLibrary() override;

    /// The live world's content library, or nullptr.
    static ContentLibrary* Current();

    const std::filesystem::path& Root() const { return m_root; }

    // SceneSource
    const std::vector<std::string>& SceneList() const override { return m_scenes; }
    Result<std::vector<std::unique_ptr<SceneObject>>> BuildScene(std::string_view name) override;

    /// Builds a scene from a scene file's parsed content rather than from its file (the level
    /// editor's unsaved state, a trial build before a save); `file` names it in errors.
    Result<std::vector<std::unique_ptr<SceneObject>>> BuildSceneDocument(const nlohmann::json& document,
                                                                         const std::string& file);

    /// An asset by path, loading it on first use; `expected` (optional) is the type the caller
    /// needs, and an image path asked for as a Sprite gives a sprite of the whole image.
    Result<Asset*> LoadAsset(std::string_view path, const TypeInfo* expected = nullptr);
    /// A loadable resource by path: the asset, or nullptr with one logged error.
    template <class T>
    T* Load(std::string_view path)
    {
        auto r = LoadAsset(path, &T::StaticType());
        if (!r) {
            LogError(r.Message());
            return nullptr;
        }
        return static_cast<T*>(r.Value());
    }

    /// A detached copy of a blueprint, hooks not yet run; see Instantiate().
    Result<std::unique_ptr<SceneObject>> BuildBlueprint(const Blueprint& blueprint);

    /// Builds an object tree from a JSON node as a scene file writes it, resolving its
    /// references among its own objects; for tests and tools. `file` names it in errors.
    Result<std::unique_ptr<SceneObject>> BuildObject(const nlohmann::json& node, std::string_view file);

    static void RegisterFileLoader(std::string extension, FileAssetLoader loader);
    static void RegisterBlueprintLoader(std::string extension, FileBlueprintLoader loader);
    /// Makes an engine asset reachable as "builtin/<name>". The asset must outlive every world.
    static void RegisterBuiltin(std::string name, Asset* asset);

    /// Paths of the assets loaded so far.
    std::vector<std::string> LoadedAssets() const;

    /// Deepest nesting of objects in one load, counting the objects of blueprint copies (and of
    /// blueprints loaded along the way) at their place in the tree. Also the longest chain of
    /// assets that load one another (a blueprint inside a blueprint, a data asset naming another).
    static constexpr int kMaxNesting = 256;
    /// Most objects one load (a scene, one blueprint copy, one object tree) may build,
    /// blueprint copies included. A shipped level has a few hundred.
    static constexpr std::size_t kMaxObjectsPerLoad = 1'000'000;
    /// While set, loads record what does not resolve in `sink` instead of failing: a reference
    /// to an object or component that is not in its file, a reference to an asset or a blueprint
    /// whose file does not exist, a listener that reaches no operation. Each error names the file,
    /// object, component and field; the reference stays empty (a missing blueprint's copy is an
    /// empty object, a listener is left out). Other faults still fail the load. For the content
    /// checker; nullptr (the default) fails at the first one.
    void CollectUnresolved(std::vector<Error>* sink) { m_unresolved = sink; }

    /// Where files the build makes (sounds, pictures) are read from when the content folder
    /// does not have them: the built content, for tools that read the source folder.
    void SetGeneratedFolder(std::filesystem::path folder) { m_generated = std::move(folder); }

    /// Drops an asset from the cache, so the next load reads its file again (a blueprint named
    /// by a model file too). Whatever holds the old one keeps a valid asset: it lives on until
    /// the library goes. For live reload of changed files.
    void Forget(std::string_view path);

    /// The file a content path names: "Data/ClickData" is <root>/Data/ClickData.json; a file the
    /// content folder lacks is taken from the generated folder when that has it.
    std::filesystem::path FileFor(std::string_view path) const;

    /// Lowers this library's object limit per load (never above kMaxObjectsPerLoad): for tools
    /// and fuzzing, where a load that large is only slow.
    void SetObjectLimit(std::size_t limit) { m_objectLimit = std::min(limit, kMaxObjectsPerLoad); }

private:
    friend class ContentBuilder;
    explicit ContentLibrary(std::filesystem::path root);
    static void LogError(const std::string& message);
    Result<Asset*> LoadJsonAsset(const std::string& path, const TypeInfo* expected);
    Result<Asset*> LoadFileAsset(const std::string& path, const TypeInfo* expected);
    Result<Asset*> LoadFileBlueprint(const std::string& path, FileBlueprintLoader loader);
    /// Objects a tree of object entries builds, blueprint copies included, loading the
    /// blueprints it names; counting stops past kMaxObjectsPerLoad. `file` names it in errors.
    Result<std::size_t> CountObjects(const nlohmann::json& node, const std::string& file);
    std::string FileOf(std::string_view path) const;
    /// Whether a collected load (CollectUnresolved) should record `path` as missing: a valid
    /// content path or built-in name that names nothing.
    bool IsMissing(const std::string& path) const;

    /// One top-level load: the object count starts again when the outermost one begins.
    struct LoadScope {
        explicit LoadScope(ContentLibrary& lib) : library(lib)
        {
            if (library.m_loadDepth++ == 0) library.m_objectsThisLoad = 0;
        }
        ~LoadScope() { --library.m_loadDepth; }
        ContentLibrary& library;
    };
    /// One level of object nesting while building.
    struct NestingScope {
        explicit NestingScope(ContentLibrary& lib) : library(lib) { ++library.m_nesting; }
        ~NestingScope() { --library.m_nesting; }
        ContentLibrary& library;
    };

    std::filesystem::path m_root;
    std::vector<std::string> m_scenes;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> m_assets;
    std::set<std::string, std::less<>> m_loading;
    int m_loadDepth = 0;
    int m_nesting = 0;
    std::size_t m_objectsThisLoad = 0;
    std::size_t m_objectLimit = kMaxObjectsPerLoad;
    std::vector<Error>* m_unresolved = nullptr;
    std::filesystem::path m_generated;
    /// Assets dropped by Forget, kept alive for whoever still holds them.
    std::vector<std::unique_ptr<Asset>> m_forgotten;
};

} // namespace spy
