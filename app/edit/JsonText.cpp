/*
 * Reads JSON text into a tree whose nodes remember the bytes they came from, and prints it back so
 * that unedited parts come out unchanged. JsonDocument::Parse lets the engine's parser judge the
 * text first, then JsonParser records spans, gaps and comments. Insert, Remove and Replace mark a
 * node and its ancestors as touched; JsonPrinter copies untouched nodes straight from the source
 * and rebuilds touched ones slot by slot. Nodes point into the document's one source string,
 * clones included, so it must outlive them. Values without a source follow the layout that Parse
 * derives from the text.
 */
#include "app/edit/JsonText.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/JsonFile.h"

namespace spy::edit {

using nlohmann::json;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Columns of indentation after the last line break of `text`, or -1 when it has none.
int IndentAfterBreak(std::string_view text)
{
    std::size_t nl = text.rfind('\n');
    if (nl == std::string_view::npos) return -1;
    int columns = 0;
    // A tab counts as one column like a space, so "\n\t\t" gives 2. JsonPrinter::Indent turns
    // columns back into characters the same way.
    for (std::size_t i = nl + 1; i < text.size() && (text[i] == ' ' || text[i] == '\t'); ++i) ++columns;
    return columns;
}

} // namespace

/// Reads text the engine's parser has already accepted, keeping every span. The engine's
/// parser decides what is valid JSON (comments, number range, depth); this one only has to
/// find where things are, and still refuses what it does not understand rather than guess.
class JsonParser {
public:
    JsonParser(const std::string& text) : m_text(text) {}

    // Expects m_pos on the value's first character, with the gap before it already skipped, and
    // leaves it just past the last one. lineIndent is the indentation of the line the value starts
    // on; the printer later measures from it how far the value has moved.
    Result<std::unique_ptr<JsonNode>> Value(int lineIndent, int depth)
    {
        if (depth > static_cast<int>(kMaxJsonDepth)) return Fail("nested too deeply");
        if (m_pos >= m_text.size()) return Fail("unexpected end");
        auto node = std::make_unique<JsonNode>();
        node->m_source = &m_text;
        node->m_begin = m_pos;
        node->m_lineIndent = lineIndent;
        char c = m_text[m_pos];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            node->m_kind = object ? JsonNode::Kind::Object : JsonNode::Kind::Array;
            ++m_pos;
            const std::size_t innerStart = m_pos;
            SkipGap();
            if (m_pos < m_text.size() && m_text[m_pos] == (object ? '}' : ']')) {
                // Keeps the blanks or comments of an empty container, which has no slot to hold
                // them.
                node->m_emptyInner = m_text.substr(innerStart, m_pos - innerStart);
                ++m_pos;
                node->m_end = m_pos;
                return node;
            }
            // The look ahead for an empty container has skipped the first gap; going back lets the
            // loop record it as the first slot's before.
            m_pos = innerStart;
            for (;;) {
                // A slot's pieces and the commas together cover all the text between the brackets.
                // In { "a": 1 } the slot has before " ", keyLiteral "a" with its quotes, between
                // ": ", the value 1 and after " ".
                JsonNode::Slot slot;
                std::size_t gapStart = m_pos;
                SkipGap();
                slot.before = m_text.substr(gapStart, m_pos - gapStart);
                int indent = IndentAfterBreak(slot.before);
                // A value that follows on the same line shares the indentation of that line.
                if (indent < 0) indent = lineIndent;
                if (object) {
                    if (m_pos >= m_text.size() || m_text[m_pos] != '"') return Fail("expected a key");
                    std::size_t keyStart = m_pos;
                    auto end = StringEnd();
                    if (!end) return end.GetError();
                    // The key is kept twice: as written, escapes included, for printing, and
                    // decoded for lookups.
                    slot.keyLiteral = m_text.substr(keyStart, end.Value() - keyStart);
                    slot.key = json::parse(slot.keyLiteral).get<std::string>();
                    std::size_t betweenStart = m_pos;
                    SkipGap();
                    if (m_pos >= m_text.size() || m_text[m_pos] != ':') return Fail("expected a colon");
                    ++m_pos;
                    SkipGap();
                    slot.between = m_text.substr(betweenStart, m_pos - betweenStart);
                }
                auto value = Value(indent, depth + 1);
                if (!value) return value.GetError();
                slot.value = std::move(value).Value();
                // The node lives on the heap, so this address stays right when the owning pointer
                // is handed on.
                slot.value->m_parent = node.get();
                std::size_t afterStart = m_pos;
                SkipGap();
                slot.after = m_text.substr(afterStart, m_pos - afterStart);
                node->m_slots.push_back(std::move(slot));
                if (m_pos >= m_text.size()) return Fail("unexpected end");
                if (m_text[m_pos] == ',') {
                    // A comma calls for another slot. A trailing one therefore fails on the next
                    // round: in an object for want of a key, in an array because the bracket gives
                    // an empty word.
                    ++m_pos;
                    continue;
                }
                if (m_text[m_pos] == (object ? '}' : ']')) {
                    ++m_pos;
                    break;
                }
                return Fail("expected a comma");
            }
            node->m_end = m_pos;
            return node;
        }
        if (c == '"') {
            node->m_kind = JsonNode::Kind::String;
            auto end = StringEnd();
            if (!end) return end.GetError();
        } else {
            std::size_t start = m_pos;
            while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != ',' && m_text[m_pos] != ']' &&
                   m_text[m_pos] != '}' && m_text[m_pos] != '/')
                ++m_pos;
            std::string_view word(m_text.data() + start, m_pos - start);
            if (word == "null")
                node->m_kind = JsonNode::Kind::Null;
            else if (word == "true" || word == "false")
                node->m_kind = JsonNode::Kind::Bool;
            else if (!word.empty() && (word[0] == '-' || (word[0] >= '0' && word[0] <= '9')))
                node->m_kind = JsonNode::Kind::Number;
            else
                return Fail("unexpected text");
        }
        node->m_end = m_pos;
        node->m_literal = m_text.substr(node->m_begin, node->m_end - node->m_begin);
        return node;
    }

    /// Whitespace and comments.
    void SkipGap()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (IsSpace(c)) {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
                std::size_t end = m_text.find("*/", m_pos + 2);
                // A block comment that never closes runs to the end of the text, where the caller
                // then reports an unexpected end.
                m_pos = end == std::string::npos ? m_text.size() : end + 2;
            } else {
                break;
            }
        }
    }

    std::size_t Pos() const { return m_pos; }

