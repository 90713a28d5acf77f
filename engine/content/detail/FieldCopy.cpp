/*
 * Copies configured field values from a pattern object to its copy, using the type descriptions
 * instead of code per class. CopyFields and CopyValue call each other to descend into structs and
 * arrays. Pointers and ids go through an ObjectRemap, which must be filled and sealed first, so
 * that links inside the pattern lead to the copy's objects and links to outside stay as they are.
 */
#include "engine/content/detail/FieldCopy.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace spy {

void ObjectRemap::Seal() { std::sort(m_pairs.begin(), m_pairs.end()); }

// Uses a binary search, so the result is reliable only after Seal has sorted the pairs.
Object* ObjectRemap::Map(Object* from) const
{
    auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), from,
                               [](const auto& pair, const Object* key) { return pair.first < key; });
    return it != m_pairs.end() && it->first == from ? it->second : from;
}

namespace {

template <class T>
void Assign(void* dst, const void* src)
{
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

// Maps an id by way of its live object; an id that no longer resolves is returned unchanged.
ObjectId MapId(ObjectId id, const ObjectRemap& remap)
{
    Object* o = ObjectRegistry::Resolve(id);
    Object* mapped = o ? remap.Map(o) : nullptr;
    return mapped ? mapped->Id() : id;
}

void CopyValue(const FieldType& type, void* dst, const void* src, const ObjectRemap& remap)
{
    switch (type.kind) {
    case FieldKind::Bool: Assign<bool>(dst, src); return;
    case FieldKind::Int: Assign<std::int32_t>(dst, src); return;
    case FieldKind::Float: Assign<float>(dst, src); return;
    case FieldKind::String: Assign<std::string>(dst, src); return;
    case FieldKind::Vec2: Assign<Vec2>(dst, src); return;
    case FieldKind::Vec3: Assign<Vec3>(dst, src); return;
    case FieldKind::Vec4: Assign<Vec4>(dst, src); return;
    case FieldKind::Quat: Assign<Quat>(dst, src); return;
    case FieldKind::Enum: type.setEnum(dst, type.getEnum(src)); return;
    case FieldKind::Reference: {
        Object* target = type.getReference(src);
        type.setReference(dst, target ? remap.Map(target) : nullptr);
        return;
    }
    // The destination takes the source's length, so 5 elements shrink to 2 when the source has 2.
    // Elements are copied one by one because they may hold references to remap.
    case FieldKind::Array: {
        const std::size_t n = type.arraySize(src);
        type.arrayResize(dst, n);
        for (std::size_t i = 0; i < n; ++i)
            CopyValue(*type.element, type.arrayElement(dst, i), type.arrayElement(const_cast<void*>(src), i), remap);
        return;
    }
    case FieldKind::Struct: CopyFields(*type.type, dst, src, remap); return;
    case FieldKind::Event: {
        for (std::size_t i = 0, n = type.event->boundCount(src); i < n; ++i) {
            ObjectId target;
            const TypeInfo* instanceType = nullptr;
            const OperationInfo* op = nullptr;
            OpArg bound;
            type.event->boundAt(src, i, target, instanceType, op, bound);
            // Only listeners bound in the content are part of a pattern.
            if (!op) continue;
            // The bound argument can itself be an object, so it needs remapping just as the target
            // does.
            if (std::holds_alternative<ObjectId>(bound)) bound = MapId(std::get<ObjectId>(bound), remap);
            if (instanceType)
                type.event->addInstance(dst, instanceType, op, std::move(bound));
            else
                type.event->addBound(dst, MapId(target, remap), op, std::move(bound));
        }
        return;
    }
    case FieldKind::Custom: {
        // The value's layout is known only to its custom codec, so it is copied by way of JSON.
        nlohmann::json value;
        type.custom->encode(src, value);
        type.custom->decode(value, dst);
        return;
    }
    }
}

} // namespace

// Goes from the type itself up to its last base, skipping run-time state.
void CopyFields(const TypeInfo& type, void* dst, const void* src, const ObjectRemap& remap)
{
    // Along the chain of bases by hand: AllFields() would allocate for every copy.
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (!f.state) CopyValue(*f.type, f.address(dst), f.address(const_cast<void*>(src)), remap);
}

} // namespace spy
