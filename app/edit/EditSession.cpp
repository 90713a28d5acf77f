/*
 * Edits a scene's JSON document in place, with undo, and saves it. A public method finds its
 * object by key in the outline, lets a Do... helper change the document through an Edit, which
 * notes how to reverse each operation, and then commits that Edit or undoes it. Touched marks the
 * outline stale, and Outline builds it anew on next use; so OutlineObject pointers are
 * short-lived, while an ObjectKey, which rests on a document node, lasts across rebuilds and undo.
 * Changes folds the records of the applied edits into a report. Save builds the scene as a trial
 * before it writes.
 */
#include "app/edit/EditSession.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/content/JsonFile.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace spy::edit {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// One undo step: the document operations it made, each of which swaps itself back and forth.

struct EditSession::Edit {
    // One reversible operation in one of three forms. With `replace`, `other` holds the value that
    // is out of the document. With `target`, it is a move, and `moved` says on which side the slot
    // is. Otherwise it is an insert or a remove, and `slotOut` says whether `slot` holds the
    // content. Nodes are handed back and forth rather than copied, so a key that points at a node
    // still fits after undo and redo.
    struct Op {
        JsonNode* container = nullptr;
        std::size_t index = 0;
        bool replace = false;
        std::unique_ptr<JsonNode> other;
        JsonNode::Slot slot;
        bool slotOut = false;
        // A slot that comes or goes can change the text around a neighbour. `without` is that
        // neighbour's place and text while the slot is absent, `with` the same while it is
        // present, and each index counts in the list of its own state. An index below 0 means no
        // neighbour changed.
        JsonNode::SlotChange without, with;
        /// A move: the container the slot goes to, and its place there.
        JsonNode* target = nullptr;
        std::size_t targetIndex = 0;
        JsonNode::SlotChange targetWithout, targetWith;
        bool moved = false;
        /// The moved slot's own text where it came from and where it went.
        struct SlotText {
            std::string before, between, after;
            bool fresh = false;
            void Take(const JsonNode::Slot& s) { *this = {s.before, s.between, s.after, s.fresh}; }
            void Give(JsonNode::Slot& s) const
            {
                s.before = before;
                s.between = between;
                s.after = after;
                s.fresh = fresh;
            }
        } fromText, toText;
    };
    // What Changes needs to know of an operation in terms of the scene rather than of nodes. Field
    // uses `before` and `after`. The removals keep `path`, because the outline can no longer tell
    // it afterwards. `componentEntry` is a component's identity, by which a later removal finds
    // its addition.
    struct Record {
        enum class Kind { Field, Added, Removed, ComponentAdded, ComponentRemoved };
        Kind kind = Kind::Field;
        ObjectKey key;
        std::string component;
        std::size_t index = 0;
        std::string field;
        json before, after;
        std::string path;
        const JsonNode* componentEntry = nullptr;
    };
    std::vector<Op> ops;
    std::vector<Record> records;

    // The node replaced is kept in `other`, so toggling is the same swap in both directions.
    void Replace(JsonNode& container, std::size_t index, std::unique_ptr<JsonNode> value)
    {
        Op op;
        op.replace = true;
        op.container = &container;
        op.index = index;
        op.other = container.Replace(index, std::move(value));
        ops.push_back(std::move(op));
    }
    // Insert hands back the neighbour as it was before; `with` is then read from the list as it is
    // now. A neighbour at or after the new slot has moved up by one: inserting at 2, a neighbour
    // noted at 2 is now at 3, and one noted at 1 is still at 1.
    void Insert(JsonNode& container, std::size_t index, JsonNode::Slot slot)
    {
        index = std::min(index, container.Size());
        Op op;
        op.container = &container;
        op.index = index;
        op.without = container.Insert(index, std::move(slot));
        if (op.without.index >= 0) {
            long k = op.without.index >= static_cast<long>(index) ? op.without.index + 1 : op.without.index;
            const JsonNode::Slot& s = container.SlotAt(static_cast<std::size_t>(k));
            op.with = JsonNode::SlotChange{k, s.before, s.after};
        }
        ops.push_back(std::move(op));
    }
    // The mirror of Insert: here `with` is handed back and `without` is read afterwards. A
    // neighbour behind the removed slot has moved down by one, so removing 2 turns a neighbour at
    // 3 into 2.
    void Remove(JsonNode& container, std::size_t index)
    {
        Op op;
        op.container = &container;
        op.index = index;
        op.slot = container.Remove(index, &op.with);
        op.slotOut = true;
        if (op.with.index >= 0) {
            long k = op.with.index > static_cast<long>(index) ? op.with.index - 1 : op.with.index;
            const JsonNode::Slot& s = container.SlotAt(static_cast<std::size_t>(k));
            op.without = JsonNode::SlotChange{k, s.before, s.after};
        }
        ops.push_back(std::move(op));
    }
    /// Takes the slot at `index` of `from` and puts it at `toIndex` of `to`; one op.
    void MoveSlot(JsonNode& from, std::size_t index, JsonNode& to, std::size_t toIndex)
    {
        Op op;
        op.container = &from;
        op.index = index;
        op.slot = from.Remove(index, &op.with);
        if (op.with.index >= 0) {
            long k = op.with.index > static_cast<long>(index) ? op.with.index - 1 : op.with.index;
            const JsonNode::Slot& s = from.SlotAt(static_cast<std::size_t>(k));
            op.without = JsonNode::SlotChange{k, s.before, s.after};
        }
        // The place is clamped after the removal, so within one list it counts the slots without
        // the moved one. The slot's own text is taken before and after the insert, since the
        // insert may fit it to its new surroundings and undo has to give back the old spacing.
        op.target = &to;
        op.targetIndex = std::min(toIndex, to.Size());
        op.fromText.Take(op.slot);
        op.targetWithout = to.Insert(op.targetIndex, std::move(op.slot));
        op.toText.Take(to.SlotAt(op.targetIndex));
        if (op.targetWithout.index >= 0) {
            long k = op.targetWithout.index >= static_cast<long>(op.targetIndex) ? op.targetWithout.index + 1
                                                                                 : op.targetWithout.index;
            const JsonNode::Slot& s = to.SlotAt(static_cast<std::size_t>(k));
            op.targetWith = JsonNode::SlotChange{k, s.before, s.after};
        }
        op.moved = true;
        ops.push_back(std::move(op));
    }
    // Switches an operation between done and undone; calling it twice changes nothing. It relies
    // on the lists being exactly as the operation left them, because the indices are not looked up
    // again. The neighbour is restored after the slot has gone in or out, as each SlotChange
    // counts in the list of that state.
    static void Toggle(Op& op)
    {
        if (op.target) {
            if (op.moved) {
                // Undoing a move takes the slot out of the target before putting it into the
                // container. When both are one list, the other order would shift the slot that
                // targetIndex means.
                JsonNode::Slot slot = op.target->RemoveExact(op.targetIndex);
                op.target->Restore(op.targetWithout);
                op.fromText.Give(slot);
                op.container->InsertExact(op.index, std::move(slot));
                op.container->Restore(op.with);
            } else {
                JsonNode::Slot slot = op.container->RemoveExact(op.index);
                op.container->Restore(op.without);
                op.toText.Give(slot);
                op.target->InsertExact(op.targetIndex, std::move(slot));
                op.target->Restore(op.targetWith);
            }
            op.moved = !op.moved;
            return;
        }
        if (op.replace) {
            op.other = op.container->Replace(op.index, std::move(op.other));
        } else if (op.slotOut) {
            op.container->InsertExact(op.index, std::move(op.slot));
            op.container->Restore(op.with);
            op.slotOut = false;
        } else {
            op.slot = op.container->RemoveExact(op.index);
            op.container->Restore(op.without);
            op.slotOut = true;
        }
    }
    // Backwards, because later operations stand on earlier ones: when the first inserted a
    // "children" list and the second an entry into it, the entry has to leave before the list
    // does.
    void Undo()
    {
        for (auto it = ops.rbegin(); it != ops.rend(); ++it) Toggle(*it);
    }
    void Redo()
    {
        for (Op& op : ops) Toggle(op);
    }
};

namespace {

/// Where new keys go among an object entry's, so that an entry reads as the generator writes it.
const std::vector<std::string_view> kEntryOrder = {"name",     "blueprint", "active",     "layer",     "position",
                                                   "rotation", "scale",     "components", "overrides", "children"};
// For the entry that overrides an object inside a blueprint copy. It leads with "object", the
// inner path, and has no "name", as the blueprint names such objects.
const std::vector<std::string_view> kOverrideOrder = {"object",   "active", "layer",     "position",
                                                      "rotation", "scale",  "components"};

// Gives the place before the first key that ranks later, so keys already in another order are left
// as they are. Among "name" and "position", "active" goes to index 1. Keys missing from the order
// rank last: known ones go in front of them, and an unknown one goes to the end. An empty order
// therefore appends, which DoSet uses for a component's fields.
std::size_t InsertPosition(const JsonNode& object, std::string_view key, const std::vector<std::string_view>& order)
{
    auto rank = [&](std::string_view k) {
        auto it = std::find(order.begin(), order.end(), k);
        return it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
    };
    const std::size_t mine = rank(key);
    if (mine == order.size()) return object.Size();
    for (std::size_t i = 0; i < object.Size(); ++i)
        if (rank(object.SlotAt(i).key) > mine) return i;
    return object.Size();
}

std::string Kind(const json& v)
{
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value";
    }
}

// Tells whether the number survives being narrowed to a float: 1e39 is a fine double but lies
// beyond FLT_MAX, about 3.4e38, and would become infinite. Integers pass too.
bool IsFloat(const json& v)
{
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX);
}

// An object counts as its own descendant, which the callers rely on: a reference to the object
// itself is treated like one to something below it. A null `o` gives false.
bool IsDescendant(const OutlineObject* o, const OutlineObject& ancestor)
{
    for (; o; o = o->parent)
        if (o == &ancestor) return true;
    return false;
}

/// Names from the root joined by "/": how content references an object.
std::string ContentPath(const OutlineObject& object)
{
    std::string path = object.name;
    // Each parent's name goes in front of what there is: Lid under Cup under Shelf gives
    // "Shelf/Cup/Lid".
    for (const OutlineObject* o = object.parent; o; o = o->parent) path = o->name + "/" + path;
    return path;
}

/// A value checked against a field type as the loader would read it, into a scratch field of
/// that type (so lists resize and custom values decode as they would in the scene).
struct ValueCheck {
    // Object references and listeners are looked up in the outline, so they have to name something
    // in this file; assets are loaded through the library.
    SceneOutline& outline;
    ContentLibrary& library;

    // The path from either of the written forms, a plain string or an object whose single key is
    // "ref" or "asset". Anything else gives an empty string, which the caller reports as not being
    // a path.
    std::string Path(const json& v) const
    {
        if (v.is_string()) return v.get<std::string>();
        if (v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_string())
            return v["ref"].get<std::string>();
        if (v.is_object() && v.size() == 1 && v.contains("asset") && v["asset"].is_string())
            return v["asset"].get<std::string>();
        return {};
    }