private:
    // Expects m_pos on the opening quote; both m_pos and the result end up just past the closing
    // one.
    Result<std::size_t> StringEnd()
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\\') {
                m_pos += 2;
                continue;
            }
            ++m_pos;
            if (c == '"') return m_pos;
        }
        return Fail("unterminated string");
    }

    Error Fail(const std::string& what) const { return MakeError(fmt::format("{} at byte {}", what, m_pos)); }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

/// Writes nodes back: the source where a node is as it was read, the rest in the file's layout.
struct JsonPrinter {
    const JsonLayout& layout;
    std::string& out;

    void Indent(int columns)
    {
        // One character per column, in the file's own kind: a unit of one tab makes three columns
        // three tabs.
        const char ch = layout.unit.empty() ? ' ' : layout.unit[0];
        out.append(static_cast<std::size_t>(std::max(columns, 0)), ch);
    }

    /// Appends source text moved `shift` columns right (left when negative) at each line break.
    void Shifted(std::string_view text, int shift)
    {
        if (shift == 0) {
            out.append(text);
            return;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            out.push_back(text[i]);
            if (text[i] != '\n') continue;
            if (shift > 0) {
                Indent(shift);
            } else {
                // Takes away blanks alone, never text: with a shift of -4, a line indented by 2
                // loses those 2 and stays otherwise whole.
                int drop = -shift;
                while (drop > 0 && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
                    ++i;
                    --drop;
                }
            }
        }
    }

    static bool AllScalars(const JsonNode& node)
    {
        for (std::size_t i = 0; i < node.Size(); ++i)
            if (node.At(i)->IsContainer()) return false;
        return true;
    }

