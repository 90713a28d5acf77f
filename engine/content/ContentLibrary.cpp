#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "engine/content/Blueprint.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Texture.h"

namespace spy {

using nlohmann::json;

SPY_DEFINE_TYPE(Blueprint) {}

namespace {

ContentLibrary* g_library = nullptr;

std::map<std::string, FileAssetLoader, std::less<>>& FileLoaders()
{
    static std::map<std::string, FileAssetLoader, std::less<>> loaders;
    return loaders;
}

std::map<std::string, Asset*, std::less<>>& Builtins()
{
    static std::map<std::string, Asset*, std::less<>> builtins;
    return builtins;
}

/// Where a value sits in the content, for messages.
struct Site {
    std::string file;
    std::string object;
    std::string component;
    std::string field;

    Error Fail(const std::string& problem) const
    {
        std::string where = file;
        if (!object.empty()) where += fmt::format(": object \"{}\"", object);
        if (!component.empty()) where += fmt::format(", component \"{}\"", component);
        if (!field.empty()) where += fmt::format(", field \"{}\"", field);
        return Error{where + ": " + problem};
    }
};

std::string JsonKind(const json& v)
{
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value";
    }
}

Result<json> ParseFile(const std::filesystem::path& file, const std::string& shown)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(fmt::format("{}: cannot open the file", shown));
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, false, true);
    if (doc.is_discarded()) {
        // Parse again with exceptions only to get the parser's position in the message.
        try {
            json reparsed = json::parse(text.str(), nullptr, true, true);
            (void)reparsed;
        } catch (const json::parse_error& e) {
            return MakeError(fmt::format("{}: malformed JSON: {}", shown, e.what()));
        }
        return MakeError(fmt::format("{}: malformed JSON", shown));
    }
    return doc;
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

// -------------------------------------------------------------------------------------------------
// Building object trees from content

/// Builds the objects of one document (a scene, or one copy of a blueprint) and resolves the
/// references among them once the whole document stands.
class ContentBuilder {
public:
    ContentBuilder(ContentLibrary& library, std::string file) : m_library(library), m_file(std::move(file)) {}

    Result<std::unique_ptr<SceneObject>> BuildNode(const json& node, const std::string& parentPath);
    Result<void> Resolve(const std::vector<SceneObject*>& roots);
    Result<void> DecodeFields(const TypeInfo& type, void* owner, const json& values, Site site,
                              std::initializer_list<std::string_view> reserved, bool sceneScope);

private:
    struct Fixup {
        const FieldType* type;
        void* field;
        std::string path;
        Site site;
    };
    struct ListenerFixup {
        const EventOps* ops;
        void* event;
        json listener;
        Site site;
    };

    Result<void> DecodeValue(const FieldType& type, void* field, const json& value, const Site& site, bool sceneScope);
    Result<void> ApplyTransform(SceneObject& object, const json& node, const Site& site);
    Result<void> AddComponents(SceneObject& object, const json& list, const Site& site, bool mergeExisting);
    SceneObject* FindInScope(const std::vector<SceneObject*>& roots, std::string_view path) const;

    ContentLibrary& m_library;
    std::string m_file;
    std::vector<Fixup> m_fixups;
    std::vector<ListenerFixup> m_listeners;
};

namespace {

Result<float> ReadFloat(const json& v, const Site& site)
{
    if (!v.is_number()) return site.Fail("expected a number, got " + JsonKind(v));
    double d = v.get<double>();
    if (!std::isfinite(d)) return site.Fail("expected a finite number");
    return static_cast<float>(d);
}

template <int N>
Result<glm::vec<N, float>> ReadVector(const json& v, const Site& site)
{
    if (!v.is_array() || v.size() != static_cast<std::size_t>(N))
        return site.Fail(fmt::format("expected an array of {} numbers, got {}", N, JsonKind(v)));
    glm::vec<N, float> out(0.0f);
    for (int i = 0; i < N; ++i) {
        auto f = ReadFloat(v[static_cast<std::size_t>(i)], site);
        if (!f) return f.GetError();
        out[i] = f.Value();
    }
    return out;
}

} // namespace