    // A listener comes in two forms: "object" with "component", or "instance" alone, which needs
    // no object in the scene. When both type keys are given, "instance" decides. The type and its
    // operation have to exist in the registry before the object is looked up.
    std::string Listener(const json& l) const
    {
        if (!l.is_object()) return "expected a listener object";
        for (auto it = l.begin(); it != l.end(); ++it)
            if (it.key() != "object" && it.key() != "component" && it.key() != "operation" && it.key() != "arg" &&
                it.key() != "instance")
                return fmt::format("unknown listener key \"{}\"", it.key());
        if (!l.contains("operation") || !l["operation"].is_string()) return "a listener names its \"operation\"";
        const std::string typeKey = l.contains("instance") ? "instance" : "component";
        if (!l.contains(typeKey) || !l[typeKey].is_string()) return fmt::format("a listener names its \"{}\"", typeKey);
        const TypeInfo* type = TypeRegistry::Find(l[typeKey].get<std::string>());
        if (!type) return fmt::format("unknown component type \"{}\"", l[typeKey].get<std::string>());
        if (!type->FindOperation(l["operation"].get<std::string>()))
            return fmt::format("{} has no operation \"{}\"", type->name, l["operation"].get<std::string>());
        if (typeKey == "component") {
            if (!l.contains("object") || !l["object"].is_string()) return "a listener names its \"object\"";
            if (!outline.Resolve(l["object"].get<std::string>()))
                return fmt::format("no object \"{}\" in this file", l["object"].get<std::string>());
        }
        return {};
    }

    // Returns an empty string for a value that fits. Arrays and structs call it again for their
    // parts, and each level puts its own place in front of the problem, as in "[2]: size: expected
    // an integer, got a string". `field` is scratch memory of the given type; arrays resize it,
    // structs step into it and custom types decode into it.
    std::string Value(const FieldType& type, const json& v, void* field) const
    {
        switch (type.kind) {
        case FieldKind::Bool: return v.is_boolean() ? "" : "expected a boolean, got " + Kind(v);
        case FieldKind::Int:
            if (!v.is_number_integer()) return "expected an integer, got " + Kind(v);
            // The two number forms are tested apart, since a large unsigned value read as a signed
            // one would turn negative and slip past the upper bound. 2147483647 passes, 2147483648
            // does not.
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                       : (v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                          v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
                return "integer out of the 32-bit range";
            return {};
        case FieldKind::Float: return IsFloat(v) ? "" : "expected a number, got " + Kind(v);
        case FieldKind::String: return v.is_string() ? "" : "expected a string, got " + Kind(v);
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Vec4:
        case FieldKind::Quat: {
            // A Quat is given as 3 numbers here, like a Vec3, and not as 4.
            const std::size_t n = type.kind == FieldKind::Vec2 ? 2 : type.kind == FieldKind::Vec4 ? 4 : 3;
            bool ok = v.is_array() && v.size() == n;
            for (std::size_t i = 0; ok && i < n; ++i) ok = IsFloat(v[i]);
            return ok ? "" : fmt::format("expected an array of {} numbers, got {}", n, Kind(v));
        }
        case FieldKind::Enum:
            // An enum can be given by name or by its place in enumNames: with three names, 0 to 2
            // pass and 3 is refused.
            if (v.is_string()) {
                for (std::string_view name : type.enumNames)
                    if (name == v.get<std::string>()) return {};
                return fmt::format("unknown value \"{}\"", v.get<std::string>());
            }
            if (v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                v.get<std::int64_t>() < static_cast<std::int64_t>(type.enumNames.size()))
                return {};
            return "expected a name, got " + Kind(v);
        case FieldKind::Reference: {
            // Null means no reference. A path to an asset has to load as the field's type; a path
            // to a component names its object, which must have a component of that type or of one
            // derived from it.
            if (v.is_null()) return {};
            std::string path = Path(v);
            if (path.empty()) return "expected a path, got " + Kind(v);
            if (type.type->category == TypeCategory::Asset) {
                auto asset = library.LoadAsset(path, type.type);
                return asset ? "" : asset.Message();
            }
            OutlineObject* target = outline.Resolve(path);
            if (!target) return fmt::format("no object \"{}\" in this file", path);
            if (type.type->category == TypeCategory::Component) {
                for (const OutlineComponent& c : target->components)
                    if (c.type->IsA(*type.type)) return {};
                return fmt::format("object \"{}\" has no {}", path, type.type->name);
            }
            return {};
        }
        case FieldKind::Array: {
            if (!v.is_array()) return "expected an array, got " + Kind(v);
            // Resized before the loop, because an element has to exist before its address can be
            // handed down.
            type.arrayResize(field, v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string problem = Value(*type.element, v[i], type.arrayElement(field, i));
                if (!problem.empty()) return fmt::format("[{}]: {}", i, problem);
            }
            return {};
        }
        case FieldKind::Struct: {
            if (!v.is_object()) return "expected an object, got " + Kind(v);
            for (auto it = v.begin(); it != v.end(); ++it) {
                const FieldInfo* f = type.type->FindField(it.key());
                // A field that is run-time state counts as unknown here, just as DoSet refuses it
                // at the top level.
                if (!f || f->state) return fmt::format("{} has no field \"{}\"", type.type->name, it.key());
                std::string problem = Value(*f->type, it.value(), f->address(field));
                if (!problem.empty()) return fmt::format("{}: {}", it.key(), problem);
            }
            return {};
        }
        case FieldKind::Event: {
            if (!v.is_array()) return "expected an array of listeners, got " + Kind(v);
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string problem = Listener(v[i]);
                if (!problem.empty()) return fmt::format("[{}]: {}", i, problem);
            }
            return {};
        }
        case FieldKind::Custom: return type.custom->decode(v, field);
        }
        return "unsupported field kind";
    }
};

json Secretive(const FieldInfo* field, json value)
{
    // Null and the empty string are shown as they are, so a report still tells a secret that was
    // set from one that was not, without giving its value.
    if (field && field->secret && !value.is_null() && !(value.is_string() && value.get<std::string>().empty()))
        return "***";
    return value;
}

/// A reference to `path` in the form `old` has: a plain path or {"ref": path}.
std::unique_ptr<JsonNode> ReferenceNode(const JsonNode& old, const std::string& path)
{
    return JsonNode::FromJson(old.IsObject() ? json{{"ref", path}} : json(path));
}

// An empty file gives an empty text with ok true, so callers have to look at `ok` and not at the
// text to notice a failure.
std::string ReadWhole(const std::filesystem::path& file, bool& ok)
{
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::stringstream text;
    text << in.rdbuf();
    ok = !in.bad();
    return text.str();
}

} // namespace

// The ordered object keeps the keys in the order written here. "component" is left out when a
// whole object was added or removed.
nlohmann::ordered_json Change::ToJson() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["object"] = object;
    switch (kind) {
    case Kind::Field:
        out["component"] = component;
        out["field"] = field;
        out["before"] = before;
        out["after"] = after;
        break;
    case Kind::Added:
        if (!component.empty()) out["component"] = component;
        out["added"] = true;
        break;
    case Kind::Removed:
        if (!component.empty()) out["component"] = component;
        out["removed"] = true;
        break;
    }
    return out;
}

// With "Cup 1" and "Cup 2" taken, "Cup 1" gives "Cup 3", and "Lamp" gives "Lamp (1)". The number
// needs a space in front of it, so "Cup1" gives "Cup1 (1)". Leading zeros are not kept: "Cup 007"
// counts on to "Cup 8".
std::string UniqueName(const std::string& name, const std::vector<std::string>& taken)
{
    auto free = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) == taken.end(); };
    // "Cup 1" counts on from its number; anything else gets " (n)".
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    // At most eight digits are read as a number, so stol and the 100000 tries after it stay within
    // a 32-bit long; a longer run of digits is treated as part of the name.
    if (digits < name.size() && digits > 0 && name[digits - 1] == ' ' && name.size() - digits < 9) {
        long n = std::stol(name.substr(digits));
        for (long i = n + 1; i < n + 100000; ++i)
            if (std::string candidate = name.substr(0, digits) + std::to_string(i); free(candidate)) return candidate;
    }
    for (int i = 1; i < 100000; ++i)
        if (std::string candidate = fmt::format("{} ({})", name, i); free(candidate)) return candidate;
    return name + " (copy)";
}