    // lineIndent is the indentation of the output line the node starts on, the counterpart of what
    // the parser stored.
    void Value(const JsonNode& node, int lineIndent)
    {
        // A node read at indentation 4 and now printed at 8 gets a shift of 4, which moves its
        // inner lines along with it.
        const int shift = node.m_source ? lineIndent - node.m_lineIndent : 0;
        // An untouched node is copied in one piece, with the spacing and comments inside it. This
        // is why an edit deep in the tree must mark all the ancestors: an unmarked one would print
        // its old text over the change.
        if (node.m_source && !node.m_touched) {
            Shifted(std::string_view(*node.m_source).substr(node.m_begin, node.m_end - node.m_begin), shift);
            return;
        }
        if (!node.IsContainer()) {
            out += node.m_literal;
            return;
        }
        const bool object = node.IsObject();
        out.push_back(object ? '{' : '[');
        if (node.m_slots.empty()) {
            if (node.m_source) Shifted(node.m_emptyInner, shift);
            out.push_back(object ? '}' : ']');
            return;
        }
        const int unit = static_cast<int>(layout.unit.size());
        // Decides between one line and one slot per line for fresh slots; slots with recorded text
        // ignore it.
        const bool inlineFresh = !layout.multiline || (!object && layout.inlineScalarArrays && AllScalars(node));
        const std::size_t n = node.m_slots.size();
        for (std::size_t i = 0; i < n; ++i) {
            const JsonNode::Slot& slot = node.m_slots[i];
            if (slot.fresh) {
                int childIndent = lineIndent + unit;
                if (inlineFresh) {
                    // The comma was written by the slot before, so 1 and 2 come out as [1, 2].
                    if (i > 0) out.push_back(' ');
                    childIndent = lineIndent;
                } else {
                    out.push_back('\n');
                    Indent(childIndent);
                }
                if (object) {
                    out += slot.keyLiteral.empty() ? json(slot.key).dump() : slot.keyLiteral;
                    out += ": ";
                }
                Value(*slot.value, childIndent);
                if (i + 1 < n) {
                    out.push_back(',');
                } else if (!inlineFresh) {
                    // The last slot also breaks the line, so that the closing bracket stands under
                    // the line that opened the container. With a unit of two spaces, an object at
                    // indentation 0 has its keys at 2 and its brace at 0.
                    out.push_back('\n');
                    Indent(lineIndent);
                }
                continue;
            }
            Shifted(slot.before, shift);
            int childIndent = IndentAfterBreak(slot.before);
            // A child on a line of its own keeps its recorded indentation plus the shift; one that
            // follows on the same line takes that of its container.
            childIndent = childIndent < 0 ? lineIndent : childIndent + shift;
            if (object) {
                out += slot.keyLiteral.empty() ? json(slot.key).dump() : slot.keyLiteral;
                // A gap read from the text holds at least the colon, so an empty one belongs to a
                // slot that was made by code.
                Shifted(slot.between.empty() ? std::string_view(": ") : std::string_view(slot.between), shift);
            }
            Value(*slot.value, childIndent);
            Shifted(slot.after, shift);
            if (i + 1 < n) out.push_back(',');
        }
        out.push_back(object ? '}' : ']');
    }
};

template <class J>
std::unique_ptr<JsonNode> JsonNode::Fresh(const J& value)
{
    auto node = std::make_unique<JsonNode>();
    // There is no source text to copy, so the printer has to build the node from its parts.
    node->m_touched = true;
    switch (value.type()) {
    case J::value_t::null: node->m_kind = Kind::Null; break;
    case J::value_t::boolean: node->m_kind = Kind::Bool; break;
    case J::value_t::string: node->m_kind = Kind::String; break;
    case J::value_t::number_integer:
    case J::value_t::number_unsigned:
    case J::value_t::number_float: node->m_kind = Kind::Number; break;
    case J::value_t::array: node->m_kind = Kind::Array; break;
    case J::value_t::object: node->m_kind = Kind::Object; break;
    default: node->m_kind = Kind::Null; break;
    }
    if (value.is_array()) {
        for (const J& item : value) {
            Slot slot = MakeSlot("", Fresh(item));
            slot.fresh = true;
            slot.value->m_parent = node.get();
            node->m_slots.push_back(std::move(slot));
        }
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            Slot slot = MakeSlot(it.key(), Fresh(it.value()));
            slot.fresh = true;
            slot.value->m_parent = node.get();
            node->m_slots.push_back(std::move(slot));
        }
    } else if (value.is_number_float() && std::isfinite(value.template get<double>())) {
        node->m_literal = value.dump();
    } else if (value.is_number_float()) {
        // JSON has no form for NaN or infinity; the kind changes along with the text so that the
        // two agree.
        node->m_kind = Kind::Null;
        node->m_literal = "null";
    } else {
        // Non-ASCII text stays as it is, as the content's generator writes it.
        node->m_literal = value.dump(-1, ' ', false, J::error_handler_t::replace);
    }
    return node;
}

