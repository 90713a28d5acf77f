#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace spy::edit {

/// One value of a JSON text that remembers how it was written. A value read from text and
/// left alone prints back as the very bytes it was read from, comments and spacing included;
/// a container that changed keeps the text around its untouched members, and what is new is
/// written in the layout the rest of the file uses.
///
/// Nodes are owned by their container (or the document); a node taken out of a container (by
/// an edit that undo may revert) keeps its text and prints as before when put back.
class JsonNode {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    /// One member of an object or item of an array, with the text around it.
    struct Slot {
        /// Objects: the decoded key.
        std::string key;
        /// Objects: the key as written, quotes and escapes included; empty for a new key.
        std::string keyLiteral;
        std::unique_ptr<JsonNode> value;
        /// Text after the opening bracket or the previous comma, up to the key (or the item).
        std::string before;
        /// Objects: from the end of the key to the value, the colon included.
        std::string between;
        /// From the end of the value to the next comma or the closing bracket.
        std::string after;
        /// Written afresh in the file's layout at print time (a slot of a new container).
        bool fresh = false;
    };

    /// A new value, written in the file's layout wherever it is put.
    static std::unique_ptr<JsonNode> FromJson(const nlohmann::json& value);
    /// The same, keeping the order of the object's keys as they were added.
    static std::unique_ptr<JsonNode> FromOrderedJson(const nlohmann::ordered_json& value);
    /// A deep copy that prints like the original.
    std::unique_ptr<JsonNode> Clone() const;

    Kind GetKind() const { return m_kind; }
    bool IsObject() const { return m_kind == Kind::Object; }
    bool IsArray() const { return m_kind == Kind::Array; }
    bool IsContainer() const { return IsObject() || IsArray(); }
    bool IsString() const { return m_kind == Kind::String; }
    JsonNode* Parent() const { return m_parent; }

    /// The value as a plain JSON value.
    nlohmann::json ToJson() const;
    /// For a string, its decoded text; empty otherwise.
    std::string StringValue() const;
    /// The scalar as written ("1.50", "\"Cup\"", "true"); empty for containers.
    const std::string& Literal() const { return m_literal; }

    // Containers.
    std::size_t Size() const { return m_slots.size(); }
    const Slot& SlotAt(std::size_t i) const { return m_slots[i]; }
    JsonNode* At(std::size_t i) const { return m_slots[i].value.get(); }
    /// Objects: the slot of the first member named `key`, or -1.
    long Find(std::string_view key) const;
    JsonNode* Get(std::string_view key) const;
    std::size_t IndexOf(const JsonNode* child) const;

    /// The text of a neighbouring slot as it was before an Insert or Remove changed it, so
    /// that undo can put it back; index -1 when no neighbour changed.
    struct SlotChange {
        long index = -1;
        std::string before, after;
    };
    /// Puts `slot` at `index` (0..Size()), the text around it taken from its neighbours (or
    /// written afresh in an empty container). The change's index counts without the new slot.
    SlotChange Insert(std::size_t index, Slot slot);
    /// Takes the slot at `index` out, moving the closing text onto its neighbour where needed.
    /// The change's index counts with the slot still there.
    Slot Remove(std::size_t index, SlotChange* change = nullptr);
    /// Insert and Remove that keep every text as it is: for undo, with Restore.
    void InsertExact(std::size_t index, Slot slot);
    Slot RemoveExact(std::size_t index);
    void Restore(const SlotChange& change);
    /// Swaps the value of slot `index` for `value`, keeping the text around it; returns the old one.
    std::unique_ptr<JsonNode> Replace(std::size_t index, std::unique_ptr<JsonNode> value);

    /// A new slot for `Insert`: a member (objects) or an item (arrays).
    static Slot MakeSlot(std::string key, std::unique_ptr<JsonNode> value);

private:
    friend class JsonDocument;
    friend class JsonParser;
    friend struct JsonPrinter;

    void Touch();
    template <class J>
    static std::unique_ptr<JsonNode> Fresh(const J& value);

    Kind m_kind = Kind::Null;
    std::string m_literal;
    std::vector<Slot> m_slots;
    /// Text between the brackets of a container that was read empty.
    std::string m_emptyInner;
    JsonNode* m_parent = nullptr;
    /// The document text this node was read from, and its span in it; null for new nodes.
    const std::string* m_source = nullptr;
    std::size_t m_begin = 0, m_end = 0;
    /// Changed (or something below it changed) since it was read: printed piece by piece.
    bool m_touched = false;
    /// Indentation of the line the node was read on; printed elsewhere, its lines move along.
    int m_lineIndent = 0;
};

/// How the file lays out what it holds, read from its text: what new values follow.
struct JsonLayout {
    /// Each member and item on a line of its own (false: everything on one line).
    bool multiline = true;
    /// The indentation of one level.
    std::string unit = " ";
    /// Arrays of numbers, strings and such on one line even in a multi-line file.
    bool inlineScalarArrays = false;
};

/// A JSON text as a tree of nodes that prints back byte for byte where it was not changed.
class JsonDocument {
public:
    /// Reads `text` (comments allowed, as content files have them); `shown` names it in errors.
    static Result<std::unique_ptr<JsonDocument>> Parse(std::string text, const std::string& shown);

    JsonNode& Root() const { return *m_root; }
    const JsonLayout& Layout() const { return m_layout; }
    /// The text the document was read from.
    const std::string& Source() const { return *m_source; }
    /// Text before the root value (a leading comment, say) and after it.
    const std::string& Leading() const { return m_leading; }
    void SetLeading(std::string text) { m_leading = std::move(text); }

    /// The document as text: the source where nothing changed.
    std::string Print() const;

private:
    JsonDocument() = default;

    std::unique_ptr<const std::string> m_source;
    std::unique_ptr<JsonNode> m_root;
    std::string m_leading;
    std::string m_trailing;
    JsonLayout m_layout;
};

/// The shortest text that reads back as `value` as a 32-bit float ("0.1", "2", "-3.25").
std::string FloatLiteral(float value);

} // namespace spy::edit