// Writes the text to a temporary file, flushes it and renames it over the target, so the file
// holds the old content or the new and not a part of either. The temporary file lies in the same
// folder because a rename works only within one file system. The failures that are reported remove
// it and leave the target as it was.
Result<void> WriteFileAtomically(const std::filesystem::path& file, const std::string& text)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + file.filename().string() + ".saving-XXXXXX")).string();
    // mkstemp writes the final characters over the X's, so it needs a writable buffer that ends in
    // a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return MakeError(fmt::format("{}: cannot write beside it: {}", file.string(), std::strerror(errno)));
    const std::string temp(name.data());
    auto fail = [&](const char* what) {
        // errno is saved first, as close and remove may set it to something else before the
        // message is made.
        const int error = errno;
        close(fd);
        std::remove(temp.c_str());
        return MakeError(fmt::format("{}: {}: {}", file.string(), what, std::strerror(error)));
    };
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // signal that interrupts it is no failure; the same part is tried again.
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        written += static_cast<std::size_t>(n);
    }
    // The rename must not reach the disk before the bytes do, or a crash leaves an empty file.
    if (fsync(fd) != 0) return fail("cannot flush");
    // Keep the permissions the file had; a new one gets what the process makes files with (the
    // temporary file's own are the owner's only).
    std::error_code ec;
    auto perms = std::filesystem::status(file, ec).permissions();
    if (!ec && std::filesystem::exists(file, ec)) {
        fchmod(fd, static_cast<mode_t>(perms));
    } else {
        // The process's mask can be read only by setting it, so it is put back at once. With a
        // mask of 022 a new file gets 0644.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    }
    // close can still report a write that failed late, so its result decides whether the rename
    // may happen.
    if (close(fd) != 0) {
        std::remove(temp.c_str());
        return MakeError(fmt::format("{}: cannot write: {}", file.string(), std::strerror(errno)));
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        return MakeError(fmt::format("{}: cannot replace it: {}", file.string(), std::strerror(error)));
    }
    // The new name is an entry of the folder and gets flushed with it. A failure here is not
    // reported, as the file is already in place under its name.
    if (int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------

EditSession::EditSession(ContentLibrary& library, std::filesystem::path file)
    : m_library(library), m_file(std::move(file)), m_outline(library)
{}

// Defined here, where Edit is a complete type, since destroying the unique_ptrs to it needs that.
EditSession::~EditSession() = default;

// The constructor leaves the session without a document; Reload reads it. A session is handed out
// only after that has succeeded, so the other methods can use m_document without testing it.
Result<std::unique_ptr<EditSession>> EditSession::Open(ContentLibrary& library, std::filesystem::path file)
{
    std::unique_ptr<EditSession> session(new EditSession(library, std::move(file)));
    auto loaded = session->Reload();
    if (!loaded) return loaded.GetError();
    return session;
}

// Reads, parses and builds into locals first, and replaces the session's state once the three have
// succeeded. A reload that fails therefore leaves the document, its unsaved edits and the undo
// history alone.
Result<void> EditSession::Reload()
{
    bool ok = false;
    std::string text = ReadWhole(m_file, ok);
    if (!ok) return MakeError(fmt::format("{}: cannot read the file", m_file.string()));
    auto doc = JsonDocument::Parse(text, m_file.string());
    if (!doc) return doc.GetError();
    auto built = m_library.BuildSceneDocument(doc.Value()->Root().ToJson(), m_file.string());
    if (!built) return built.GetError();
    m_document = std::move(doc).Value();
    // The two texts start equal and then part: m_diskText follows each save, while m_loadedText
    // stays what was read and decides in Text whether the scene counts as changed.
    m_loadedText = text;
    m_diskText = std::move(text);
    // The old edits point into the nodes of the document just replaced, so they cannot be kept. An
    // open group is dropped along with them.
    m_edits.clear();
    m_done = 0;
    m_group.reset();
    m_groupDepth = 0;
    Touched();
    return {};
}

// Has to be called after the document changes and before the outline is read again; until then
// Outline gives the objects of the old state. m_version grows with each call, also when the change
// is an undo.
void EditSession::Touched()
{
    m_outlineDirty = true;
    ++m_version;
}

// Builds the outline again when it is stale. Pointers to objects or components taken before a
// Touched must not be used after the next call here; hold an ObjectKey and look it up again.
SceneOutline& EditSession::Outline()
{
    if (m_outlineDirty) {
        m_outline.Build(*m_document);
        m_outlineDirty = false;
    }
    return m_outline;
}

// The text Save writes: the document as printed, with the editor's mark on a line of its own in
// front when m_mark is set, the text differs from what was loaded and the mark is not in it yet.
// Undoing back to the loaded text takes the mark away again.
std::string EditSession::Text() const
{
    std::string text = m_document->Print();
    // A changed scene is the editor's from now on: the generator is told to leave it.
    if (m_mark && text != m_loadedText && text.find(kEditorMark) == std::string::npos)
        text = std::string(kEditorMark) + "\n" + text;
    return text;
}

// Compares texts instead of counting edits, so a scene undone to its saved state is unmodified,
// and so is one whose value was set back by hand to the same text.
bool EditSession::IsModified() const { return Text() != m_diskText; }

// `problem` may be null. The pointer returned belongs to the present outline and ends with its
// next rebuild.
OutlineObject* EditSession::Object(const ObjectKey& key, std::string* problem)
{
    OutlineObject* o = Outline().Find(key);
    if (!o && problem) *problem = "the object is no longer in the scene";
    return o;
}

// Takes an Edit whose operations are already applied; it files them and applies nothing. An Edit
// without operations is dropped, so setting a value to what it is makes no undo step and keeps the
// steps that can be redone. While a group is open, operations and records are appended to the
// group in order, to be undone as one.
Result<void> EditSession::Commit(std::unique_ptr<Edit> edit)
{
    if (edit->ops.empty()) return {};
    Touched();
    if (m_groupDepth > 0) {
        for (auto& op : edit->ops) m_group->ops.push_back(std::move(op));
        for (auto& r : edit->records) m_group->records.push_back(std::move(r));
        return {};
    }
    // A new edit ends what could be redone. With five edits of which two are undone, m_done is 3:
    // the last two go, and the new one becomes the fourth.
    m_edits.resize(m_done);
    m_edits.push_back(std::move(edit));
    m_done = m_edits.size();
    return {};
}

// Groups nest: the outermost call makes the Edit that collects, inner ones raise the depth alone.
void EditSession::BeginGroup()
{
    if (m_groupDepth++ == 0) m_group = std::make_unique<Edit>();
}

// Does nothing without an open group, or while an outer one is still open. The depth is already 0
// when Commit is called, so the collected Edit is filed as a step of its own instead of being
// appended to the group. A group in which nothing changed leaves no step.
void EditSession::EndGroup()
{
    if (m_groupDepth == 0 || --m_groupDepth > 0) return;
    std::unique_ptr<Edit> group = std::move(m_group);
    (void)Commit(std::move(group));
}

// m_done parts the history: edits before it are applied, those from it on can be redone. Returns
// how many steps were undone, which is fewer than asked when the history runs out.
int EditSession::Undo(int steps)
{
    int done = 0;
    while (done < steps && m_done > 0) {
        m_edits[--m_done]->Undo();
        ++done;
    }
    if (done) Touched();
    return done;
}

// The counterpart of Undo: it reapplies from m_done on, oldest first, and gives the count it
// managed.
int EditSession::Redo(int steps)
{
    int done = 0;
    while (done < steps && m_done < m_edits.size()) {
        m_edits[m_done++]->Redo();
        ++done;
    }
    if (done) Touched();
    return done;
}

// The array that holds a parent's child entries, or the scene's "objects" for a null parent. With
// `create` a missing list is inserted through `edit`, so undoing the step removes it again. Gives
// null when the parent has no entry of its own, as inside a blueprint copy, or when there is no
// list and none is to be made.
JsonNode* EditSession::ListOf(Edit& edit, OutlineObject* parent, bool create)
{
    if (!parent) return m_document->Root().Get("objects");
    JsonNode* entry = parent->entry;
    if (!entry) return nullptr;
    if (JsonNode* children = entry->Get("children"); children && children->IsArray()) return children;
    if (!create) return nullptr;
    edit.Insert(*entry, InsertPosition(*entry, "children", kEntryOrder),
                JsonNode::MakeSlot("children", JsonNode::FromJson(json::array())));
    return entry->Get("children");
}

namespace {

/// Sets `key` of an object node to `value`: in place when it is there, else inserted where
/// `order` puts it.
/// Replaces the value in a slot by `value`, down to the parts that differ: an array of one
/// length or an object of the same keys keeps the text of what stays (a 1 stays "1", not "1.0").
void ReplaceValue(EditSession::Edit& edit, JsonNode& container, std::size_t index, const json& value)
{
    // Setting [1, 2, 3] to [1, 5, 3] makes a single Replace, of the 2. The parts are compared as
    // json, where 1 equals 1.0, so a part that keeps its number keeps its spelling.
    JsonNode& node = *container.At(index);
    if (node.IsArray() && value.is_array() && node.Size() == value.size() && node.Size() > 0) {
        for (std::size_t i = 0; i < node.Size(); ++i)
            if (node.At(i)->ToJson() != value[i]) ReplaceValue(edit, node, i, value[i]);
        return;
    }
    if (node.IsObject() && value.is_object() && node.Size() == value.size() && node.Size() > 0) {
        bool sameKeys = true;
        // Equal sizes, with each key of the node found in the value, make the two sets of keys
        // equal as long as none repeats, so there is no need to look the other way round.
        for (std::size_t i = 0; i < node.Size() && sameKeys; ++i) sameKeys = value.contains(node.SlotAt(i).key);
        if (sameKeys) {
            for (std::size_t i = 0; i < node.Size(); ++i)
                if (const json& v = value[node.SlotAt(i).key]; node.At(i)->ToJson() != v)
                    ReplaceValue(edit, node, i, v);
            return;
        }
    }
    // Reached by plain values and by arrays or objects whose size or keys differ; the whole value
    // is written anew. Empty ones come here too, having no parts to go through.
    edit.Replace(container, index, JsonNode::FromJson(value));
}

// Changes the member where it stands when the key is there, whatever its place; `order` matters
// for a new key alone.
void SetMember(EditSession::Edit& edit, JsonNode& object, const std::string& key, const json& value,
               const std::vector<std::string_view>& order)
{
    long at = object.Find(key);
    if (at >= 0) {
        ReplaceValue(edit, object, static_cast<std::size_t>(at), value);
        return;
    }
    edit.Insert(object, InsertPosition(object, key, order), JsonNode::MakeSlot(key, JsonNode::FromJson(value)));
}

} // namespace

// Sets one value after checking it, in the transform, in the object itself or in a component.
// Checks come before the first operation, and a value equal to the present one returns without
// making one. The value is written to the object's own entry or, for an object inside a blueprint
// copy, to an override in the copy's entry. The outline is not marked stale here: the caller does
// that, through Commit or Touched.
Result<void> EditSession::DoSet(Edit& edit, OutlineObject& object, const std::string& component, std::size_t index,
                                const std::string& field, const json& value)
{
    SceneOutline& outline = Outline();
    const std::string path = outline.PathOf(object);
    auto fail = [&](const std::string& what) {
        return MakeError(
            fmt::format("object \"{}\", component \"{}\", field \"{}\": {}", path, component, field, what));
    };
    // The entry an object's own values go to; inside a copy, its override, made on first use.
    auto valueEntry = [&]() -> JsonNode* {
        if (JsonNode* e = object.ValueEntry()) return e;
        JsonNode& copy = *object.copyEntry;
        JsonNode* overrides = copy.Get("overrides");
        if (!overrides) {
            edit.Insert(copy, InsertPosition(copy, "overrides", kEntryOrder),
                        JsonNode::MakeSlot("overrides", JsonNode::FromJson(json::array())));
            overrides = copy.Get("overrides");
        }
        // The new override names its object by the path inside the copy, such as {"object":
        // "Cup/Lid"}. It is noted in the outline object too, so a second value set on the same
        // object before the next rebuild goes into the same override.
        edit.Insert(*overrides, overrides->Size(),
                    JsonNode::MakeSlot("", JsonNode::FromJson(json{{"object", object.innerPath}})));
        object.overrideEntry = overrides->At(overrides->Size() - 1);
        return object.overrideEntry;
    };
    // An object with an entry of its own follows the order of entries; one without is written
    // through an override.
    const std::vector<std::string_view>& order = object.entry ? kEntryOrder : kOverrideOrder;

    if (component == "transform" || component == "object") {
        const bool transform = component == "transform";
        if (transform && field != "position" && field != "rotation" && field != "scale")
            return fail("the transform has position, rotation and scale");
        if (!transform && field != "name" && field != "active" && field != "layer")
            return fail("an object has name, active and layer");
        Vec3 v;
        if ((field == "position" || field == "rotation") && !ReadVec3(value, v))
            return fail("expected an array of 3 numbers, got " + Kind(value));
        // The scale may also be a single number, which the last argument of ReadVec3 allows.
        if (field == "scale" && !ReadVec3(value, v, true))
            return fail("expected an array of 3 numbers or one number, got " + Kind(value));
        if (field == "name" && (!value.is_string() || value.get<std::string>().empty()))
            return fail("expected a name, got " + Kind(value));
        if (field == "name" && value.get<std::string>().find('/') != std::string::npos)
            return fail("a name cannot hold \"/\": references use it between names");
        if (field == "active" && !value.is_boolean()) return fail("expected a boolean, got " + Kind(value));
        if (field == "layer" && (!value.is_number_integer() || value.get<long>() < 0 || value.get<long>() > 31))
            return fail("expected an integer from 0 to 31");
        // Overrides find their object by its path, so one whose path already means an earlier
        // object of the same name cannot be reached by them.
        if (!object.overridable) return fail("a second object of this name inside a blueprint copy takes no overrides");
        if (field == "name" && object.InsideCopy())
            return fail("an object inside a blueprint copy is named by the blueprint");
        const json before = outline.ObjectValue(object, field);
        // Stops before valueEntry is called, so setting a value to what it is leaves no empty
        // override behind.
        if (before == value) return {};
        if (field == "name") {
            // References are rewritten while the outline still knows the old name, since they are
            // found by resolving it. Renaming Cup under Shelf to Mug turns "Shelf/Cup/Lid" into
            // "Shelf/Mug/Lid".
            const std::string from = ContentPath(object);
            std::string to = object.parent ? ContentPath(*object.parent) + "/" : "";
            to += value.get<std::string>();
            RewriteReferences(edit, from, to, object);
        }
        SetMember(edit, *valueEntry(), field, value, order);
        edit.records.push_back({Edit::Record::Kind::Field, object.Key(), component, 0, field, before, value});
        return {};
    }

    const TypeInfo* type = TypeRegistry::Find(component);
    if (!type || type->category != TypeCategory::Component) return fail("unknown component type");
    OutlineComponent* c = outline.FindComponent(object, *type, index);
    if (!c)
        return MakeError(index == 0 ? fmt::format("object \"{}\" has no component \"{}\"", path, component)
                                    : fmt::format("object \"{}\" has no component \"{}\" number {} (from 0)", path,
                                                  component, index));
    const FieldInfo* f = c->type->FindField(field);
    if (!f) return fail(fmt::format("{} has no field \"{}\"", c->type->name, field));
    if (f->state) return fail("run-time state, not a scene-configured value");
    {
        // Checked against a default instance's field, so lists and custom values decode as in a scene.
        auto holder = SceneObject::CreateDetached("Check");
        Component* scratch = holder->AddComponent(*c->type);
        ValueCheck check{outline, m_library};
        std::string problem = check.Value(*f->type, value, f->address(static_cast<spy::Object*>(scratch)));
        if (!problem.empty()) return fail(problem);
    }
    // Read through the outline, so the value to compare with need not stand in this file's entry.
    const json before = outline.ValueOf(*c, *f);
    if (before == value) return {};
    JsonNode* target = nullptr;
    // Goes backwards, so when several entries give the field the last of them is changed. When
    // none does, the field goes into the first entry.
    for (auto it = c->entries.rbegin(); it != c->entries.rend() && !target; ++it)
        if ((*it)->Get(field)) target = *it;
    if (!target && !c->entries.empty()) target = c->entries.front();
    if (!target) {
        // A component the blueprint gives: the copy's entry (or the override) gets an entry of its
        // type, which the loader merges into the first component of that type.
        if (outline.FindComponent(object, *c->type, 0) != c)
            return fail(fmt::format("only the first {} a blueprint gives can be changed in a copy", c->type->name));
        // The entry is needed for the list of components, which may be missing from it as well;
        // each part that is made goes through `edit` and is undone with the step.
        if (!object.overridable) return fail("a second object of this name inside a blueprint copy takes no overrides");
        JsonNode& entry = *valueEntry();
        JsonNode* list = entry.Get("components");
        if (!list) {
            edit.Insert(entry, InsertPosition(entry, "components", order),
                        JsonNode::MakeSlot("components", JsonNode::FromJson(json::array())));
            list = entry.Get("components");
        }
        edit.Insert(*list, list->Size(),
                    JsonNode::MakeSlot("", JsonNode::FromJson(json{{"type", ContentTypeName(*c->type)}})));
        target = list->At(list->Size() - 1);
        // Added by hand, because the outline is not rebuilt in here. The next field set on this
        // component within the same step finds the entry instead of making another.
        c->entries.push_back(target);
    }
    SetMember(edit, *target, field, value, {});
    // `index` counted among the components that fit the type the caller named, which may be a base
    // type. The record counts among those of exactly this type, so that Changes recognises the
    // same field however it was addressed.
    std::size_t typeIndex = 0;
    for (const OutlineComponent& other : object.components) {
        if (&other == c) break;
        if (other.type == c->type) ++typeIndex;
    }
    edit.records.push_back(
        {Edit::Record::Kind::Field, object.Key(), ContentTypeName(*c->type), typeIndex, field, before, value});
    return {};
}

// Rewrites the references that lead to `moved` or to something below it, for a rename or a move.
// It must run before the name or place changes, because references are told apart by what they
// resolve to now. Matching the text alone would also catch a path that happens to begin alike,
// such as "Shelf/Cupboard" for "Shelf/Cup".
void EditSession::RewriteReferences(Edit& edit, const std::string& from, const std::string& to,
                                    const OutlineObject& moved)
{
    SceneOutline& outline = Outline();
    std::map<std::pair<JsonNode*, std::string>, std::pair<OutlineObject*, json>> before;
    std::vector<ReferenceSite> sites = outline.References();
    for (const ReferenceSite& site : sites) {
        OutlineObject* target = outline.Resolve(site.path);
        if (!target || !IsDescendant(target, moved) || site.path.compare(0, from.size(), from) != 0) continue;
        auto key = std::make_pair(site.componentEntry, site.field);
        // Several references can lie in one field, such as two items of a list. The field's value
        // is taken at the first of them, before any is rewritten, and makes one record.
        if (!before.count(key)) before[key] = {site.owner, site.componentEntry->Get(site.field)->ToJson()};
        // What follows `from` is kept: with "Shelf/Cup" becoming "Shelf/Mug", "Shelf/Cup/Lid"
        // leaves "/Lid" to append.
        edit.Replace(*site.container, site.index,
                     ReferenceNode(*site.container->At(site.index), to + site.path.substr(from.size())));
    }
    // The new values are read after the rewriting is finished, so a list with two changed items is
    // recorded with both.
    for (auto& [key, value] : before) {
        JsonNode* typeNode = key.first->Get("type");
        edit.records.push_back({Edit::Record::Kind::Field, value.first->Key(), typeNode ? typeNode->StringValue() : "",
                                0, key.second, value.second, key.first->Get(key.second)->ToJson()});
    }
}

// Notes for each reference, by the place it is written at, the object it names now. References
// that resolve to nothing are left out, so a path that was broken before does not stop a rename.
EditSession::ReferenceTargets EditSession::TargetsOfReferences()
{
    ReferenceTargets targets;
    SceneOutline& outline = Outline();
    for (const ReferenceSite& site : outline.References())
        if (const OutlineObject* target = outline.Resolve(site.path))
            targets[{site.container, site.index}] = target->Key();
    return targets;
}

// Compares what references name after a change with the snapshot taken before it. Renaming Bowl to
// Cup in front of an existing Cup makes the path "Cup" name the renamed one, and that is refused.
// The changes are already applied when this runs, so the caller has to undo them on failure. It
// calls Touched first, as the names must be read from a new outline.
Result<void> EditSession::KeepsReferences(const ReferenceTargets& before, const std::string& what)
{
    Touched();
    const ReferenceTargets after = TargetsOfReferences();
    for (const auto& [site, target] : before) {
        auto it = after.find(site);
        if (it != after.end() && it->second == target) continue;
        const OutlineObject* was = Outline().Find(target);
        return MakeError(fmt::format("{}: a reference to \"{}\" would name another object (a path names the first "
                                     "object of its name under a parent); choose another name or place",
                                     what, was ? Outline().PathOf(*was) : std::string("?")));
    }
    return {};
}

Result<void> EditSession::Set(const ObjectKey& key, const std::string& component, std::size_t index,
                              const std::string& field, const json& value)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    // A rename must leave every reference naming what it named.
    std::optional<ReferenceTargets> targets;
    // The path is taken before the change, so that a refused rename is reported under the old
    // name.
    const std::string path = Outline().PathOf(*object);
    if (component == "object" && field == "name") targets = TargetsOfReferences();
    auto edit = std::make_unique<Edit>();
    auto r = DoSet(*edit, *object, component, index, field, value);
    if (r && targets) r = KeepsReferences(*targets, fmt::format("object \"{}\" named {}", path, value.dump()));
    // DoSet can fail with operations already made, and KeepsReferences has built an outline of the
    // changed document. Undo puts the document back, and Touched makes the outline follow.
    if (!r) {
        edit->Undo();
        Touched();
        return r;
    }
    return Commit(std::move(edit));
}

// Works out the new position and hands it to Set, so the checks, the override inside a copy and
// the undo step are those of setting a position directly.
Result<void> EditSession::Move(const ObjectKey& key, Vec3 delta)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    // In doubles, then to the nearest float: -0.9 moved by 0.5 is -0.4, not -0.39999998.
    json position = Outline().ObjectValue(*object, "position");
    json moved = json::array();
    for (std::size_t i = 0; i < 3; ++i) {
        // A position that is not three numbers counts as the origin.
        double from =
            position.is_array() && position.size() == 3 && position[i].is_number() ? position[i].get<double>() : 0.0;
        // Goes through the shortest text of the float: 0.1f prints as "0.1" and is read back as
        // the double 0.1, where a direct conversion would carry 0.100000001 along into the sum.
        double by = std::stod(fmt::format("{}", delta[static_cast<int>(i)]));
        moved.push_back(FloatJson(static_cast<float>(from + by)));
    }
    return Set(key, "transform", 0, "position", moved);
}