Result<void> ContentBuilder::DecodeValue(const FieldType& type, void* field, const json& value, const Site& site,
                                         bool sceneScope)
{
    switch (type.kind) {
    case FieldKind::Bool:
        if (!value.is_boolean()) return site.Fail("expected a boolean, got " + JsonKind(value));
        *static_cast<bool*>(field) = value.get<bool>();
        return {};
    case FieldKind::Int: {
        if (!value.is_number_integer()) return site.Fail("expected an integer, got " + JsonKind(value));
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                       : (value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                          value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
            return site.Fail("integer out of the 32-bit range");
        *static_cast<std::int32_t*>(field) = static_cast<std::int32_t>(value.get<std::int64_t>());
        return {};
    }
    case FieldKind::Float: {
        auto f = ReadFloat(value, site);
        if (!f) return f.GetError();
        *static_cast<float*>(field) = f.Value();
        return {};
    }
    case FieldKind::String:
        if (!value.is_string()) return site.Fail("expected a string, got " + JsonKind(value));
        *static_cast<std::string*>(field) = value.get<std::string>();
        return {};
    case FieldKind::Vec2: {
        auto v = ReadVector<2>(value, site);
        if (!v) return v.GetError();
        *static_cast<Vec2*>(field) = v.Value();
        return {};
    }
    case FieldKind::Vec3: {
        auto v = ReadVector<3>(value, site);
        if (!v) return v.GetError();
        *static_cast<Vec3*>(field) = v.Value();
        return {};
    }
    case FieldKind::Vec4: {
        auto v = ReadVector<4>(value, site);
        if (!v) return v.GetError();
        *static_cast<Vec4*>(field) = v.Value();
        return {};
    }
    case FieldKind::Quat: {
        auto v = ReadVector<3>(value, site);
        if (!v) return site.Fail("expected Euler angles [x, y, z] in degrees");
        *static_cast<Quat*>(field) = EulerToQuat(v.Value());
        return {};
    }
    case FieldKind::Enum: {
        int index = -1;
        if (value.is_string()) {
            auto name = value.get<std::string>();
            for (std::size_t i = 0; i < type.enumNames.size(); ++i)
                if (type.enumNames[i] == name) index = static_cast<int>(i);
            if (index < 0) return site.Fail(fmt::format("unknown value \"{}\"", name));
        } else if (value.is_number_integer()) {
            auto i = value.get<std::int64_t>();
            if (i < 0 || i >= static_cast<std::int64_t>(type.enumNames.size()))
                return site.Fail(fmt::format("value {} out of range", i));
            index = static_cast<int>(i);
        } else {
            return site.Fail("expected a name, got " + JsonKind(value));
        }
        type.setEnum(field, index);
        return {};
    }
    case FieldKind::Reference: {
        if (value.is_null()) {
            type.setReference(field, nullptr);
            return {};
        }
        std::string path;
        if (value.is_string())
            path = value.get<std::string>();
        else if (value.is_object() && value.size() == 1 && value.contains("ref") && value["ref"].is_string())
            path = value["ref"].get<std::string>();
        else if (value.is_object() && value.size() == 1 && value.contains("asset") && value["asset"].is_string())
            path = value["asset"].get<std::string>();
        else
            return site.Fail("expected a path, got " + JsonKind(value));
        if (type.type->category == TypeCategory::Asset) {
            auto asset = m_library.LoadAsset(path, type.type);
            if (!asset) return site.Fail(asset.Message());
            type.setReference(field, asset.Value());
            return {};
        }
        if (!sceneScope) return site.Fail(fmt::format("an asset cannot refer to the scene object \"{}\"", path));
        m_fixups.push_back(Fixup{&type, field, std::move(path), site});
        return {};
    }
    case FieldKind::Array: {
        if (!value.is_array()) return site.Fail("expected an array, got " + JsonKind(value));
        type.arrayResize(field, value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            Site at = site;
            at.field += fmt::format("[{}]", i);
            auto r = DecodeValue(*type.element, type.arrayElement(field, i), value[i], at, sceneScope);
            if (!r) return r;
        }
        return {};
    }
    case FieldKind::Struct: {
        if (!value.is_object()) return site.Fail("expected an object, got " + JsonKind(value));
        return DecodeFields(*type.type, field, value, site, {}, sceneScope);
    }
    case FieldKind::Event: {
        if (!value.is_array()) return site.Fail("expected an array of listeners, got " + JsonKind(value));
        if (!sceneScope && !value.empty()) return site.Fail("an asset cannot bind listeners");
        for (std::size_t i = 0; i < value.size(); ++i) {
            Site at = site;
            at.field += fmt::format("[{}]", i);
            if (!value[i].is_object()) return at.Fail("expected a listener object");
            m_listeners.push_back(ListenerFixup{type.event, field, value[i], at});
        }
        return {};
    }
    case FieldKind::Custom: {
        std::string problem = type.custom->decode(value, field);
        if (!problem.empty()) return site.Fail(problem);
        return {};
    }
    }
    return site.Fail("unsupported field kind");
}

Result<void> ContentBuilder::DecodeFields(const TypeInfo& type, void* owner, const json& values, Site site,
                                          std::initializer_list<std::string_view> reserved, bool sceneScope)
{
    if (!values.is_object()) return site.Fail("expected an object, got " + JsonKind(values));
    std::string prefix = site.field.empty() ? "" : site.field + ".";
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        Site at = site;
        at.field = prefix + key;
        const FieldInfo* f = type.FindField(key);
        if (!f) return at.Fail(fmt::format("{} has no field \"{}\"", type.name, key));
        if (f->state)
            return at.Fail(fmt::format("\"{}\" is run-time state of {}, not a scene-configured value", key, type.name));
        auto r = DecodeValue(*f->type, f->address(owner), it.value(), at, sceneScope);
        if (!r) return r;
    }
    return {};
}

