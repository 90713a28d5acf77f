#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/FieldJson.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UIGraphic.h"

namespace spy {

using nlohmann::json;

namespace {

struct PropertyDef {
    std::string_view name;
    ClipProperty property;
    /// Components of a whole value; 0 for flags.
    int size;
    /// Suffix letters of the single components, in order; empty when the property has none.
    std::string_view axes;
    /// How a whole-value key is written, for messages.
    std::string_view keyForm;
};

constexpr PropertyDef kProperties[] = {
    {"localPosition", ClipProperty::LocalPosition, 3, "xyz", "[time, [x, y, z]]"},
    {"localRotation", ClipProperty::LocalRotation, 3, "xyz", "[time, [x, y, z]] (Euler degrees)"},
    {"localScale", ClipProperty::LocalScale, 3, "xyz", "[time, [x, y, z]] or [time, scale]"},
    {"opacity", ClipProperty::Opacity, 1, "", "[time, value]"},
    {"color", ClipProperty::Color, 4, "rgba", "[time, [r, g, b, a]]"},
    {"active", ClipProperty::Active, 0, "", "[time, true or false]"},
};

const PropertyDef& DefOf(ClipProperty property)
{
    for (const PropertyDef& s : kProperties)
        if (s.property == property) return s;
    return kProperties[0];
}

bool IsFiniteNumber(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

/// Reads the value of a whole-vector key; false when it does not have the property's form.
bool ReadVectorValue(const json& v, const PropertyDef& def, Vec4& out)
{
    if (def.property == ClipProperty::LocalScale && IsFiniteNumber(v)) {
        float s = v.get<float>();
        out = Vec4(s, s, s, 0.0f);
        return true;
    }
    if (!v.is_array() || v.size() != static_cast<std::size_t>(def.size)) return false;
    out = Vec4(0.0f);
    for (int i = 0; i < def.size; ++i) {
        const json& c = v[static_cast<std::size_t>(i)];
        if (!IsFiniteNumber(c)) return false;
        out[i] = c.get<float>();
    }
    return true;
}

std::string PropertyList()
{
    return "localPosition, localRotation, localScale (each also .x, .y or .z), opacity, color (also .r, .g, .b or "
           ".a) or active";
}

} // namespace

float ClipCurve::EndTime() const
{
    if (IsScalar()) return scalar.EndTime();
    return keys.empty() ? 0.0f : keys.back().time;
}

Vec4 ClipCurve::EvaluateVector(float time) const
{
    if (keys.empty()) return Vec4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& a = *(next - 1);
    const ClipKey& b = *next;
    float s = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * s;
}

bool ClipCurve::EvaluateActive(float time) const
{
    if (keys.empty()) return false;
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& k = next == keys.begin() ? keys.front() : *(next - 1);
    return k.value.x != 0.0f;
}

std::string ClipCurve::PropertyName() const
{
    const PropertyDef& def = DefOf(property);
    std::string out(def.name);
    if (component >= 0 && static_cast<std::size_t>(component) < def.axes.size()) {
        out += '.';
        out += def.axes[static_cast<std::size_t>(component)];
    }
    return out;
}

std::string ClipCurve::Decode(const json& value, ClipCurve& out)
{
    if (!value.is_object()) return R"(expected a curve {"path": ..., "property": ..., "keys": [...]})";
    for (auto it = value.begin(); it != value.end(); ++it)
        if (it.key() != "path" && it.key() != "property" && it.key() != "keys")
            return fmt::format("unknown key \"{}\" (a curve has \"path\", \"property\" and \"keys\")", it.key());

    out.path.clear();
    if (auto it = value.find("path"); it != value.end()) {
        if (!it->is_string()) return "\"path\" must be a string of object names (\"\" for the animated object)";
        out.path = it->get<std::string>();
    }

    auto prop = value.find("property");
    if (prop == value.end() || !prop->is_string()) return "a curve needs a \"property\": " + PropertyList();
    std::string propertyName = prop->get<std::string>();
    std::string_view base = propertyName;
    std::string_view axis;
    if (auto dot = base.find('.'); dot != std::string_view::npos) {
        axis = base.substr(dot + 1);
        base = base.substr(0, dot);
    }
    const PropertyDef* def = nullptr;
    for (const PropertyDef& s : kProperties)
        if (s.name == base) def = &s;
    out.component = -1;
    if (def && !axis.empty()) {
        auto at = axis.size() == 1 ? def->axes.find(axis[0]) : std::string_view::npos;
        if (at == std::string_view::npos)
            def = nullptr;
        else
            out.component = static_cast<int>(at);
    }
    if (!def) return fmt::format("unknown property \"{}\"; expected {}", propertyName, PropertyList());
    out.property = def->property;

    auto keys = value.find("keys");
    if (keys == value.end() || !keys->is_array() || keys->empty())
        return fmt::format("property \"{}\": a curve needs \"keys\", an array of at least one key", propertyName);

    out.scalar = FloatCurve();
    out.keys.clear();
    if (out.IsScalar()) {
        std::string problem = FloatCurve::Decode(*keys, out.scalar);
        if (!problem.empty()) return fmt::format("property \"{}\": {}", propertyName, problem);
        return {};
    }

    std::string_view form = def->keyForm;
    out.keys.reserve(keys->size());
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        ClipKey key;
        bool ok = k.is_array() && k.size() == 2 && IsFiniteNumber(k[0]);
        if (ok) {
            key.time = k[0].get<float>();
            if (def->property == ClipProperty::Active) {
                ok = k[1].is_boolean();
                if (ok) key.value.x = k[1].get<bool>() ? 1.0f : 0.0f;
            } else {
                ok = ReadVectorValue(k[1], *def, key.value);
            }
        }
        if (!ok) return fmt::format("property \"{}\": keys[{}]: expected {}", propertyName, i, form);
        if (!out.keys.empty() && key.time < out.keys.back().time)
            return fmt::format("property \"{}\": keys[{}]: time {} comes before the previous key's {}", propertyName, i,
                               key.time, out.keys.back().time);
        out.keys.push_back(key);
    }
    return {};
}

void ClipCurve::Encode(json& out) const
{
    out = json::object();
    out["path"] = path;
    out["property"] = PropertyName();
    if (IsScalar()) {
        json curve;
        scalar.Encode(curve);
        out["keys"] = std::move(curve["keys"]);
        return;
    }
    const PropertyDef& def = DefOf(property);
    json list = json::array();
    for (const ClipKey& k : keys) {
        json value;
        if (property == ClipProperty::Active) {
            value = k.value.x != 0.0f;
        } else {
            value = json::array();
            for (int i = 0; i < def.size; ++i) value.push_back(FloatJson(k.value[i]));
        }
        list.push_back(json::array({FloatJson(k.time), std::move(value)}));
    }
    out["keys"] = std::move(list);
}

const FieldType& FieldTypeFor<ClipCurve>::Get()
{
    static const CustomCodec codec{
        .typeName = "ClipCurve",
        .decode = [](const json& value,
                     void* field) { return ClipCurve::Decode(value, *static_cast<ClipCurve*>(field)); },
        .encode = [](const void* field, json& out) { static_cast<const ClipCurve*>(field)->Encode(out); },
    };
    static const FieldType type{.kind = FieldKind::Custom, .custom = &codec};
    return type;
}

SPY_DEFINE_TYPE(AnimationClip)
{
    t.Field<&AnimationClip::length>("length");
    t.Field<&AnimationClip::loop>("loop");
    t.Field<&AnimationClip::name>("name");
    t.Field<&AnimationClip::curves>("curves");
}

float AnimationClip::Length() const
{
    if (length > 0.0f) return length;
    float end = 0.0f;
    for (const ClipCurve& c : curves) end = std::max(end, c.EndTime());
    return end;
}

std::string_view AnimationClip::Name() const
{
    if (!name.empty()) return name;
    std::string_view path = Path();
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void AnimationClip::Sample(SceneObject& root, float time) const
{
    ClipBinding binding;
    binding.Bind(*this, root, "AnimationClip::Sample");
    binding.Sample(time);
}

void ClipBinding::Reset()
{
    m_clip.Reset();
    m_channels.clear();
    m_curveOrder.clear();
    m_bound = false;
}

void ClipBinding::Bind(const AnimationClip& clip, SceneObject& root, std::string_view user)
{
    Reset();
    m_clip = &clip;
    m_bound = true;

    std::vector<SceneObject*> channelObjects;
    // (channel, curve) for every curve that has a target, in curve order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> assignment;
    std::size_t missing = 0;
    std::string_view firstMissing;
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const ClipCurve& curve = clip.curves[i];
        SceneObject* object = root.FindPath(curve.path);
        if (!object) {
            if (missing++ == 0) firstMissing = curve.path;
            continue;
        }
        std::size_t channel = 0;
        while (channel < m_channels.size() &&
               (channelObjects[channel] != object || m_channels[channel].property != curve.property))
            ++channel;
        if (channel == m_channels.size()) {
            Channel made;
            made.object = object;
            made.property = curve.property;
            if (curve.property == ClipProperty::Opacity) {
                made.component = static_cast<Component*>(object->GetComponent<FadeGroup>());
                if (!made.component) continue;
            } else if (curve.property == ClipProperty::Color) {
                made.component = static_cast<Component*>(object->GetComponent<UIGraphic>());
                if (!made.component) continue;
            } else if (curve.property == ClipProperty::LocalRotation) {
                made.baseEuler = object->LocalEulerAngles();
            }
            m_channels.push_back(made);
            channelObjects.push_back(object);
        }
        assignment.emplace_back(static_cast<std::uint32_t>(channel), static_cast<std::uint32_t>(i));
    }

    std::stable_sort(assignment.begin(), assignment.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_curveOrder.reserve(assignment.size());
    for (std::size_t i = 0; i < assignment.size(); ++i) {
        Channel& channel = m_channels[assignment[i].first];
        if (channel.curveCount == 0) channel.firstCurve = static_cast<std::uint32_t>(i);
        ++channel.curveCount;
        m_curveOrder.push_back(assignment[i].second);
    }

    if (missing > 0) {
        std::string who = user.empty() ? std::string("ClipBinding") : std::string(user);
        Log::Warning(fmt::format("{}: clip \"{}\" animates \"{}\", which is not below \"{}\"; {} curve{} do nothing",
                                 who, clip.Name(), firstMissing, root.Path(), missing, missing == 1 ? "" : "s"));
    }
}

void ClipBinding::Sample(float time) const
{
    const AnimationClip* clip = m_clip.Get();
    if (!m_bound || !clip) return;
    // Index loops over copies: turning an object on or off runs hooks, which may rebind.
    for (std::size_t c = 0; c < m_channels.size(); ++c) {
        const Channel channel = m_channels[c];
        SceneObject* object = channel.object.Get();
        if (!object) continue;

        Vec4 value(0.0f);
        switch (channel.property) {
        case ClipProperty::LocalPosition: value = Vec4(object->LocalPosition(), 0.0f); break;
        case ClipProperty::LocalRotation: value = Vec4(channel.baseEuler, 0.0f); break;
        case ClipProperty::LocalScale: value = Vec4(object->LocalScale(), 0.0f); break;
        case ClipProperty::Opacity: {
            auto* group = static_cast<FadeGroup*>(channel.component.Get());
            if (!group) continue;
            value.x = group->alpha;
            break;
        }
        case ClipProperty::Color: {
            auto* graphic = static_cast<UIGraphic*>(channel.component.Get());
            if (!graphic) continue;
            value = graphic->color;
            break;
        }
        case ClipProperty::Active: value.x = object->IsActiveSelf() ? 1.0f : 0.0f; break;
        }

        const int size = DefOf(channel.property).size;
        for (std::uint32_t k = 0; k < channel.curveCount; ++k) {
            std::uint32_t index = channel.firstCurve + k;
            if (index >= m_curveOrder.size() || m_curveOrder[index] >= clip->curves.size()) break;
            const ClipCurve& curve = clip->curves[m_curveOrder[index]];
            if (curve.property == ClipProperty::Active) {
                value.x = curve.EvaluateActive(time) ? 1.0f : 0.0f;
            } else if (curve.IsScalar()) {
                value[curve.component < 0 ? 0 : curve.component] = curve.scalar.Evaluate(time);
            } else {
                Vec4 whole = curve.EvaluateVector(time);
                for (int i = 0; i < size; ++i) value[i] = whole[i];
            }
        }

        switch (channel.property) {
        case ClipProperty::LocalPosition:
            if (Vec3(value) != object->LocalPosition()) object->SetLocalPosition(Vec3(value));
            break;
        case ClipProperty::LocalRotation: {
            Quat rotation = EulerToQuat(Vec3(value));
            if (rotation != object->LocalRotation()) object->SetLocalRotation(rotation);
            break;
        }
        case ClipProperty::LocalScale:
            if (Vec3(value) != object->LocalScale()) object->SetLocalScale(Vec3(value));
            break;
        case ClipProperty::Opacity:
            if (auto* group = static_cast<FadeGroup*>(channel.component.Get())) group->alpha = value.x;
            break;
        case ClipProperty::Color:
            if (auto* graphic = static_cast<UIGraphic*>(channel.component.Get())) graphic->color = value;
            break;
        case ClipProperty::Active:
            if ((value.x != 0.0f) != object->IsActiveSelf()) object->SetActive(value.x != 0.0f);
            break;
        }
    }
}

} // namespace spy