// Moves many objects as one undo step, or none: the first failure undoes those already moved.
// Objects can be looked up one after another because DoSet does not make the outline stale in
// between.
Result<void> EditSession::SetPositions(const std::vector<std::pair<ObjectKey, Vec3>>& positions)
{
    auto edit = std::make_unique<Edit>();
    for (const auto& [key, position] : positions) {
        std::string problem;
        OutlineObject* object = Object(key, &problem);
        Result<void> r = object ? DoSet(*edit, *object, "transform", 0, "position", Vec3Json(position))
                                : Result<void>(MakeError(problem));
        if (!r) {
            edit->Undo();
            Touched();
            return r;
        }
    }
    return Commit(std::move(edit));
}

// Makes a copy of the object's entry under `name` right behind the original. The caller chooses a
// name that is free among the siblings. The refusal comes before the first operation, so a failure
// leaves nothing to undo. `made`, if given, receives the new node. The outline does not know the
// copy until the next Touched.
Result<ObjectKey> EditSession::DoDuplicate(Edit& edit, OutlineObject& object, const std::string& name, JsonNode** made)
{
    SceneOutline& outline = Outline();
    if (object.InsideCopy())
        return MakeError(fmt::format("object \"{}\" lies inside a blueprint copy: duplicate the copy, or change the "
                                     "blueprint",
                                     outline.PathOf(object)));
    JsonNode* list = object.entry->Parent();
    const std::size_t at = list->IndexOf(object.entry);
    std::unique_ptr<JsonNode> clone = object.entry->Clone();

    // References inside the copy that point into the original point into the copy.
    std::map<const JsonNode*, JsonNode*> counterpart;
    // Walks the original and its clone side by side and notes which node answers to which. The two
    // have the same shape at this point, so it has to run before the clone is changed.
    auto pair = [&](auto& self, const JsonNode& a, JsonNode& b) -> void {
        counterpart[&a] = &b;
        for (std::size_t i = 0; i < a.Size() && i < b.Size(); ++i) self(self, *a.At(i), *b.At(i));
    };
    pair(pair, *object.entry, *clone);
    const std::string from = ContentPath(object);
    const std::string to = (object.parent ? ContentPath(*object.parent) + "/" : std::string()) + name;
    for (const ReferenceSite& site : outline.References()) {
        if (!IsDescendant(site.owner, object) || !object.entry) continue;
        OutlineObject* target = outline.Resolve(site.path);
        // A reference from inside the object to something outside stays as it is, and both copies
        // then share its target. One that leads inside follows the copy: with "Cup 1" copied as
        // "Cup 2", "Cup 1/Lid" becomes "Cup 2/Lid".
        if (!target || !IsDescendant(target, object) || site.path.compare(0, from.size(), from) != 0) continue;
        auto it = counterpart.find(site.container);
        if (it == counterpart.end()) continue;
        // The clone is not part of the document yet, so it is changed directly. The one operation
        // to undo is the insert below.
        it->second->Replace(site.index, ReferenceNode(*it->second->At(site.index), to + site.path.substr(from.size())));
    }
    if (long n = clone->Find("name"); n >= 0)
        clone->Replace(static_cast<std::size_t>(n), JsonNode::FromJson(name));
    else
        clone->Insert(0, JsonNode::MakeSlot("name", JsonNode::FromJson(name)));
    JsonNode* raw = clone.get();
    edit.Insert(*list, at + 1, JsonNode::MakeSlot("", std::move(clone)));
    edit.records.push_back({Edit::Record::Kind::Added, ObjectKey{raw, ""}, "", 0, "", nullptr, nullptr});
    if (made) *made = raw;
    return ObjectKey{raw, ""};
}

// Names are compared with the siblings alone, since a path tells objects of one name under
// different parents apart. DoDuplicate fails before it changes anything, which is why there is no
// undo on that way out.
Result<ObjectKey> EditSession::Duplicate(const ObjectKey& key)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    std::vector<std::string> taken;
    for (const auto& sibling : object->parent ? object->parent->children : Outline().Roots())
        taken.push_back(sibling->name);
    auto edit = std::make_unique<Edit>();
    auto made = DoDuplicate(*edit, *object, UniqueName(object->name, taken), nullptr);
    if (!made) return made.GetError();
    (void)Commit(std::move(edit));
    return made;
}

