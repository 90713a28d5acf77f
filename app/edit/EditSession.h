#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/edit/JsonText.h"
#include "app/edit/SceneOutline.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace spy {
class ContentLibrary;
}

namespace spy::edit {

/// One change of the scene file against what was loaded, as the edit report lists it.
struct Change {
    enum class Kind { Field, Added, Removed };
    Kind kind = Kind::Field;
    std::string object;
    std::string component;
    std::string field;
    nlohmann::json before;
    nlohmann::json after;
    /// {"object", "component", "field", "before", "after"}, {"object", "added": true}, ...
    nlohmann::ordered_json ToJson() const;
};

/// How an object becomes findable or stops being one.
struct Findable {
    /// Stops being findable.
    bool off = false;
    /// The kind of a findable of the game's own levels (a HiddenObject's objectType).
    std::optional<std::string> kind;
    /// The place in the level manager's target list of a framework level, from 0; one past the
    /// end appends.
    std::optional<long> target;
};

/// What Save does about a file that changed on disk since it was loaded (or last saved).
enum class OnDiskChange { Refuse, Overwrite };

/// Mark a saved scene file starts with: the content generator leaves such a file alone.
inline constexpr std::string_view kEditorMark =
    "// Saved by spyglass edit: tools/make_content.py leaves this file alone (see docs/content-format.md).";

/// A scene file open for editing: its text (printed back byte for byte where nothing changed),
/// the objects it builds, every change as a step that undo takes back and redo does again
/// (without limit), and the save. Edits only touch the document; the scene built from it is
/// the caller's (see EditView).
class EditSession {
public:
    /// Reads `file`, a scene file of the content the library opened; `shown` names it in errors.
    /// A file that is not a scene that builds is refused (the error names what is wrong).
    static Result<std::unique_ptr<EditSession>> Open(ContentLibrary& library, std::filesystem::path file);
    ~EditSession();

    const std::filesystem::path& File() const { return m_file; }
    JsonDocument& Document() { return *m_document; }
    /// The objects, rebuilt after each edit that changed the document.
    SceneOutline& Outline();
    /// The file's text as it would be saved now.
    std::string Text() const;
    /// Whether a save would write something other than what was loaded or last saved.
    bool IsModified() const;
    /// Counts every change of the document (edits, undo, redo): views rebuild when it moves.
    std::size_t Version() const { return m_version; }

    // Edits. Each is one undo step; a refused one changes nothing and says why, naming the
    // object, component or field.
    /// component "transform": position, rotation, scale; "object": name, active, layer; else a
    /// component type with `index` for a second one of one type.
    Result<void> Set(const ObjectKey& object, const std::string& component, std::size_t index, const std::string& field,
                     const nlohmann::json& value);
    Result<void> Move(const ObjectKey& object, Vec3 localDelta);
    /// Several objects' positions at once, as one step.
    Result<void> SetPositions(const std::vector<std::pair<ObjectKey, Vec3>>& positions);
    Result<ObjectKey> Duplicate(const ObjectKey& object);
    Result<void> Delete(const ObjectKey& object);
    /// A copy of a blueprint or a model (a path of the content), named `name`, placed under
    /// `parent` (nullptr: the scene root) at `position`, at the end of its children.
    Result<ObjectKey> Add(const ObjectKey* parent, const std::string& blueprint, const std::string& name,
                          Vec3 position);
    /// A new object of the file from its entry (as a scene file writes one, keys in order), under
    /// `parent` (nullptr: the scene root) at the end of its children.
    Result<ObjectKey> AddObject(const ObjectKey* parent, const nlohmann::ordered_json& entry);
    /// Moves an object under `parent` (nullptr: the scene root) at `index` among its children,
    /// keeping its local transform; references to it follow.
    Result<void> Reparent(const ObjectKey& object, const ObjectKey* parent, std::size_t index);
    Result<void> SetFindable(const ObjectKey& object, const Findable& findable);
    /// Adds a component of `type` with the class's defaults to an object of the file.
    Result<void> AddComponent(const ObjectKey& object, const std::string& type);
    /// Removes the index-th component of `type` from an object of the file.
    Result<void> RemoveComponent(const ObjectKey& object, const std::string& type, std::size_t index);

    /// Groups the edits until EndGroup into one undo step (a drag of several objects).
    void BeginGroup();
    void EndGroup();