// This json type keeps its keys sorted, so the object prints alphabetically; FromOrderedJson keeps
// the order it was given.
std::unique_ptr<JsonNode> JsonNode::FromJson(const json& value) { return Fresh(value); }

std::unique_ptr<JsonNode> JsonNode::FromOrderedJson(const nlohmann::ordered_json& value) { return Fresh(value); }

// The copy shares the source span and the touched mark, so an untouched one still prints the
// original bytes, moved to its new indentation. Children get the copy as their parent; the top
// node gets its own from InsertExact or Replace.
std::unique_ptr<JsonNode> JsonNode::Clone() const
{
    auto copy = std::make_unique<JsonNode>();
    copy->m_kind = m_kind;
    copy->m_literal = m_literal;
    copy->m_emptyInner = m_emptyInner;
    copy->m_source = m_source;
    copy->m_begin = m_begin;
    copy->m_end = m_end;
    copy->m_touched = m_touched;
    copy->m_lineIndent = m_lineIndent;
    for (const Slot& slot : m_slots) {
        Slot s;
        s.key = slot.key;
        s.keyLiteral = slot.keyLiteral;
        s.before = slot.before;
        s.between = slot.between;
        s.after = slot.after;
        s.fresh = slot.fresh;
        s.value = slot.value->Clone();
        s.value->m_parent = copy.get();
        copy->m_slots.push_back(std::move(s));
    }
    return copy;
}

json JsonNode::ToJson() const
{
    switch (m_kind) {
    case Kind::Null: return nullptr;
    case Kind::Bool: return m_literal == "true";
    case Kind::String:
    // Parsing the literal decodes escapes and keeps the number type: 1 stays an integer and 1.0 a
    // float.
    case Kind::Number: return json::parse(m_literal);
    case Kind::Array: {
        json out = json::array();
        for (const Slot& s : m_slots) out.push_back(s.value->ToJson());
        return out;
    }
    case Kind::Object: {
        json out = json::object();
        // The first of two equal keys is the one the loader reads: keep it.
        for (const Slot& s : m_slots)
            if (!out.contains(s.key)) out[s.key] = s.value->ToJson();
        return out;
    }
    }
    return nullptr;
}

std::string JsonNode::StringValue() const
{
    if (m_kind != Kind::String) return {};
    // Without a backslash the text between the quotes is already the value, which saves a parse. A
    // node that is not a string gives the same empty result as an empty string.
    if (m_literal.find('\\') == std::string::npos) return m_literal.substr(1, m_literal.size() - 2);
    return json::parse(m_literal).get<std::string>();
}

// Of two equal keys the first is found, in line with ToJson. The result is -1 when there is none.
long JsonNode::Find(std::string_view key) const
{
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].key == key) return static_cast<long>(i);
    return -1;
}

JsonNode* JsonNode::Get(std::string_view key) const
{
    long i = Find(key);
    return i < 0 ? nullptr : m_slots[static_cast<std::size_t>(i)].value.get();
}

std::size_t JsonNode::IndexOf(const JsonNode* child) const
{
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].value.get() == child) return i;
    // The size means "not a child", so compare with Size() before using the result as an index.
    return m_slots.size();
}

JsonNode::Slot JsonNode::MakeSlot(std::string key, std::unique_ptr<JsonNode> value)
{
    Slot slot;
    slot.key = std::move(key);
    slot.value = std::move(value);
    return slot;
}