// Takes references out of the document before their target goes. A site with `removeFrom` loses
// the whole slot, such as a list item or a listener; any other has its value set to null. The
// fields' old values are gathered first, as nothing could tell them afterwards. `sites` is a copy
// because it gets sorted.
void EditSession::LetGo(Edit& edit, std::vector<ReferenceSite> sites)
{
    std::map<std::pair<JsonNode*, std::string>, std::pair<OutlineObject*, json>> before;
    for (const ReferenceSite& site : sites) {
        auto key = std::make_pair(site.componentEntry, site.field);
        if (!before.count(key)) before[key] = {site.owner, site.componentEntry->Get(site.field)->ToJson()};
    }
    // Later slots first, so that the indices of earlier ones still hold.
    std::sort(sites.begin(), sites.end(), [](const ReferenceSite& a, const ReferenceSite& b) {
        return a.removeFrom != b.removeFrom ? a.removeFrom > b.removeFrom : a.removeIndex > b.removeIndex;
    });
    // Two references can share the slot to be removed. Removing it twice would take the neighbour
    // that has moved into its place.
    std::set<std::pair<JsonNode*, std::size_t>> removed;
    for (const ReferenceSite& site : sites) {
        if (site.removeFrom) {
            if (removed.insert({site.removeFrom, site.removeIndex}).second)
                edit.Remove(*site.removeFrom, site.removeIndex);
        } else {
            edit.Replace(*site.container, site.index, JsonNode::FromJson(nullptr));
        }
    }
    for (auto& [key, value] : before) {
        JsonNode* typeNode = key.first->Get("type");
        edit.records.push_back({Edit::Record::Kind::Field, value.first->Key(), typeNode ? typeNode->StringValue() : "",
                                0, key.second, value.second, key.first->Get(key.second)->ToJson()});
    }
}

// Works from the outside in: first the references that would lead nowhere, then the entry, then a
// "children" list left empty. References written inside the object go with it and are skipped. An
// object inside a copy has no entry in this file and is refused before anything is changed.
Result<void> EditSession::DoDelete(Edit& edit, OutlineObject& object)
{
    SceneOutline& outline = Outline();
    const std::string path = outline.PathOf(object);
    if (object.InsideCopy())
        return MakeError(fmt::format("object \"{}\" lies inside a blueprint copy: delete the copy, or change the "
                                     "blueprint",
                                     path));
    // What refers to the object (or into it) from outside lets go: list items and listeners go,
    // plain references become null.
    std::vector<ReferenceSite> sites;
    for (const ReferenceSite& site : outline.References()) {
        if (IsDescendant(site.owner, object)) continue;
        OutlineObject* target = outline.Resolve(site.path);
        if (target && IsDescendant(target, object)) sites.push_back(site);
    }
    LetGo(edit, sites);
    JsonNode* list = object.entry->Parent();
    edit.Remove(*list, list->IndexOf(object.entry));
    // An emptied list of children goes with its last child, as the generator writes none.
    if (list->Size() == 0 && object.parent && object.parent->entry) {
        JsonNode& parent = *object.parent->entry;
        // Removes the list only if it is the very one that the parent's "children" key holds.
        if (long k = parent.Find("children"); k >= 0 && parent.At(static_cast<std::size_t>(k)) == list)
            edit.Remove(parent, static_cast<std::size_t>(k));
    }
    // The removed node lives on in the operation, so the key in this record stays distinct while
    // the step is kept, and Changes can match it with the object's addition. The path was taken
    // before the removal.
    Edit::Record record{Edit::Record::Kind::Removed, object.Key(), "", 0, "", nullptr, nullptr};
    record.path = path;
    edit.records.push_back(std::move(record));
    return {};
}

Result<void> EditSession::Delete(const ObjectKey& key)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    auto edit = std::make_unique<Edit>();
    auto r = DoDelete(*edit, *object);
    if (!r) {
        edit->Undo();
        return r;
    }
    return Commit(std::move(edit));
}

// The blueprint is looked up first, so a wrong path is reported by itself and not as a scene that
// fails to build. The ordered object keeps name, blueprint and position in that order in the file.
Result<ObjectKey> EditSession::Add(const ObjectKey* parentKey, const std::string& blueprint, const std::string& name,
                                   Vec3 position)
{
    std::string problem;
    if (!Outline().Pattern(blueprint, &problem)) return MakeError(problem);
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["name"] = name;
    entry["blueprint"] = blueprint;
    entry["position"] = Vec3Json(position);
    return AddObject(parentKey, entry);
}

// Appends an entry as the last child of the parent, or at the root for a null key, and keeps it
// only if the whole scene still builds with it. The trial prints the document, so the entry has to
// be in place before it runs; a failure undoes the entry and a "children" list made for it.
Result<ObjectKey> EditSession::AddObject(const ObjectKey* parentKey, const nlohmann::ordered_json& entry)
{
    std::string problem;
    OutlineObject* parent = nullptr;
    if (parentKey) {
        parent = Object(*parentKey, &problem);
        if (!parent) return MakeError(problem);
        if (parent->InsideCopy())
            return MakeError(fmt::format("object \"{}\" lies inside a blueprint copy and takes no children",
                                         Outline().PathOf(*parent)));
    }
    // A missing name or one that is no string becomes empty and is refused just below, so an entry
    // has to name itself. A "/" would split the name into two steps of a path.
    const std::string name = entry.is_object() && entry.contains("name") && entry["name"].is_string()
                                 ? entry["name"].get<std::string>()
                                 : std::string();
    if (name.empty() || name.find('/') != std::string::npos)
        return MakeError(fmt::format("\"{}\" is not a name for an object (empty, or with \"/\")", name));
    auto edit = std::make_unique<Edit>();
    JsonNode* list = ListOf(*edit, parent, true);
    auto node = JsonNode::FromOrderedJson(entry);
    JsonNode* raw = node.get();
    edit->Insert(*list, list->Size(), JsonNode::MakeSlot("", std::move(node)));
    edit->records.push_back({Edit::Record::Kind::Added, ObjectKey{raw, ""}, "", 0, "", nullptr, nullptr});
    // What the entry names must be there: the scene is built from it as a trial.
    Touched();
    if (auto built = TrialBuild(); !built) {
        edit->Undo();
        Touched();
        return MakeError(fmt::format("the new object would not load: {}", built.Message()));
    }
    (void)Commit(std::move(edit));
    return ObjectKey{raw, ""};
}

// Moves an object under another parent or to another place among its siblings. What each reference
// names is noted first, then the paths that lead into the object are rewritten while they still
// resolve, then the slot moves, and last the references are compared with the notes. A reference
// that would name something else undoes the whole step.
Result<void> EditSession::Reparent(const ObjectKey& key, const ObjectKey* parentKey, std::size_t index)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    SceneOutline& outline = Outline();
    const std::string path = outline.PathOf(*object);
    if (object->InsideCopy())
        return MakeError(fmt::format("object \"{}\" lies inside a blueprint copy: its place is the blueprint's", path));
    OutlineObject* parent = nullptr;
    if (parentKey) {
        parent = Object(*parentKey, &problem);
        if (!parent) return MakeError(problem);
        if (parent->InsideCopy())
            return MakeError(fmt::format("object \"{}\" lies inside a blueprint copy and takes no children",
                                         outline.PathOf(*parent)));
        // The object itself counts as its descendant, so this also refuses putting it under itself
        // directly.
        if (IsDescendant(parent, *object)) return MakeError(fmt::format("object \"{}\" cannot go under itself", path));
    }
    // Both paths are read now, because the outline they come from is rebuilt further down.
    const json beforeParent = object->parent ? json(outline.PathOf(*object->parent)) : json(nullptr);
    const std::string newParent = parent ? outline.PathOf(*parent) : std::string("the scene's root");
    const ReferenceTargets targets = TargetsOfReferences();
    auto edit = std::make_unique<Edit>();
    const std::string from = ContentPath(*object);
    const std::string to = (parent ? ContentPath(*parent) + "/" : std::string()) + object->name;
    // Equal paths mean a change of place under the same parent, where no reference has to change.
    if (from != to) RewriteReferences(*edit, from, to, *object);
    JsonNode* oldList = object->entry->Parent();
    const std::size_t oldIndex = oldList->IndexOf(object->entry);
    JsonNode* newList = ListOf(*edit, parent, true);
    // `index` counts with the object still in its place. In the list A B C D, moving A to index 2
    // means in front of C; without A that is index 1, and the result is B A C D.
    std::size_t newIndex = std::min(index, newList->Size());
    // Within one list the entry's own slot does not count.
    if (newList == oldList && newIndex > oldIndex) --newIndex;
    // The object is already there. Nothing has been rewritten or inserted in this case, so the
    // Edit holds no operations and Commit drops it.
    if (newList == oldList && newIndex == oldIndex) return Commit(std::move(edit));
    edit->MoveSlot(*oldList, oldIndex, *newList, newIndex);
    // A list emptied by the move goes, as in DoDelete. This uses `object`, so it has to come
    // before KeepsReferences, which makes the outline anew.
    if (oldList->Size() == 0 && object->parent && object->parent->entry) {
        JsonNode& oldParent = *object->parent->entry;
        if (long k = oldParent.Find("children"); k >= 0 && oldParent.At(static_cast<std::size_t>(k)) == oldList)
            edit->Remove(oldParent, static_cast<std::size_t>(k));
    }
    if (auto kept = KeepsReferences(targets, fmt::format("object \"{}\" moved under {}", path, newParent)); !kept) {
        edit->Undo();
        Touched();
        return kept;
    }
    // Looked up again by key: the node is the same after the move, while the outline object is a
    // new one.
    OutlineObject* moved = Object(key, &problem);
    const json afterParent = moved && moved->parent ? json(Outline().PathOf(*moved->parent)) : json(nullptr);
    // Recorded as a field called "parent". When the parent is the same as before, both values are
    // equal and Changes leaves the record out, though the step can still be undone.
    edit->records.push_back({Edit::Record::Kind::Field, key, "object", 0, "parent", beforeParent, afterParent});
    return Commit(std::move(edit));
}

// Adds an entry with the type and the given values to the object's "components", and makes the
// list, and the override for an object inside a copy, when they are missing. The outline does not
// show the component until the next Touched, so a caller that goes on working with the object has
// to refresh first.
Result<void> EditSession::DoAddComponent(Edit& edit, OutlineObject& object, const TypeInfo& type, const json& values)
{
    const std::string path = Outline().PathOf(object);
    if (object.InsideCopy() && !object.overridable)
        return MakeError(fmt::format("object \"{}\": a second object of this name inside a blueprint copy takes no "
                                     "overrides",
                                     path));
    // In a copy, an entry of a type the blueprint already gives would be merged into that
    // component rather than add one, so this is refused.
    if (object.InsideCopy() || object.IsCopyRoot())
        for (const OutlineComponent& c : object.components)
            if (c.type->IsA(type))
                return MakeError(fmt::format("object \"{}\" has a {} from its blueprint already", path, type.name));
    JsonNode* entry = object.ValueEntry();
    if (!entry) {
        // An override for the object inside the copy, made now.
        JsonNode& copy = *object.copyEntry;
        JsonNode* overrides = copy.Get("overrides");
        if (!overrides) {
            edit.Insert(copy, InsertPosition(copy, "overrides", kEntryOrder),
                        JsonNode::MakeSlot("overrides", JsonNode::FromJson(json::array())));
            overrides = copy.Get("overrides");
        }
        edit.Insert(*overrides, overrides->Size(),
                    JsonNode::MakeSlot("", JsonNode::FromJson(json{{"object", object.innerPath}})));
        entry = overrides->At(overrides->Size() - 1);
    }
    JsonNode* list = entry->Get("components");
    if (!list) {
        edit.Insert(*entry, InsertPosition(*entry, "components", object.entry ? kEntryOrder : kOverrideOrder),
                    JsonNode::MakeSlot("components", JsonNode::FromJson(json::array())));
        list = entry->Get("components");
    }
    auto node = JsonNode::FromJson(json::object());
    // "type" goes in first, so that it leads the entry whatever keys `values` brings.
    node->Insert(0, JsonNode::MakeSlot("type", JsonNode::FromJson(ContentTypeName(type))));
    for (auto it = values.begin(); it != values.end(); ++it)
        node->Insert(node->Size(), JsonNode::MakeSlot(it.key(), JsonNode::FromJson(it.value())));
    const JsonNode* raw = node.get();
    edit.Insert(*list, list->Size(), JsonNode::MakeSlot("", std::move(node)));
    Edit::Record record{
        Edit::Record::Kind::ComponentAdded, object.Key(), ContentTypeName(type), 0, "", nullptr, nullptr};
    // The node's address is what tells this component from others of its type when Changes looks
    // for its removal.
    record.componentEntry = raw;
    edit.records.push_back(std::move(record));
    return {};
}

