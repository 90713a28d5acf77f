#include "app/watch/SceneReloader.h"

#include <cstring>
#include <functional>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonFile.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/spatial/Camera.h"

namespace spy::watch {

using nlohmann::json;

namespace {

/// Bytes of a field kind that is copied as it lies in memory; 0 for the others.
std::size_t PlainSize(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Bool: return sizeof(bool);
    case FieldKind::Int: return sizeof(std::int32_t);
    case FieldKind::Float: return sizeof(float);
    case FieldKind::Vec2: return sizeof(Vec2);
    case FieldKind::Vec3: return sizeof(Vec3);
    case FieldKind::Vec4: return sizeof(Vec4);
    case FieldKind::Quat: return sizeof(Quat);
    default: return 0;
    }
}

/// The content paths of the blueprints a scene or blueprint document copies.
void BlueprintsIn(const json& node, std::set<std::string>& out)
{
    if (node.is_object()) {
        if (auto it = node.find("blueprint"); it != node.end() && it->is_string()) out.insert(it->get<std::string>());
        for (const auto& [key, value] : node.items()) BlueprintsIn(value, out);
    } else if (node.is_array()) {
        for (const json& value : node) BlueprintsIn(value, out);
    }
}

} // namespace

SceneReloader::SceneReloader(World& world, ContentLibrary& content)
    : m_world(world), m_content(content), m_banner(world)
{
    Watch();
}

SceneReloader::Stamp SceneReloader::StampOf(const std::filesystem::path& file) const
{
    std::error_code ec;
    Stamp s;
    s.time = std::filesystem::last_write_time(file, ec);
    s.exists = !ec;
    if (s.exists) s.size = std::filesystem::file_size(file, ec);
    return s;
}

void SceneReloader::Watch()
{
    m_files.clear();
    m_blueprints.clear();
    m_stamps.clear();
    Scene* scene = m_world.ActiveScene();
    m_scene = scene ? scene->Name() : "";
    if (m_scene.empty()) return;
    m_files.push_back(m_content.FileFor("scenes/" + m_scene));
    // Blueprints that copy blueprints: follow them all, each once. Model files are watched too.
    std::set<std::string> seen, pending;
    if (auto doc = ParseJsonFile(m_files.front().string(), m_files.front().string()))
        BlueprintsIn(doc.Value(), pending);
    while (!pending.empty()) {
        std::string path = *pending.begin();
        pending.erase(pending.begin());
        if (!seen.insert(path).second || path.starts_with("builtin/")) continue;
        std::filesystem::path file = m_content.FileFor(path);
        m_files.push_back(file);
        m_blueprints.push_back(path);
        if (file.extension() != ".json") continue;
        if (auto doc = ParseJsonFile(file.string(), file.string())) BlueprintsIn(doc.Value(), pending);
    }
    for (const auto& file : m_files) m_stamps.push_back(StampOf(file));
}

std::string SceneReloader::Poll()
{
    Scene* scene = m_world.ActiveScene();
    if (!scene) return "";
    if (scene->Name() != m_scene) {
        // The failure shown was about a scene that is no longer running.
        m_banner.Hide();
        Watch();
        return "";
    }
    bool changed = false;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        Stamp now = StampOf(m_files[i]);
        if (now.exists != m_stamps[i].exists || now.time != m_stamps[i].time || now.size != m_stamps[i].size) {
            m_stamps[i] = now;
            changed = true;
        }
    }
    return changed ? Reload() : "";
}

SceneReloader::CameraPose SceneReloader::SavePose() const
{
    CameraPose pose;
    Camera* camera = Camera::Main();
    if (!camera) return pose;
    pose.valid = true;
    SceneObject& object = camera->Owner();
    pose.position = object.Position();
    pose.rotation = object.Rotation();
    pose.orthographicSize = camera->orthographicSize;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = *object.ComponentAt(i);
        for (const FieldInfo* f : c.GetType().AllFields()) {
            const std::size_t size = f->state ? PlainSize(f->type->kind) : 0;
            if (!size) continue;
            const auto* bytes = static_cast<const std::uint8_t*>(f->address(static_cast<Object*>(&c)));
            pose.fields.push_back({std::string(c.GetType().name), std::string(f->name), {bytes, bytes + size}});
        }
    }
    return pose;
}

void SceneReloader::RestoreTransform(const CameraPose& pose) const
{
    Camera* camera = Camera::Main();
    if (!pose.valid || !camera) return;
    camera->Owner().SetPosition(pose.position);
    camera->Owner().SetRotation(pose.rotation);
    camera->orthographicSize = pose.orthographicSize;
}

void SceneReloader::RestoreFields(const CameraPose& pose) const
{
    Camera* camera = Camera::Main();
    if (!pose.valid || !camera) return;
    SceneObject& object = camera->Owner();
    for (const SavedField& saved : pose.fields) {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& c = *object.ComponentAt(i);
            if (c.GetType().name != saved.component) continue;
            const FieldInfo* f = c.GetType().FindField(saved.field);
            if (f && f->state && PlainSize(f->type->kind) == saved.bytes.size())
                std::memcpy(f->address(static_cast<Object*>(&c)), saved.bytes.data(), saved.bytes.size());
            break;
        }
    }
    RestoreTransform(pose);
}

std::string SceneReloader::Reload()
{
    if (m_scene.empty()) return "";
    // Blueprints are cached by the library: forget the scene's, so the build reads their files.
    for (const std::string& path : m_blueprints) m_content.Forget(path);
    // A trial build first: a file that no longer loads must not cost the running scene.
    {
        auto trial = m_content.BuildScene(m_scene);
        if (!trial) return Failed(trial.Message());
    }
    CameraPose pose = SavePose();
    if (auto loaded = m_world.LoadSceneNow(m_scene); !loaded) return Failed(loaded.Message());
    ++m_reloads;
    m_banner.Hide();
    // Before the start hooks: controllers that take their pose from the camera's transform
    // (the orbit camera's rotation) start from the saved one.
    RestoreTransform(pose);
    m_pending = std::move(pose);
    Watch();
    return "";
}

std::string SceneReloader::Failed(std::string error)
{
    // The window is narrow for a line: file names there are the content folder's own.
    std::string shown = error;
    const std::string root = (m_content.Root() / "").string();
    for (std::size_t at; !root.empty() && (at = shown.find(root)) != std::string::npos;) shown.erase(at, root.size());
    m_banner.Show("Reload failed: " + shown);
    return error;
}

void SceneReloader::AfterFrame()
{
    if (!m_pending.valid) return;
    RestoreFields(m_pending);
    m_pending = CameraPose{};
}

} // namespace spy::watch