void JsonNode::Touch()
{
    // Stops at the first node already marked, which relies on the rule that a touched node's
    // ancestors are touched too. Inserting and replacing keep that rule by marking the receiving
    // container.
    for (JsonNode* n = this; n && !n->m_touched; n = n->m_parent) n->m_touched = true;
}

// Fits the new slot's gaps to those of its neighbours. The returned change holds a neighbour's old
// text under its index from before the insertion, so to undo, take the slot out with RemoveExact
// first and call Restore after that.
JsonNode::SlotChange JsonNode::Insert(std::size_t index, Slot slot)
{
    SlotChange change;
    const std::size_t n = m_slots.size();
    index = std::min(index, n);
    // Without recorded neighbours, or with fresh ones among them, there is no style to copy, and
    // the printer lays the slot out.
    bool fresh = n == 0 || !m_source;
    for (const Slot& s : m_slots) fresh = fresh || s.fresh;
    if (fresh) {
        slot.fresh = true;
    } else {
        const std::string nonLastAfter = n >= 2 ? m_slots[0].after : std::string();
        std::string innerBefore = n >= 2 ? m_slots[1].before : m_slots[0].before;
        // A lone value without a gap, as in [1], says nothing about spacing between items; a blank
        // makes it [1, 2] and not [1,2].
        if (n == 1 && innerBefore.find('\n') == std::string::npos && innerBefore.empty()) innerBefore = " ";
        slot.fresh = false;
        if (IsObject()) slot.between = m_slots[0].between;
        // The new last slot takes over the gap before the closing bracket, and the old last one
        // gets the gap that stands before a comma. With one item per line, the break after 2 moves
        // behind the new 3, so the comma follows 2 directly.
        if (index == n) {
            change = SlotChange{static_cast<long>(n - 1), m_slots[n - 1].before, m_slots[n - 1].after};
            slot.before = innerBefore;
            slot.after = m_slots[n - 1].after;
            m_slots[n - 1].after = nonLastAfter;
        } else if (index == 0) {
            change = SlotChange{0, m_slots[0].before, m_slots[0].after};
            slot.before = m_slots[0].before;
            slot.after = nonLastAfter;
            // The old first slot now stands behind a comma and needs the gap used between items;
            // the opening gap went to the new one.
            m_slots[0].before = innerBefore;
        } else {
            slot.before = innerBefore;
            slot.after = nonLastAfter;
        }
    }
    InsertExact(index, std::move(slot));
    return change;
}

// Puts the slot in with its text as it is and leaves the neighbours alone, which is what taking
// back a removal needs. An index past the end appends.
void JsonNode::InsertExact(std::size_t index, Slot slot)
{
    slot.value->m_parent = this;
    m_slots.insert(m_slots.begin() + static_cast<long>(std::min(index, m_slots.size())), std::move(slot));
    Touch();
}

JsonNode::Slot JsonNode::Remove(std::size_t index, SlotChange* change)
{
    const std::size_t n = m_slots.size();
    SlotChange made;
    if (n >= 2 && index == n - 1) {
        made = SlotChange{static_cast<long>(n - 2), m_slots[n - 2].before, m_slots[n - 2].after};
        // The slot before becomes the last and inherits the gap in front of the closing bracket,
        // so the bracket stays on its own line if it had one.
        m_slots[n - 2].after = m_slots[n - 1].after;
    } else if (n >= 2 && index == 0) {
        // The index is 1 because it counts from before the removal. To undo, put the slot back
        // with InsertExact first and then call Restore, or the text lands on the wrong neighbour.
        made = SlotChange{1, m_slots[1].before, m_slots[1].after};
        m_slots[1].before = m_slots[0].before;
    }
    if (change) *change = made;
    return RemoveExact(index);
}

JsonNode::Slot JsonNode::RemoveExact(std::size_t index)
{
    // The index is not checked and must be below the size. The slot leaves with its gaps, ready
    // for InsertExact.
    Slot slot = std::move(m_slots[index]);
    m_slots.erase(m_slots.begin() + static_cast<long>(index));
    if (m_slots.empty()) m_emptyInner.clear();
    // Once detached, the value must not mark its old container when it is edited.
    slot.value->m_parent = nullptr;
    Touch();
    return slot;
}