// Removes the component together with the entries that make it up. One that comes from a blueprint
// has nothing in this file to remove, so it is refused before anything is changed.
Result<void> EditSession::DoRemoveComponent(Edit& edit, OutlineObject& object, const TypeInfo& type, std::size_t index)
{
    SceneOutline& outline = Outline();
    const std::string path = outline.PathOf(object);
    OutlineComponent* c = outline.FindComponent(object, type, index);
    if (!c) return MakeError(fmt::format("object \"{}\" has no component \"{}\"", path, type.name));
    if (c->pattern)
        return MakeError(
            fmt::format("object \"{}\": its {} comes from the blueprint; change the blueprint", path, c->type->name));
    // What needs the component lets go of it, unless another of the object's can stand in.
    std::vector<ReferenceSite> sites;
    // Picks the references that lead to this object and want a component that the removed one
    // satisfies. A reference to the object itself, or to a component of another type, stays.
    for (const ReferenceSite& site : outline.References()) {
        if (outline.Resolve(site.path) != &object || !site.wants || site.wants->category != TypeCategory::Component ||
            !c->type->IsA(*site.wants))
            continue;
        // With two components of a fitting type on the object, the reference still finds the other
        // one and is kept.
        bool other = false;
        for (const OutlineComponent& o : object.components) other = other || (&o != c && o.type->IsA(*site.wants));
        if (!other) sites.push_back(site);
    }
    LetGo(edit, sites);
    for (auto it = c->entries.rbegin(); it != c->entries.rend(); ++it) {
        JsonNode* list = (*it)->Parent();
        edit.Remove(*list, list->IndexOf(*it));
    }
    Edit::Record record{
        Edit::Record::Kind::ComponentRemoved, object.Key(), ContentTypeName(*c->type), 0, "", nullptr, nullptr};
    // The first entry is the node noted when the component was added in this session, so Changes
    // can cancel the two out.
    record.componentEntry = c->entries.empty() ? nullptr : c->entries.front();
    record.path = path;
    edit.records.push_back(std::move(record));
    return {};
}

Result<void> EditSession::AddComponent(const ObjectKey& key, const std::string& typeName)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // A type without a create function cannot be made into a component, so it is treated like an
    // unknown one.
    if (!type || type->category != TypeCategory::Component || !type->create)
        return MakeError(fmt::format("unknown component type \"{}\"", typeName));
    auto edit = std::make_unique<Edit>();
    auto r = DoAddComponent(*edit, *object, *type, json::object());
    if (!r) {
        edit->Undo();
        return r;
    }
    return Commit(std::move(edit));
}

Result<void> EditSession::RemoveComponent(const ObjectKey& key, const std::string& typeName, std::size_t index)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) return MakeError(fmt::format("unknown component type \"{}\"", typeName));
    auto edit = std::make_unique<Edit>();
    auto r = DoRemoveComponent(*edit, *object, *type, index);
    if (!r) {
        edit->Undo();
        return r;
    }
    return Commit(std::move(edit));
}

// Tells which of the two level systems the scene uses by the first manager met in the outline's
// order; a scene with neither gives None. A manager type that is not registered is skipped.
EditSession::LevelSystem EditSession::Levels()
{
    const TypeInfo* own = TypeRegistry::Find("HiddenObjectManager");
    const TypeInfo* framework = TypeRegistry::Find("LevelManager");
    LevelSystem found = LevelSystem::None;
    Outline().ForEach([&](OutlineObject& o) {
        for (const OutlineComponent& c : o.components) {
            if (found == LevelSystem::None && own && c.type->IsA(*own)) found = LevelSystem::Own;
            if (found == LevelSystem::None && framework && c.type->IsA(*framework)) found = LevelSystem::Framework;
        }
    });
    return found;
}

namespace {

/// The box around what an object and its children draw, in the object's own space, as a
/// BoxCollider's "center" and "size"; an empty record when it draws nothing (or the scene does
/// not build).
json DrawnBox(ContentLibrary& library, const JsonDocument& document, const std::string& file,
              const SceneOutline& outline, const OutlineObject& object)
{
    // Its place in the built scene, which has the outline's order: the index among its
    // siblings at each level, from the root down.
    std::vector<std::size_t> indices;
    for (const OutlineObject* o = &object; o; o = o->parent) {
        const auto& siblings = o->parent ? o->parent->children : outline.Roots();
        std::size_t i = 0;
        while (i < siblings.size() && siblings[i].get() != o) ++i;
        indices.insert(indices.begin(), i);
    }
    // Builds from the document as it is now, so edits that are not saved yet count. The bounds
    // tests on the indices cover a built scene that has fewer objects than the outline.
    auto built = library.BuildSceneDocument(document.Root().ToJson(), file);
    if (!built || indices.front() >= built.Value().size()) return json::object();
    SceneObject* found = built.Value()[indices.front()].get();
    for (std::size_t level = 1; level < indices.size(); ++level) {
        if (indices[level] >= found->ChildCount()) return json::object();
        found = found->Child(indices[level]);
    }
    const Mat4 toLocal = found->WorldToLocal();
    std::optional<Bounds> box;
    std::vector<SceneObject*> pending{found};
    while (!pending.empty()) {
        SceneObject* o = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < o->ComponentCount(); ++i)
            if (auto* renderer = dynamic_cast<Renderer*>(o->ComponentAt(i))) {
                // Each box goes from its renderer's space to the world and from there into the
                // object's own, so that children's offsets, turns and scales count while the
                // object's own do not.
                Bounds b = renderer->LocalBounds().Transformed(toLocal * o->LocalToWorld());
                if (!box) {
                    box = b;
                } else {
                    box->min = glm::min(box->min, b.min);
                    box->max = glm::max(box->max, b.max);
                }
            }
        for (std::size_t i = 0; i < o->ChildCount(); ++i) pending.push_back(o->Child(i));
    }
    // A box without extent on some axis, such as 2 by 1 by 0, counts as nothing drawn, since a
    // collider of that size would have no volume.
    if (!box || glm::any(glm::lessThanEqual(box->Size(), Vec3(0.0f)))) return json::object();
    // To a tenth of a millimetre: no float noise in the file.
    auto tidy = [](Vec3 v) { return Vec3Json(glm::round(v * 10000.0f) / 10000.0f + Vec3(0.0f)); };
    // 1.23456 is written as 1.2346. Adding the zero vector in tidy turns a -0 from the rounding
    // into 0.
    return json{{"center", tidy(box->Center())}, {"size", tidy(box->Size())}};
}

// Either kind of collider will do, as will a type derived from it; callers then leave the object's
// taps as they are set up.
bool HasCollider(const OutlineObject& object)
{
    const TypeInfo* collider = TypeRegistry::Find("Collider");
    const TypeInfo* box2d = TypeRegistry::Find("BoxCollider2D");
    for (const OutlineComponent& c : object.components)
        if ((collider && c.type->IsA(*collider)) || (box2d && c.type->IsA(*box2d))) return true;
    return false;
}

} // namespace

json EditSession::FittedBox(const OutlineObject& object)
{
    json values = DrawnBox(m_library, *m_document, m_file.string(), Outline(), object);
    // What the class has already is not written.
    if (values.value("center", json()) == json::array({0, 0, 0})) values.erase("center");
    // Numbers compare by value in json, so the float 1.0 equals the integer 1 here. An object that
    // draws nothing has neither key, and the result stays empty.
    if (values.value("size", json()) == json::array({1, 1, 1})) values.erase("size");
    return values;
}

// Makes an object findable in the way of the scene's level system, or takes that away. A kind
// needs the game's own levels and a target entry needs framework levels; a mismatch is refused
// before anything changes. Taking it away goes by the system that was found, and by the game's own
// when there is none. The helpers make several changes in a row, so a failure in a later part
// undoes the earlier ones too.
Result<void> EditSession::SetFindable(const ObjectKey& key, const Findable& findable)
{
    std::string problem;
    OutlineObject* object = Object(key, &problem);
    if (!object) return MakeError(problem);
    const std::string path = Outline().PathOf(*object);
    LevelSystem levels = Levels();
    if (findable.kind && levels != LevelSystem::Own)
        return MakeError(fmt::format("object \"{}\": a kind is for the game's own levels, and this scene has no "
                                     "HiddenObjectManager",
                                     path));
    if (findable.target && levels != LevelSystem::Framework)
        return MakeError(fmt::format("object \"{}\": a target entry is for framework levels, and this scene has no "
                                     "LevelManager",
                                     path));
    auto edit = std::make_unique<Edit>();
    Result<void> r;
    if (findable.off) {
        r = levels == LevelSystem::Framework ? DoFindableFramework(*edit, *object, findable)
                                             : DoFindableOwn(*edit, *object, findable);
    } else if (findable.kind) {
        r = DoFindableOwn(*edit, *object, findable);
    } else if (findable.target) {
        r = DoFindableFramework(*edit, *object, findable);
    } else {
        r = MakeError("a findable takes a \"kind\" (the game's own levels) or a \"target\" (framework levels)");
    }
    if (!r) {
        edit->Undo();
        Touched();
        return r;
    }
    return Commit(std::move(edit));
}

