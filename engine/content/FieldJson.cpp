/*
 * Renders reflected objects as JSON for reading. EncodeFields walks a type's fields and passes
 * each address to EncodeValue, which switches on the field's kind and calls itself for array
 * elements and EncodeFields for structs, so nested data comes out nested. References are written
 * as paths and not followed, which keeps objects that point at each other from recursing forever.
 */
#include "engine/content/FieldJson.h"

#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace spy {

using nlohmann::json;

namespace {

// A value that is not finite becomes null in its place, so a vector keeps its number of entries.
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
        // Shown as three Euler angles, not as the four stored components.
        auto e = QuatToEuler(*static_cast<const Quat*>(field));
        return Floats({e.x, e.y, e.z});
    }
    case FieldKind::Enum: {
        int i = type.getEnum(field);
        // A stored value without a name, such as 7 in an enum of three, is shown as its number.
        if (i >= 0 && static_cast<std::size_t>(i) < type.enumNames.size())
            return std::string(type.enumNames[static_cast<std::size_t>(i)]);
        return i;
    }
    case FieldKind::Reference: {
        const Object* o = type.getReference(field);
        if (!o) return nullptr;
        if (auto* so = dynamic_cast<const SceneObject*>(o)) return so->Path();
        // A component is shown by its object's path alone, so two components on one object look
        // the same here.
        if (auto* c = dynamic_cast<const Component*>(o)) return c->Owner().Path();
        if (auto* a = dynamic_cast<const Asset*>(o)) return a->Path();
        return nullptr;
    }
    case FieldKind::Array: {
        json out = json::array();
        // The element accessor takes a mutable pointer; the elements are only read.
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
            // A listener is bound either to a type's instance or to a target id. If the id no
            // longer resolves to a component, the entry has no "object" or "component" but is
            // still listed, so the array's length matches the number of listeners.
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

// JSON has no infinity or NaN, so these become null. Converting 0.1f straight to double would show
// 0.10000000149011612; going through the text "0.1" shows 0.1.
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
        // Encoded first and masked afterwards. An empty string stays "", while any other value of
        // a secret field, null or an empty array included, becomes "***".
        json value = EncodeValue(*f->type, f->address(const_cast<void*>(owner)));
        // A secret is never shown, only whether one is set.
        if (f->secret && !(value.is_string() && value.get<std::string>().empty())) value = "***";
        out[std::string(f->name)] = std::move(value);
    }
    return out;
}

json EncodeObjectFields(const Object& object)
{
    // A void pointer carries no type, so the object is first converted to its Object base to fix
    // which address the field accessors start from.
    return EncodeFields(object.GetType(), static_cast<const void*>(static_cast<const Object*>(&object)));
}

json EncodeOpArg(const OpArg& arg)
{
    return std::visit(
        [](const auto& v) -> json {
            using V = std::decay_t<decltype(v)>;
            // Decided at compile time, so the final branch is built only for types that convert to
            // JSON directly. An id whose object is gone gives null, just like an absent argument.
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

} // namespace spy