void JsonNode::Restore(const SlotChange& change)
{
    if (change.index < 0 || static_cast<std::size_t>(change.index) >= m_slots.size()) return;
    m_slots[static_cast<std::size_t>(change.index)].before = change.before;
    m_slots[static_cast<std::size_t>(change.index)].after = change.after;
    Touch();
}

// The slot keeps its key, gaps and comments; only the value changes. The old value comes back to
// the caller, who can pass it to Replace again to undo. The index must be valid and the value not
// null.
std::unique_ptr<JsonNode> JsonNode::Replace(std::size_t index, std::unique_ptr<JsonNode> value)
{
    value->m_parent = this;
    std::swap(m_slots[index].value, value);
    value->m_parent = nullptr;
    Touch();
    return value;
}

Result<std::unique_ptr<JsonDocument>> JsonDocument::Parse(std::string text, const std::string& shown)
{
    // The engine's own reading decides what the file may hold, so the editor refuses exactly
    // what the game would.
    auto checked = ParseJsonText(text, shown);
    if (!checked) return checked.GetError();
    std::unique_ptr<JsonDocument> doc(new JsonDocument());
    // Moved to its final place before parsing, because the nodes store this string's address.
    doc->m_source = std::make_unique<const std::string>(std::move(text));
    const std::string& source = *doc->m_source;
    JsonParser parser(source);
    parser.SkipGap();
    // Text before and after the root, such as a comment on top, belongs to no node and is kept
    // beside the tree.
    doc->m_leading = source.substr(0, parser.Pos());
    auto root = parser.Value(0, 1);
    if (!root) return MakeError(fmt::format("{}: {}", shown, root.Message()));
    doc->m_root = std::move(root).Value();
    doc->m_trailing = source.substr(parser.Pos());

    // The layout new values follow: the first line break inside the root tells the indentation,
    // and the first array of several plain values whether such arrays stay on one line.
    JsonLayout& layout = doc->m_layout;
    layout.multiline = false;
    const JsonNode& r = *doc->m_root;
    for (std::size_t i = 0; i < r.Size() && !layout.multiline; ++i) {
        int indent = IndentAfterBreak(r.SlotAt(i).before);
        if (indent > 0) {
            layout.multiline = true;
            std::string_view before = r.SlotAt(i).before;
            // The blanks after the last line break become one level of indentation: "\n    " gives
            // four spaces, "\n\t" one tab.
            layout.unit = std::string(before.substr(before.rfind('\n') + 1));
        }
    }
    if (!layout.multiline) layout.unit = " ";
    std::vector<const JsonNode*> pending{&r};
    bool decided = false;
    while (!pending.empty() && !decided) {
        const JsonNode* n = pending.back();
        pending.pop_back();
        if (n->IsArray() && n->Size() >= 2 && JsonPrinter::AllScalars(*n)) {
            std::string_view span = std::string_view(source).substr(n->m_begin, n->m_end - n->m_begin);
            layout.inlineScalarArrays = span.find('\n') == std::string_view::npos;
            decided = true;
        }
        // Pushed in reverse so that containers are visited in the order of the text and the first
        // suitable array decides.
        for (std::size_t i = n->Size(); i-- > 0;)
            if (n->At(i)->IsContainer()) pending.push_back(n->At(i));
    }
    // With no array to learn from, a file on one line keeps arrays inline and an indented one
    // gives each item its own line.
    if (!decided) layout.inlineScalarArrays = !layout.multiline;
    return doc;
}

std::string JsonDocument::Print() const
{
    std::string out;
    out.reserve(m_source->size() + 256);
    out += m_leading;
    JsonPrinter printer{m_layout, out};
    // While nothing is edited the root is untouched, so the three parts add up to the very text
    // that was read.
    printer.Value(*m_root, 0);
    out += m_trailing;
    return out;
}

std::string FloatLiteral(float value)
{
    if (!std::isfinite(value)) return "0";
    // Formatting the float itself gives the shortest text that reads back as the same float: 0.1f
    // becomes 0.1, where a detour through double would give 0.10000000149011612.
    return fmt::format("{}", value);
}

} // namespace spy::edit
