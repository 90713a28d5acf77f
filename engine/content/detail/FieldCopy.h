#pragma once

#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace spy {

/// Where the objects of a pattern went in its copy: pattern object to copy, sorted by pattern.
class ObjectRemap {
public:
    void Add(const Object* from, Object* to) { m_pairs.emplace_back(from, to); }
    /// Forgets every pair, keeping the memory.
    void Clear() { m_pairs.clear(); }
    /// Sorts the pairs; call once, after the last Add.
    void Seal();
    /// The copy of `from` when it belongs to the pattern, else `from` itself (an asset, say).
    Object* Map(Object* from) const;

private:
    std::vector<std::pair<const Object*, Object*>> m_pairs;
};

/// Copies the scene-configured values (not the run-time state) of `type` from `src` to `dst`,
/// both laid out as FieldInfo::address expects, references and listener targets through `remap`.
void CopyFields(const TypeInfo& type, void* dst, const void* src, const ObjectRemap& remap);

} // namespace spy