// Gives the object a HiddenObject of the wanted kind, with a collider if it has none, and sees
// that the kind has a counter in the interface, copied from an existing one when needed. With
// `off` it removes the HiddenObject, and the counter too if nothing else uses it. The parts build
// on each other, so the outline is refreshed between them and objects are found again by key.
Result<void> EditSession::DoFindableOwn(Edit& edit, OutlineObject& startObject, const Findable& findable)
{
    const ObjectKey key = startObject.Key();
    const TypeInfo* hidden = TypeRegistry::Find("HiddenObject");
    if (!hidden) return MakeError("this build has no HiddenObject");
    const FieldInfo* kindField = hidden->FindField("objectType");
    const FieldInfo* counterField = hidden->FindField("uiElementName");
    // Refreshes the outline after each part of the step: later parts look at what earlier ones made.
    auto refresh = [&]() -> OutlineObject* {
        Touched();
        return Outline().Find(key);
    };
    OutlineObject* object = &startObject;
    OutlineComponent* current = Outline().FindComponent(*object, *hidden, 0);
    if (findable.off) {
        if (!current) return MakeError(fmt::format("object \"{}\" is not findable", Outline().PathOf(*object)));
        // Kind and counter are read before the component goes, since they decide what happens to
        // the counter afterwards.
        const json kind = Outline().ValueOf(*current, *kindField);
        const json counter = Outline().ValueOf(*current, *counterField);
        bool shared = false;
        // Another findable keeps the counter if it has the same kind or names the same counter;
        // either match is enough.
        Outline().ForEach([&](OutlineObject& o) {
            if (&o == object) return;
            for (const OutlineComponent& c : o.components)
                if (c.type->IsA(*hidden) &&
                    (Outline().ValueOf(c, *kindField) == kind || Outline().ValueOf(c, *counterField) == counter))
                    shared = true;
        });
        auto r = DoRemoveComponent(edit, *object, *hidden, 0);
        if (!r) return r;
        // The kind's counter goes with the kind's last findable.
        if (!shared && counter.is_string() && !counter.get<std::string>().empty()) {
            refresh();
            OutlineObject* element = nullptr;
            Outline().ForEach([&](OutlineObject& o) {
                if (!element && o.name == counter.get<std::string>()) element = &o;
            });
            // A counter that lies inside a blueprint copy cannot be deleted from this file, so it
            // stays and the step still succeeds.
            if (element && !element->InsideCopy()) return DoDelete(edit, *element);
        }
        return {};
    }
    const std::string kind = *findable.kind;
    if (kind.empty()) return MakeError("a findable's kind is a name, not empty");
    // The kind's counter: the one the kind's other findables name, else "<kind>Counter", made
    // after the last counter of the level when there is none of that name.
    std::string counter = kind + "Counter";
    OutlineObject* lastCounter = nullptr;
    OutlineObject* counterBefore = nullptr;
    bool counterExists = false;
    // The object's own component is skipped, as it may still name the counter of the kind it had
    // before. For the kind "cup" the counter is "cupCounter", unless another cup findable names a
    // different one; when several do, the last in the outline counts.
    Outline().ForEach([&](OutlineObject& o) {
        for (const OutlineComponent& c : o.components) {
            if (&o == object || !c.type->IsA(*hidden)) continue;
            json name = Outline().ValueOf(c, *counterField);
            if (Outline().ValueOf(c, *kindField) == json(kind) && name.is_string()) counter = name.get<std::string>();
        }
    });
    // The names of the counters used by any findable in the level. They tell which objects are
    // counters, as nothing else here marks one.
    std::set<std::string> counterNames;
    Outline().ForEach([&](OutlineObject& o) {
        for (const OutlineComponent& c : o.components)
            if (c.type->IsA(*hidden))
                if (json name = Outline().ValueOf(c, *counterField); name.is_string())
                    counterNames.insert(name.get<std::string>());
    });
    // Leaves the last two counters in the outline's order in lastCounter and counterBefore: the
    // last is the pattern for a new one, and the two together show the step between counters.
    Outline().ForEach([&](OutlineObject& o) {
        if (o.name == counter) counterExists = true;
        if (counterNames.count(o.name) && !o.InsideCopy()) {
            counterBefore = lastCounter;
            lastCounter = &o;
        }
    });
    // Keys, not objects: the parts below build the outline anew.
    const ObjectKey templateKey = lastCounter ? lastCounter->Key() : ObjectKey{};
    const ObjectKey beforeKey = counterBefore ? counterBefore->Key() : ObjectKey{};
    // An object that is findable already changes its kind and counter in place and keeps its
    // collider.
    if (current) {
        auto r = DoSet(edit, *object, ContentTypeName(*current->type), 0, "objectType", kind);
        if (r) r = DoSet(edit, *object, ContentTypeName(*current->type), 0, "uiElementName", counter);
        if (!r) return r;
    } else {
        if (!HasCollider(*object)) {
            // A box around what it draws takes the taps.
            const TypeInfo* box = TypeRegistry::Find("BoxCollider");
            auto r = DoAddComponent(edit, *object, *box, FittedBox(*object));
            if (!r) return r;
            object = refresh();
        }
        auto r = DoAddComponent(edit, *object, *hidden, json{{"objectType", kind}, {"uiElementName", counter}});
        if (!r) return r;
    }
    // Ends here when the counter exists, and also when the level has no counter that could be
    // copied; the object is findable in either case.
    if (counterExists || !lastCounter) return {};
    // A new kind: its counter, a copy of the last one moved on by the step between the last two.
    const bool hasBefore = counterBefore != nullptr;
    // Cleared because the refresh makes them stale; from here on the two are found by key.
    lastCounter = counterBefore = nullptr;
    refresh();
    OutlineObject* from = Outline().Find(templateKey);
    if (!from) return {};
    JsonNode* made = nullptr;
    auto copied = DoDuplicate(edit, *from, counter, &made);
    if (!copied) return copied.GetError();
    refresh();
    OutlineObject* copy = Outline().Find(copied.Value());
    from = Outline().Find(templateKey);
    OutlineObject* previous = hasBefore ? Outline().Find(beforeKey) : nullptr;
    const TypeInfo* rectType = TypeRegistry::Find("UIRect");
    const TypeInfo* labelType = TypeRegistry::Find("TextLabel");
    if (!copy || !from || !rectType || !labelType) return {};
    if (OutlineComponent* rect = Outline().FindComponent(*copy, *rectType, 0)) {
        const FieldInfo* posField = rectType->FindField("anchoredPosition");
        const FieldInfo* sizeField = rectType->FindField("sizeDelta");
        auto vec2 = [](const json& v) {
            return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()
                       ? Vec2(v[0].get<float>(), v[1].get<float>())
                       : Vec2(0.0f);
        };
        Vec2 at = vec2(Outline().ValueOf(*rect, *posField));
        // With one counter to go by, the next stands its width and 10 further to the right: at x
        // 100 with a width of 80 that is 190.
        Vec2 next = at + Vec2(vec2(Outline().ValueOf(*rect, *sizeField)).x + 10.0f, 0.0f);
        // With two, the distance between them is repeated: the last at (300, 0) and the one before
        // at (200, 0) give (400, 0).
        if (previous)
            if (OutlineComponent* p = Outline().FindComponent(*previous, *rectType, 0))
                next = at + (at - vec2(Outline().ValueOf(*p, *posField)));
        // Counters laid out in a grid go on to the next column, or to the next row's first.
        std::vector<float> columns, rows;
        for (const std::string& name : counterNames) {
            OutlineObject* c = nullptr;
            Outline().ForEach([&](OutlineObject& o) {
                if (!c && o.name == name && !o.InsideCopy()) c = &o;
            });
            OutlineComponent* r = c ? Outline().FindComponent(*c, *rectType, 0) : nullptr;
            if (!r || c == copy) continue;
            Vec2 p = vec2(Outline().ValueOf(*r, *posField));
            if (std::find(columns.begin(), columns.end(), p.x) == columns.end()) columns.push_back(p.x);
            if (std::find(rows.begin(), rows.end(), p.y) == rows.end()) rows.push_back(p.y);
        }
        std::sort(columns.begin(), columns.end());
        // It takes two rows and two columns to count as a grid; a single line of counters keeps
        // the step found above.
        if (rows.size() >= 2 && columns.size() >= 2) {
            auto column = std::find(columns.begin(), columns.end(), at.x);
            // Rows are sorted by distance from 0, so this works whether they go up or down. With
            // columns 0, 100, 200 and rows -40, -100, a counter at (100, -100) is followed by
            // (200, -100), and one at (200, -100) by (0, -160), as the last two rows lie -60
            // apart.
            std::sort(rows.begin(), rows.end(), [&](float a, float b) { return std::fabs(a) < std::fabs(b); });
            if (column != columns.end() && column + 1 != columns.end())
                next = Vec2(*(column + 1), at.y);
            else
                next = Vec2(columns.front(), at.y + (rows[rows.size() - 1] - rows[rows.size() - 2]));
        }
        auto r =
            DoSet(edit, *copy, "UIRect", 0, "anchoredPosition", json::array({FloatJson(next.x), FloatJson(next.y)}));
        if (!r) return r;
    }
    // The first label below the counter shows the count, the others the kind's name.
    bool first = true;
    std::vector<ObjectKey> labels;
    // A stack walked with the children pushed in reverse visits the labels in the order they stand
    // in the file, so "first" means the first one written.
    std::vector<OutlineObject*> pending{copy};
    while (!pending.empty()) {
        OutlineObject* o = pending.back();
        pending.pop_back();
        if (Outline().FindComponent(*o, *labelType, 0) && !o->InsideCopy()) labels.push_back(o->Key());
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) pending.push_back(it->get());
    }
    const TypeInfo* tracker = TypeRegistry::Find("MultiLanguageTextTracker");
    for (const ObjectKey& labelKey : labels) {
        OutlineObject* label = Outline().Find(labelKey);
        if (!label) continue;
        // The count starts as "0/0".
        auto r = DoSet(edit, *label, "TextLabel", 0, "text", first ? "0/0" : kind);
        if (!r) return r;
        // A label that takes its text from a table of languages would show the copied kind's
        // name in the game: every language shows the new kind's name until it is translated.
        label = Outline().Find(labelKey);
        OutlineComponent* languages = label && tracker ? Outline().FindComponent(*label, *tracker, 0) : nullptr;
        const FieldInfo* values = languages ? tracker->FindField("LanguageValue") : nullptr;
        if (!first && values) {
            // The table is changed as a copy and set as a whole, and only if some entry differs.
            // The first label, which shows the count, is left out.
            json table = Outline().ValueOf(*languages, *values);
            bool changed = false;
            for (json& entry : table)
                if (entry.is_object() && entry.value("Value", json()) != json(kind)) {
                    entry["Value"] = kind;
                    changed = true;
                }
            if (changed) r = DoSet(edit, *label, ContentTypeName(*tracker), 0, "LanguageValue", table);
            if (!r) return r;
        }
        first = false;
    }
    return {};
}