    /// Takes back (or does again) up to n steps; returns how many were.
    int Undo(int steps = 1);
    int Redo(int steps = 1);
    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_edits.size(); }

    /// The net changes against what was loaded, in the order they were first made.
    std::vector<Change> Changes();

    /// Writes the file whole or not at all (through a file beside it, renamed over it). A text
    /// that would not load as a scene is never written; a file that changed on disk since it
    /// was read is left alone unless `onDisk` says to overwrite it. Changed text starts with
    /// kEditorMark.
    Result<void> Save(OnDiskChange onDisk = OnDiskChange::Refuse);
    /// Saves without kEditorMark: for files the generator makes and keeps in step with the
    /// editor's changes (the scene list, the level select).
    void KeepUnmarked() { m_mark = false; }
    /// Whether the file on disk differs from what was loaded or last saved.
    bool ChangedOnDisk() const;
    /// Reads the file again, dropping every edit and the undo history.
    Result<void> Reload();

    /// The scene's level system: the game's own (a HiddenObjectManager), the framework's (a
    /// LevelManager) or none.
    enum class LevelSystem { None, Own, Framework };
    LevelSystem Levels();

    /// Builds the document's current state as a scene in the library, to test that it loads.
    Result<void> TrialBuild();

    struct Edit;

private:
    EditSession(ContentLibrary& library, std::filesystem::path file);

    OutlineObject* Object(const ObjectKey& key, std::string* problem);
    Result<void> Commit(std::unique_ptr<Edit> edit);
    Result<void> DoSet(Edit& edit, OutlineObject& object, const std::string& component, std::size_t index,
                       const std::string& field, const nlohmann::json& value);
    Result<void> DoDelete(Edit& edit, OutlineObject& object);
    Result<ObjectKey> DoDuplicate(Edit& edit, OutlineObject& object, const std::string& name, JsonNode** made);
    Result<void> DoAddComponent(Edit& edit, OutlineObject& object, const TypeInfo& type, const nlohmann::json& values);
    Result<void> DoRemoveComponent(Edit& edit, OutlineObject& object, const TypeInfo& type, std::size_t index);
    Result<void> DoFindableOwn(Edit& edit, OutlineObject& object, const Findable& findable);
    Result<void> DoFindableFramework(Edit& edit, OutlineObject& object, const Findable& findable);
    /// What each reference of the file names now, by its place in the document.
    using ReferenceTargets = std::map<std::pair<const JsonNode*, std::size_t>, ObjectKey>;
    ReferenceTargets TargetsOfReferences();
    /// Fails, saying `what` was done, when a reference that named an object in `before` names
    /// another one (or none) now.
    Result<void> KeepsReferences(const ReferenceTargets& before, const std::string& what);
    /// A BoxCollider's values that fit it around what `object` draws (none it has by default).
    nlohmann::json FittedBox(const OutlineObject& object);
    /// Lets the references at `sites` go: list items and listeners are removed, the rest become null.
    void LetGo(Edit& edit, std::vector<ReferenceSite> sites);
    void RewriteReferences(Edit& edit, const std::string& from, const std::string& to, const OutlineObject& moved);
    /// The container (the root's "objects" or a parent's "children") that holds `object`'s entry.
    JsonNode* ListOf(Edit& edit, OutlineObject* parent, bool create);
    void Touched();

    ContentLibrary& m_library;
    std::filesystem::path m_file;
    std::string m_loadedText;
    std::string m_diskText;
    std::unique_ptr<JsonDocument> m_document;
    SceneOutline m_outline;
    bool m_outlineDirty = true;
    std::vector<std::unique_ptr<Edit>> m_edits;
    std::size_t m_done = 0;
    std::size_t m_version = 0;
    std::unique_ptr<Edit> m_group;
    int m_groupDepth = 0;
    bool m_mark = true;
};

/// Writes `text` into `file` whole or not at all: a file beside it, flushed to the disk, then
/// renamed over it.
Result<void> WriteFileAtomically(const std::filesystem::path& file, const std::string& text);

/// The object's name made unique among `taken`: "Cup 1" becomes "Cup 2", "Lamp" "Lamp (1)".
std::string UniqueName(const std::string& name, const std::vector<std::string>& taken);

} // namespace spy::edit