Result<void> ContentBuilder::ApplyTransform(SceneObject& object, const json& node, const Site& site)
{
    if (auto it = node.find("active"); it != node.end()) {
        if (!it->is_boolean()) return site.Fail("\"active\" must be a boolean");
        object.SetActive(it->get<bool>());
    }
    if (auto it = node.find("layer"); it != node.end()) {
        if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31)
            return site.Fail("\"layer\" must be an integer from 0 to 31");
        object.SetLayer(it->get<int>());
    }
    Site at = site;
    if (auto it = node.find("position"); it != node.end()) {
        at.field = "position";
        auto v = ReadVector<3>(*it, at);
        if (!v) return v.GetError();
        object.SetLocalPosition(v.Value());
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        at.field = "rotation";
        auto v = ReadVector<3>(*it, at);
        if (!v) return at.Fail("expected Euler angles [x, y, z] in degrees");
        object.SetLocalEulerAngles(v.Value());
    }
    if (auto it = node.find("scale"); it != node.end()) {
        at.field = "scale";
        if (it->is_number()) {
            auto f = ReadFloat(*it, at);
            if (!f) return f.GetError();
            object.SetLocalScale(Vec3(f.Value()));
        } else {
            auto v = ReadVector<3>(*it, at);
            if (!v) return v.GetError();
            object.SetLocalScale(v.Value());
        }
    }
    return {};
}

Result<void> ContentBuilder::AddComponents(SceneObject& object, const json& list, const Site& site, bool mergeExisting)
{
    if (!list.is_array()) return site.Fail("\"components\" must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        Site at = site;
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            return at.Fail(fmt::format("component {} needs a \"type\"", i));
        std::string typeName = entry["type"].get<std::string>();
        at.component = typeName;
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || type->category != TypeCategory::Component || !type->create)
            return at.Fail(fmt::format("unknown component type \"{}\"", typeName));
        Component* c = mergeExisting ? object.GetComponent(*type) : nullptr;
        if (!c) c = object.AddComponent(*type);
        if (auto e = entry.find("enabled"); e != entry.end()) {
            if (!e->is_boolean()) {
                at.field = "enabled";
                return at.Fail("expected a boolean, got " + JsonKind(*e));
            }
            c->SetEnabled(e->get<bool>());
        }
        auto r = DecodeFields(*type, static_cast<Object*>(c), entry, at, {"type", "enabled"}, true);
        if (!r) return r;
    }
    return {};
}