// Makes the object a target of a framework level: it needs a collider, a HiddenObj and a place in
// the LevelManager's "TargetObjs" list. With `off` it takes the last two away and leaves the
// collider. An object that is a target already just moves to the wanted place in the list.
Result<void> EditSession::DoFindableFramework(Edit& edit, OutlineObject& startObject, const Findable& findable)
{
    const ObjectKey key = startObject.Key();
    const TypeInfo* target = TypeRegistry::Find("HiddenObj");
    const TypeInfo* managerType = TypeRegistry::Find("LevelManager");
    if (!target || !managerType) return MakeError("this build has no level framework");
    SceneOutline& outline = Outline();
    OutlineObject* object = &startObject;
    const std::string path = outline.PathOf(*object);
    // The level's manager and its list of targets.
    OutlineObject* manager = nullptr;
    OutlineComponent* managerComponent = nullptr;
    outline.ForEach([&](OutlineObject& o) {
        if (manager) return;
        if (OutlineComponent* c = outline.FindComponent(o, *managerType, 0)) {
            manager = &o;
            managerComponent = c;
        }
    });
    // The manager's list has to be written in this file, which is not possible when the component
    // has no entry here.
    if (!manager || managerComponent->entries.empty())
        return MakeError("the level's LevelManager is not an object of this file");
    const ObjectKey managerKey = manager->Key();
    const std::string reference = ContentPath(*object);
    // The list names its targets by path, and a path means the first object of that name. If that
    // is not this object, an entry would make another one the target.
    if (outline.Resolve(reference) != object)
        return MakeError(fmt::format("object \"{}\": another object of its name comes first, so the level's target "
                                     "list cannot name it; rename it",
                                     path));
    // Found anew at each use, since the list may be created or its manager's outline object
    // rebuilt in between. It takes the last entry that holds the list, as DoSet does for a field.
    auto targets = [&]() -> JsonNode* {
        OutlineObject* m = Outline().Find(managerKey);
        OutlineComponent* c = m ? Outline().FindComponent(*m, *managerType, 0) : nullptr;
        if (!c) return nullptr;
        for (auto it = c->entries.rbegin(); it != c->entries.rend(); ++it)
            if (JsonNode* list = (*it)->Get("TargetObjs"); list && list->IsArray()) return list;
        return nullptr;
    };
    const FieldInfo* listField = managerType->FindField("TargetObjs");
    const json before = outline.ValueOf(*managerComponent, *listField);
    auto dropEntries = [&](JsonNode& list) {
        // Runs from the end, so removing an item does not shift those still to be looked at. Items
        // are compared by the object they name, not by their text.
        for (std::size_t i = list.Size(); i-- > 0;) {
            std::string p = list.At(i)->StringValue();
            if (Outline().Resolve(p) == Outline().Find(key)) edit.Remove(list, i);
        }
    };
    // Makes one record for the whole list out of what may be several removals and an insert, and
    // none when the list ends up as it was. It has to run after them.
    auto record = [&]() {
        Touched();
        OutlineObject* m = Outline().Find(managerKey);
        OutlineComponent* c = m ? Outline().FindComponent(*m, *managerType, 0) : nullptr;
        if (!c) return;
        json after = Outline().ValueOf(*c, *listField);
        if (after != before)
            edit.records.push_back(
                {Edit::Record::Kind::Field, managerKey, ContentTypeName(*managerType), 0, "TargetObjs", before, after});
    };
    if (findable.off) {
        if (!outline.FindComponent(*object, *target, 0))
            return MakeError(fmt::format("object \"{}\" is not findable", path));
        if (JsonNode* list = targets()) dropEntries(*list);
        // The list's entries are dropped and the outline refreshed before the component goes;
        // otherwise DoRemoveComponent would still see those references and try to let go of them
        // again.
        Touched();
        object = Outline().Find(key);
        auto r = DoRemoveComponent(edit, *object, *target, 0);
        if (!r) return r;
        record();
        return {};
    }
    if (*findable.target < 0) return MakeError("a target entry is a place in the list, from 0");
    if (!outline.FindComponent(*object, *target, 0)) {
        if (!HasCollider(*object)) {
            // A flat level's targets take taps through 2D boxes the size of their sprite.
            bool flat = false;
            // One orthographic camera anywhere makes the level flat. A flat level gets a
            // BoxCollider2D, with no size given when the object has no sprite that loads; any
            // other level gets a BoxCollider from FittedBox.
            const TypeInfo* cameraType = TypeRegistry::Find("Camera");
            outline.ForEach([&](OutlineObject& o) {
                if (OutlineComponent* c = cameraType ? outline.FindComponent(o, *cameraType, 0) : nullptr)
                    if (const FieldInfo* f = cameraType->FindField("orthographic"))
                        flat = flat || outline.ValueOf(*c, *f) == json(true);
            });
            json values = json::object();
            if (const TypeInfo* spriteRenderer = TypeRegistry::Find("SpriteRenderer"))
                if (OutlineComponent* sr = outline.FindComponent(*object, *spriteRenderer, 0))
                    if (const FieldInfo* f = spriteRenderer->FindField("sprite"))
                        if (json sprite = outline.ValueOf(*sr, *f); sprite.is_string())
                            if (auto asset = m_library.LoadAsset(sprite.get<std::string>(), &Sprite::StaticType())) {
                                Vec2 size = static_cast<Sprite*>(asset.Value())->WorldSize();
                                values["size"] = flat ? json::array({FloatJson(size.x), FloatJson(size.y)})
                                                      : json::array({FloatJson(size.x), FloatJson(size.y), 0.1});
                            }
            if (!flat) values = FittedBox(*object);
            const TypeInfo* box = TypeRegistry::Find(flat ? "BoxCollider2D" : "BoxCollider");
            auto r = DoAddComponent(edit, *object, *box, values);
            if (!r) return r;
            Touched();
            object = Outline().Find(key);
        }
        auto r = DoAddComponent(edit, *object, *target, json::object());
        if (!r) return r;
    }
    JsonNode* list = targets();
    // A manager without a list gets an empty one in its first entry. The outline is refreshed
    // first, because the component may just have been added.
    if (!list) {
        Touched();
        OutlineObject* m = Outline().Find(managerKey);
        OutlineComponent* c = m ? Outline().FindComponent(*m, *managerType, 0) : nullptr;
        if (!c || c->entries.empty()) return MakeError("the level's LevelManager is not an object of this file");
        SetMember(edit, *c->entries.front(), "TargetObjs", json::array(), {});
        list = targets();
    }
    // The object's old entries go before the place is worked out, so it ends up in the list once.
    // In a list of three that already holds it, a target of 5 is cut to 2, the end of the
    // remaining two.
    dropEntries(*list);
    const std::size_t at = std::min(static_cast<std::size_t>(*findable.target), list->Size());
    edit.Insert(*list, at, JsonNode::MakeSlot("", JsonNode::FromJson(reference)));
    record();
    return {};
}

// Sums up the applied edits; undone ones do not count. A first pass folds the records into entries
// in the order they were first touched. A second pass looks at the scene as it is now, drops what
// came to nothing or is part of something larger that is new, and fills in present paths. The
// edits themselves are not changed, so it can be called at any time.
std::vector<Change> EditSession::Changes()
{
    struct Entry {
        Change change;
        ObjectKey key;
        const JsonNode* componentEntry = nullptr;
        std::size_t index = 0;
        bool dropped = false;
    };
    std::vector<Entry> entries;
    // Finds the entry of a field changed before. The first `before` stays and the last `after`
    // wins: 1 to 2 and then 2 to 3 is reported as 1 to 3.
    std::map<std::tuple<ObjectKey, std::string, std::size_t, std::string>, std::size_t> fields;
    std::map<ObjectKey, std::size_t> added;
    std::map<const JsonNode*, std::size_t> addedComponents;
    for (std::size_t e = 0; e < m_done; ++e)
        for (const Edit::Record& r : m_edits[e]->records) {
            switch (r.kind) {
            case Edit::Record::Kind::Field: {
                auto id = std::make_tuple(r.key, r.component, r.index, r.field);
                if (auto it = fields.find(id); it != fields.end()) {
                    entries[it->second].change.after = r.after;
                } else {
                    fields[id] = entries.size();
                    Entry entry;
                    entry.change = Change{Change::Kind::Field, "", r.component, r.field, r.before, r.after};
                    entry.key = r.key;
                    entries.push_back(std::move(entry));
                }
                break;
            }
            case Edit::Record::Kind::Added: {
                added[r.key] = entries.size();
                Entry entry;
                entry.change.kind = Change::Kind::Added;
                entry.key = r.key;
                entries.push_back(std::move(entry));
                break;
            }
            case Edit::Record::Kind::Removed: {
                // An object added and then removed in the session leaves no trace. Its entry is
                // marked rather than erased, because the maps hold indices into `entries`.
                if (auto it = added.find(r.key); it != added.end()) {
                    entries[it->second].dropped = true;
                    break;
                }
                Entry entry;
                entry.change.kind = Change::Kind::Removed;
                entry.change.object = r.path;
                entry.key = r.key;
                entries.push_back(std::move(entry));
                break;
            }
            case Edit::Record::Kind::ComponentAdded: {
                addedComponents[r.componentEntry] = entries.size();
                Entry entry;
                entry.change.kind = Change::Kind::Added;
                entry.change.component = r.component;
                entry.key = r.key;
                entry.componentEntry = r.componentEntry;
                entries.push_back(std::move(entry));
                break;
            }
            case Edit::Record::Kind::ComponentRemoved: {
                // Goes by the entry's node, so removing one component does not cancel the addition
                // of another of the same type.
                if (auto it = addedComponents.find(r.componentEntry); it != addedComponents.end()) {
                    entries[it->second].dropped = true;
                    break;
                }
                Entry entry;
                entry.change.kind = Change::Kind::Removed;
                entry.change.component = r.component;
                entry.change.object = r.path;
                entry.key = r.key;
                entries.push_back(std::move(entry));
                break;
            }
            }
        }
    SceneOutline& outline = Outline();
    // An object new in the session, or inside one: its whole entry is part of that "added".
    auto isNew = [&](const OutlineObject* o) {
        for (; o; o = o->parent)
            if (auto it = added.find(o->Key()); it != added.end() && !entries[it->second].dropped) return true;
        return false;
    };
    // The "/" at the end keeps "Cup" from matching "Cupboard". These paths let the Removed case
    // below tell that an object was removed from inside a new one; being gone, it cannot be asked
    // for its parents.
    std::vector<std::string> newPaths;
    for (const auto& [key, at] : added)
        if (const OutlineObject* o = entries[at].dropped ? nullptr : outline.Find(key))
            newPaths.push_back(outline.PathOf(*o) + "/");
    std::vector<Change> out;
    for (Entry& entry : entries) {
        if (entry.dropped) continue;
        OutlineObject* object = outline.Find(entry.key);
        const bool objectIsNew = object && isNew(object);
        switch (entry.change.kind) {
        case Change::Kind::Field: {
            // A change of an object that is gone, or new (its whole entry is new), is no change of its own.
            if (!object || objectIsNew || entry.change.before == entry.change.after) continue;
            // Nor one of a component added in the session.
            bool inNewComponent = false;
            if (const TypeInfo* type = TypeRegistry::Find(entry.change.component))
                if (OutlineComponent* c = outline.FindComponent(*object, *type, 0))
                    for (JsonNode* e : c->entries)
                        if (auto it = addedComponents.find(e);
                            it != addedComponents.end() && !entries[it->second].dropped)
                            inNewComponent = true;
            if (inNewComponent) continue;
            const TypeInfo* type = TypeRegistry::Find(entry.change.component);
            const FieldInfo* field = type ? type->FindField(entry.change.field) : nullptr;
            // The values are masked after the comparison above, so a changed secret is still
            // reported as a change, with "***" on both sides.
            entry.change.before = Secretive(field, entry.change.before);
            entry.change.after = Secretive(field, entry.change.after);
            entry.change.object = outline.PathOf(*object);
            break;
        }
        case Change::Kind::Added:
            if (!object) continue;
            // A new component is covered by a new object, and a new object by a new parent. The
            // object's own key is among the added ones, so asking isNew about the object itself
            // would hide it.
            if (!entry.change.component.empty() ? objectIsNew : isNew(object->parent)) continue;
            entry.change.object = outline.PathOf(*object);
            break;
        case Change::Kind::Removed:
            if (!entry.change.component.empty() && (!object || objectIsNew)) continue;
            if (entry.change.component.empty() &&
                std::any_of(newPaths.begin(), newPaths.end(),
                            [&](const std::string& p) { return entry.change.object.starts_with(p); }))
                continue;
            // The object is still there, so its present path replaces the one recorded at the
            // removal, which a later rename may have outdated.
            if (!entry.change.component.empty()) entry.change.object = outline.PathOf(*object);
            break;
        }
        out.push_back(std::move(entry.change));
    }
    return out;
}

// Builds the scene from the printed text and not from the document's nodes, so it tests what Save
// would write, the editor's mark included. The built scene is thrown away; only whether it loads
// counts.
Result<void> EditSession::TrialBuild()
{
    auto parsed = ParseJsonText(Text(), m_file.string());
    if (!parsed) return parsed.GetError();
    auto built = m_library.BuildSceneDocument(parsed.Value(), m_file.string());
    if (!built) return built.GetError();
    return {};
}

// A file that cannot be read, for example because it was deleted, counts as changed. The
// comparison is with the text last loaded or saved, so the session's own saves do not count.
bool EditSession::ChangedOnDisk() const
{
    bool ok = false;
    std::string now = ReadWhole(m_file, ok);
    return !ok || now != m_diskText;
}

// Tries the scene before it looks at the disk or writes, so a scene that does not load leaves the
// file as it is.
Result<void> EditSession::Save(OnDiskChange onDisk)
{
    const std::string text = Text();
    if (auto built = TrialBuild(); !built)
        return MakeError(fmt::format("not saved, the scene would not load: {}", built.Message()));
    if (onDisk == OnDiskChange::Refuse && ChangedOnDisk())
        return MakeError(fmt::format("{}: not saved: the file changed on disk since it was loaded", m_file.string()));
    auto written = WriteFileAtomically(m_file, text);
    if (!written) return written;
    // Updated after the write has succeeded, which makes IsModified false. m_loadedText is left
    // alone, so the scene still counts as changed since it was loaded and later saves keep the
    // mark.
    m_diskText = text;
    return {};
}

} // namespace spy::edit