Result<std::unique_ptr<SceneObject>> ContentBuilder::BuildNode(const json& node, const std::string& parentPath)
{
    Site site{m_file, parentPath.empty() ? "" : parentPath + "/?", "", ""};
    if (!node.is_object()) return site.Fail("an object entry must be a JSON object");
    static const std::set<std::string> kKeys{"name",  "active",     "layer",    "position", "rotation",
                                             "scale", "components", "children", "blueprint"};
    std::string name;
    if (auto it = node.find("name"); it != node.end()) {
        if (!it->is_string()) return site.Fail("\"name\" must be a string");
        name = it->get<std::string>();
    }
    std::unique_ptr<SceneObject> object;
    if (auto bp = node.find("blueprint"); bp != node.end()) {
        if (!bp->is_string()) return site.Fail("\"blueprint\" must be a content path");
        auto asset = m_library.LoadAsset(bp->get<std::string>(), &Blueprint::StaticType());
        if (!asset) return site.Fail(asset.Message());
        auto built = m_library.BuildBlueprint(*static_cast<Blueprint*>(asset.Value()));
        if (!built) return built.GetError();
        object = std::move(built).Value();
        if (!name.empty()) object->SetName(name);
    } else {
        if (name.empty()) return site.Fail("an object needs a \"name\"");
        object = SceneObject::CreateDetached(name);
    }
    std::string path = parentPath.empty() ? object->Name() : parentPath + "/" + object->Name();
    site.object = path;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!kKeys.count(it.key())) return site.Fail(fmt::format("unknown key \"{}\"", it.key()));

    auto r = ApplyTransform(*object, node, site);
    if (!r) return r.GetError();
    if (auto it = node.find("components"); it != node.end()) {
        r = AddComponents(*object, *it, site, node.contains("blueprint"));
        if (!r) return r.GetError();
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) return site.Fail("\"children\" must be an array");
        for (const json& child : *it) {
            auto c = BuildNode(child, path);
            if (!c) return c.GetError();
            object->AdoptChild(std::move(c).Value());
        }
    }
    return object;
}

SceneObject* ContentBuilder::FindInScope(const std::vector<SceneObject*>& roots, std::string_view path) const
{
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* root : roots) {
        if (root->Name() != first) continue;
        if (slash == std::string_view::npos) return root;
        if (SceneObject* o = root->FindPath(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

Result<void> ContentBuilder::Resolve(const std::vector<SceneObject*>& roots)
{
    for (Fixup& f : m_fixups) {
        SceneObject* target = FindInScope(roots, f.path);
        if (!target) return f.site.Fail(fmt::format("no object \"{}\" in this file", f.path));
        const TypeInfo& want = *f.type->type;
        if (want.category == TypeCategory::SceneObject) {
            f.type->setReference(f.field, target);
            continue;
        }
        Component* c = target->GetComponent(want);
        if (!c) return f.site.Fail(fmt::format("object \"{}\" has no {}", f.path, want.name));
        f.type->setReference(f.field, c);
    }
    for (ListenerFixup& l : m_listeners) {
        const json& spec = l.listener;
        const bool toInstance = spec.contains("instance");
        for (auto it = spec.begin(); it != spec.end(); ++it)
            if (it.key() != "operation" && it.key() != "arg" &&
                (toInstance ? it.key() != "instance" : it.key() != "object" && it.key() != "component"))
                return l.site.Fail(fmt::format("unknown listener key \"{}\"", it.key()));
        Component* c = nullptr;
        const TypeInfo* type = nullptr;
        if (toInstance) {
            // The receiver lives in another scene (a persistent single instance): it is looked
            // up by type each time the event is raised.
            if (!spec["instance"].is_string() || !spec.contains("operation") || !spec["operation"].is_string())
                return l.site.Fail("a listener on a single instance needs \"instance\" and \"operation\" strings");
            std::string typeName = spec["instance"].get<std::string>();
            type = TypeRegistry::Find(typeName);
            if (!type || type->category != TypeCategory::Component)
                return l.site.Fail(fmt::format("unknown component type \"{}\"", typeName));
            if (!type->liveInstance) return l.site.Fail(fmt::format("{} is not a single-instance component", typeName));
        } else {
            if (!spec.contains("object") || !spec["object"].is_string() || !spec.contains("component") ||
                !spec["component"].is_string() || !spec.contains("operation") || !spec["operation"].is_string())
                return l.site.Fail("a listener needs \"object\", \"component\" and \"operation\" strings");
            std::string path = spec["object"].get<std::string>();
            SceneObject* target = FindInScope(roots, path);
            if (!target) return l.site.Fail(fmt::format("no object \"{}\" in this file", path));
            std::string typeName = spec["component"].get<std::string>();
            type = TypeRegistry::Find(typeName);
            if (!type || type->category != TypeCategory::Component)
                return l.site.Fail(fmt::format("unknown component type \"{}\"", typeName));
            c = target->GetComponent(*type);
            if (!c) return l.site.Fail(fmt::format("object \"{}\" has no {}", path, typeName));
        }
        const std::string typeName(type->name);
        std::string opName = spec["operation"].get<std::string>();
        const OperationInfo* op = type->FindOperation(opName);
        if (!op) return l.site.Fail(fmt::format("{} has no operation \"{}\"", typeName, opName));
        OpArg bound;
        if (auto a = spec.find("arg"); a != spec.end()) {
            if (op->arg == ArgKind::Object) {
                if (!a->is_string()) return l.site.Fail("the argument must be a path");
                Object* argObject = nullptr;
                if (op->argType && op->argType->category == TypeCategory::Asset) {
                    auto asset = m_library.LoadAsset(a->get<std::string>(), op->argType);
                    if (!asset) return l.site.Fail(asset.Message());
                    argObject = asset.Value();
                } else {
                    SceneObject* o = FindInScope(roots, a->get<std::string>());
                    if (!o) return l.site.Fail(fmt::format("no object \"{}\" in this file", a->get<std::string>()));
                    argObject = o;
                    if (op->argType && op->argType->category == TypeCategory::Component) {
                        argObject = o->GetComponent(*op->argType);
                        if (!argObject)
                            return l.site.Fail(
                                fmt::format("object \"{}\" has no {}", a->get<std::string>(), op->argType->name));
                    }
                }
                bound = argObject->Id();
            } else {
                auto arg = DecodeOperationArg(*op, *a);
                if (!arg) return l.site.Fail(arg.Message());
                bound = std::move(arg).Value();
            }
        } else if (op->arg != ArgKind::None && op->arg != l.ops->eventArg) {
            return l.site.Fail(fmt::format("operation \"{}\" needs an \"arg\"", opName));
        }
        if (c)
            l.ops->addBound(l.event, c->Id(), op, std::move(bound));
        else
            l.ops->addInstance(l.event, type, op, std::move(bound));
    }
    m_fixups.clear();
    m_listeners.clear();
    return {};
}

// -------------------------------------------------------------------------------------------------
// The library

ContentLibrary::ContentLibrary(std::filesystem::path root) : m_root(std::move(root)) {}

ContentLibrary::~ContentLibrary()
{
    if (g_library == this) g_library = nullptr;
}

ContentLibrary* ContentLibrary::Current() { return g_library; }

void ContentLibrary::LogError(const std::string& message) { Log::Error(message); }

void ContentLibrary::RegisterFileLoader(std::string extension, FileAssetLoader loader)
{
    FileLoaders()[std::move(extension)] = loader;
}

void ContentLibrary::RegisterBuiltin(std::string name, Asset* asset) { Builtins()["builtin/" + name] = asset; }

Result<std::unique_ptr<ContentLibrary>> ContentLibrary::Open(const std::filesystem::path& root)
{
    std::unique_ptr<ContentLibrary> lib(new ContentLibrary(root));
    std::string shown = (root / "scenes.json").string();
    auto doc = ParseFile(root / "scenes.json", shown);
    if (!doc) return doc.GetError();
    const json& d = doc.Value();
    if (!d.is_object() || !d.contains("scenes") || !d["scenes"].is_array())
        return MakeError(fmt::format("{}: expected {{\"scenes\": [names...]}}", shown));
    for (const json& name : d["scenes"]) {
        if (!name.is_string()) return MakeError(fmt::format("{}: scene names must be strings", shown));
        lib->m_scenes.push_back(name.get<std::string>());
    }
    g_library = lib.get();
    return lib;
}

std::string ContentLibrary::FileOf(std::string_view path) const
{
    std::filesystem::path p(path);
    if (!p.has_extension()) p += ".json";
    return (m_root / p).string();
}

Result<std::vector<std::unique_ptr<SceneObject>>> ContentLibrary::BuildScene(std::string_view name)
{
    std::string file = (m_root / "scenes" / (std::string(name) + ".json")).string();
    auto doc = ParseFile(file, file);
    if (!doc) return doc.GetError();
    const json& d = doc.Value();
    if (!d.is_object()) return MakeError(fmt::format("{}: a scene file is a JSON object", file));
    for (auto it = d.begin(); it != d.end(); ++it)
        if (it.key() != "objects") return MakeError(fmt::format("{}: unknown key \"{}\"", file, it.key()));
    if (!d.contains("objects") || !d["objects"].is_array())
        return MakeError(fmt::format("{}: a scene needs an \"objects\" array", file));

    ContentBuilder builder(*this, file);
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<SceneObject*> scope;
    for (const json& node : d["objects"]) {
        auto built = builder.BuildNode(node, "");
        if (!built) return built.GetError();
        scope.push_back(built.Value().get());
        roots.push_back(std::move(built).Value());
    }
    auto r = builder.Resolve(scope);
    if (!r) return r.GetError();
    return roots;
}

Result<std::unique_ptr<SceneObject>> ContentLibrary::BuildBlueprint(const Blueprint& blueprint)
{
    ContentBuilder builder(*this, blueprint.File());
    auto built = builder.BuildNode(blueprint.Tree(), "");
    if (!built) return built.GetError();
    auto r = builder.Resolve({built.Value().get()});
    if (!r) return r.GetError();
    return built;
}

Result<std::unique_ptr<SceneObject>> ContentLibrary::BuildObject(const nlohmann::json& node, std::string_view file)
{
    ContentBuilder builder(*this, std::string(file));
    auto built = builder.BuildNode(node, "");
    if (!built) return built.GetError();
    auto r = builder.Resolve({built.Value().get()});
    if (!r) return r.GetError();
    return built;
}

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
    // Paths stay inside the content folder.
    std::filesystem::path rel(path);
    if (rel.is_absolute() || std::any_of(rel.begin(), rel.end(), [](const auto& part) { return part == ".."; }))
        return MakeError(fmt::format("asset path \"{}\" leaves the content folder", path));

    std::string key = path;
    bool spriteOfImage = expected == &Sprite::StaticType() && IsImageExtension(rel.extension().string());
    if (spriteOfImage) key += "#sprite";
    if (auto it = m_assets.find(key); it != m_assets.end()) {
        if (expected && !it->second->GetType().IsA(*expected))
            return MakeError(fmt::format("\"{}\" is a {}, not a {}", path, it->second->GetType().name, expected->name));
        return it->second.get();
    }
    if (spriteOfImage) {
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
    std::string ext = rel.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    FileAssetLoader loader = nullptr;
    if (auto it = FileLoaders().find(ext); it != FileLoaders().end())
        loader = it->second;
    else if (IsImageExtension(ext))
        loader = &LoadTextureFile;
    if (!loader) return MakeError(fmt::format("{}: no loader for \"{}\" files", FileOf(path), ext));
    std::filesystem::path file = m_root / rel;
    if (!std::filesystem::exists(file)) return MakeError(fmt::format("{}: no such file", file.string()));
    auto made = loader(file, path);
    if (!made) return made.GetError();
    std::unique_ptr<Asset> asset = std::move(made).Value();
    if (expected && !asset->GetType().IsA(*expected))
        return MakeError(fmt::format("\"{}\" is a {}, not a {}", path, asset->GetType().name, expected->name));
    asset->SetPath(path);
    Asset* raw = asset.get();
    m_assets.emplace(path, std::move(asset));
    return raw;
}

Result<Asset*> ContentLibrary::LoadJsonAsset(const std::string& path, const TypeInfo* expected)
{
    std::string file = FileOf(path);
    if (m_loading.count(path)) return MakeError(fmt::format("{}: \"{}\" contains or refers to itself", file, path));
    auto doc = ParseFile(file, file);
    if (!doc) return doc.GetError();
    const json& d = doc.Value();
    Site site{file, "", "", ""};
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string())
        return site.Fail("an asset file is a JSON object with a \"type\"");
    std::string typeName = d["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || type->category != TypeCategory::Asset || !type->create)
        return site.Fail(fmt::format("unknown asset type \"{}\"", typeName));
    if (expected && !type->IsA(*expected))
        return MakeError(fmt::format("\"{}\" is a {}, not a {}", path, typeName, expected->name));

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
            // Build one copy now so that bad content is reported here and copies never fail.
            auto trial = BuildBlueprint(*bp);
            if (!trial) {
                r = trial.GetError();
                if (trial.Message().find("contains or refers to itself") != std::string::npos)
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
    if (auto* data = dynamic_cast<DataAsset*>(raw)) data->OnEnable();
    return raw;
}

std::vector<std::string> ContentLibrary::LoadedAssets() const
{
    std::vector<std::string> out;
    for (const auto& [path, asset] : m_assets) out.push_back(path);
    return out;
}

SceneObject* Instantiate(const Blueprint* blueprint, SceneObject* parent)
{
    ContentLibrary* lib = ContentLibrary::Current();
    if (!blueprint || !lib) {
        Log::Error("Instantiate: no blueprint to copy");
        return nullptr;
    }
    auto built = lib->BuildBlueprint(*blueprint);
    if (!built) {
        Log::Error(built.Message());
        return nullptr;
    }
    if (parent) return parent->AdoptChild(std::move(built).Value());
    SceneObject* raw = built.Value().get();
    World::Current().AttachRoot(std::move(built).Value());
    return raw;
}

// -------------------------------------------------------------------------------------------------
// Encoding for reports

namespace {

json Floats(std::initializer_list<float> values)
{
    json out = json::array();
    for (float f : values) out.push_back(FloatJson(f));
    return out;
}

json EncodeValue(const FieldType& type, const void* field)
{
    switch (type.kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(field);
    case FieldKind::Int: return *static_cast<const std::int32_t*>(field);
    case FieldKind::Float: return FloatJson(*static_cast<const float*>(field));
    case FieldKind::String: return *static_cast<const std::string*>(field);
    case FieldKind::Vec2: {
        auto v = *static_cast<const Vec2*>(field);
        return Floats({v.x, v.y});
    }
    case FieldKind::Vec3: {
        auto v = *static_cast<const Vec3*>(field);
        return Floats({v.x, v.y, v.z});
    }
    case FieldKind::Vec4: {
        auto v = *static_cast<const Vec4*>(field);
        return Floats({v.x, v.y, v.z, v.w});
    }
    case FieldKind::Quat: {
        auto e = QuatToEuler(*static_cast<const Quat*>(field));
        return Floats({e.x, e.y, e.z});
    }
    case FieldKind::Enum: {
        int i = type.getEnum(field);
        if (i >= 0 && static_cast<std::size_t>(i) < type.enumNames.size())
            return std::string(type.enumNames[static_cast<std::size_t>(i)]);
        return i;
    }
    case FieldKind::Reference: {
        const Object* o = type.getReference(field);
        if (!o) return nullptr;
        if (auto* so = dynamic_cast<const SceneObject*>(o)) return so->Path();
        if (auto* c = dynamic_cast<const Component*>(o)) return c->Owner().Path();
        if (auto* a = dynamic_cast<const Asset*>(o)) return a->Path();
        return nullptr;
    }
    case FieldKind::Array: {
        json out = json::array();
        auto* mutableField = const_cast<void*>(field);
        for (std::size_t i = 0, n = type.arraySize(field); i < n; ++i)
            out.push_back(EncodeValue(*type.element, type.arrayElement(mutableField, i)));
        return out;
    }
    case FieldKind::Struct: return EncodeFields(*type.type, field);
    case FieldKind::Event: {
        json out = json::array();
        for (std::size_t i = 0, n = type.event->boundCount(field); i < n; ++i) {
            ObjectId target;
            const TypeInfo* instanceType = nullptr;
            const OperationInfo* op = nullptr;
            OpArg bound;
            type.event->boundAt(field, i, target, instanceType, op, bound);
            json l = json::object();
            if (instanceType) {
                l["instance"] = std::string(instanceType->name);
            } else if (auto* c = dynamic_cast<Component*>(ObjectRegistry::Resolve(target))) {
                l["object"] = c->Owner().Path();
                l["component"] = std::string(c->GetType().name);
            }
            if (op) l["operation"] = std::string(op->name);
            if (!std::holds_alternative<std::monostate>(bound)) l["arg"] = EncodeOpArg(bound);
            out.push_back(std::move(l));
        }
        return out;
    }
    case FieldKind::Custom: {
        json out;
        type.custom->encode(field, out);
        return out;
    }
    }
    return nullptr;
}

} // namespace

json FloatJson(float value)
{
    if (!std::isfinite(value)) return nullptr;
    // fmt prints the shortest text that reads back as the same float; as a double that text
    // is what JSON then shows.
    return std::stod(fmt::format("{}", value));
}

json EncodeFields(const TypeInfo& type, const void* owner)
{
    json out = json::object();
    for (const FieldInfo* f : type.AllFields()) {
        json value = EncodeValue(*f->type, f->address(const_cast<void*>(owner)));
        // A secret is never shown, only whether one is set.
        if (f->secret && !(value.is_string() && value.get<std::string>().empty())) value = "***";
        out[std::string(f->name)] = std::move(value);
    }
    return out;
}

json EncodeObjectFields(const Object& object)
{
    return EncodeFields(object.GetType(), static_cast<const void*>(static_cast<const Object*>(&object)));
}

json EncodeOpArg(const OpArg& arg)
{
    return std::visit(
        [](const auto& v) -> json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<V, ObjectId>) {
                Object* o = ObjectRegistry::Resolve(v);
                if (auto* so = dynamic_cast<SceneObject*>(o)) return so->Path();
                if (auto* c = dynamic_cast<Component*>(o)) return c->Owner().Path();
                if (auto* a = dynamic_cast<Asset*>(o)) return a->Path();
                return nullptr;
            } else
                return v;
        },
        arg);
}

Result<OpArg> DecodeOperationArg(const OperationInfo& op, const json& value)
{
    switch (op.arg) {
    case ArgKind::None:
        if (!value.is_null()) return MakeError(fmt::format("operation \"{}\" takes no argument", op.name));
        return OpArg{};
    case ArgKind::Bool:
        if (!value.is_boolean()) return MakeError(fmt::format("operation \"{}\" takes a boolean", op.name));
        return OpArg{value.get<bool>()};
    case ArgKind::Int:
        if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            return MakeError(fmt::format("operation \"{}\" takes a 32-bit integer", op.name));
        return OpArg{static_cast<std::int32_t>(value.get<std::int64_t>())};
    case ArgKind::Float:
        if (!value.is_number()) return MakeError(fmt::format("operation \"{}\" takes a number", op.name));
        return OpArg{value.get<float>()};
    case ArgKind::String:
        if (!value.is_string()) return MakeError(fmt::format("operation \"{}\" takes a string", op.name));
        return OpArg{value.get<std::string>()};
    case ArgKind::Object: {
        if (!value.is_string()) return MakeError(fmt::format("operation \"{}\" takes an object path", op.name));
        World* w = World::CurrentOrNull();
        SceneObject* o = w ? w->FindPath(value.get<std::string>()) : nullptr;
        if (!o) return MakeError(fmt::format("no object \"{}\"", value.get<std::string>()));
        Object* arg = o;
        if (op.argType && op.argType->category == TypeCategory::Component) {
            arg = o->GetComponent(*op.argType);
            if (!arg)
                return MakeError(fmt::format("object \"{}\" has no {}", value.get<std::string>(), op.argType->name));
        }
        return OpArg{arg->Id()};
    }
    }
    return MakeError("unsupported argument");
}

} // namespace spy
