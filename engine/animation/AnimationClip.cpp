/*
 * Reads keyframe clips from JSON, writes them back, and plays them on a tree of scene objects.
 * Decoding checks curves and events and resolves component and operation names to type
 * information, but leaves object paths as text. ClipBinding::Bind then looks those paths up under
 * one root, groups the curves into channels and sorts the events by time. After that, Sample poses
 * the objects for a time, and FireAdvance passes stretches of time to FireEvents, which calls the
 * operations. Without a Bind, sampling and firing do nothing.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/FieldJson.h"
#include "engine/content/OperationCall.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UIGraphic.h"

namespace spy {

using nlohmann::json;

namespace {

// One row per animatable property, shared by all stages: decoding matches names and checks key
// shapes with it, while encoding and sampling take the number of components from it.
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

// A letter's position in axes becomes ClipCurve::component and later indexes a Vec4, so the
// letters must stay in component order. For example, "color.g" finds "g" at 1 in "rgba" and drives
// value[1].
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
    // A reference needs something to refer to, so a property without a row falls back to the first
    // one. A new ClipProperty therefore needs its own row, or it would be treated as
    // localPosition.
    return kProperties[0];
}

// The type test comes first because get<double>() throws on values such as strings and arrays.
bool IsFiniteNumber(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

/// Reads the value of a whole-vector key; false when it does not have the property's form.
bool ReadVectorValue(const json& v, const PropertyDef& def, Vec4& out)
{
    // Shorthand for uniform scale: 0.5 is read as (0.5, 0.5, 0.5, 0).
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

// Taking the last key as the end relies on keys being in time order, which Decode enforces. A
// curve without keys ends at 0.
float ClipCurve::EndTime() const
{
    if (IsScalar()) return scalar.EndTime();
    return keys.empty() ? 0.0f : keys.back().time;
}

// Interpolates linearly between the two keys around time and holds the first or last value outside
// them. With keys at 0 s and 2 s, time 0.5 gives s = 0.25, a quarter of the way from a to b.
Vec4 ClipCurve::EvaluateVector(float time) const
{
    if (keys.empty()) return Vec4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The early returns leave time strictly inside the key range, so next is neither begin nor
    // end. Since a.time <= time < b.time, the division below cannot be by zero. Where two inner
    // keys share a time, upper_bound passes both, so the curve jumps to the later one at that
    // moment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& a = *(next - 1);
    const ClipKey& b = *next;
    float s = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * s;
}

// Flags are stepped, not blended: the latest key at or before time decides, and times before the
// first key use that first key. With true at 0 s and false at 1.5 s, the result turns false
// exactly at 1.5. No keys means false.
bool ClipCurve::EvaluateActive(float time) const
{
    if (keys.empty()) return false;
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& k = next == keys.begin() ? keys.front() : *(next - 1);
    return k.value.x != 0.0f;
}

// Builds the name that Decode splits again: component 1 of localPosition gives "localPosition.y",
// and component -1 gives the bare property name.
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

// Returns an empty string on success and otherwise a message for the content's author. Fields are
// filled in as parsing goes on, so after an error out may be half written and should not be used.
std::string ClipCurve::Decode(const json& value, ClipCurve& out)
{
    if (!value.is_object()) return R"(expected a curve {"path": ..., "property": ..., "keys": [...]})";
    for (auto it = value.begin(); it != value.end(); ++it)
        if (it.key() != "path" && it.key() != "property" && it.key() != "keys")
            return fmt::format("unknown key \"{}\" (a curve has \"path\", \"property\" and \"keys\")", it.key());

    // out may hold an earlier curve, so the path is cleared first; a missing "path" then means the
    // same as an empty one.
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
    // Splits at the first dot, so "color.g" becomes base "color" and axis "g". Without a dot, axis
    // stays empty and the curve drives the whole property.
    if (auto dot = base.find('.'); dot != std::string_view::npos) {
        axis = base.substr(dot + 1);
        base = base.substr(0, dot);
    }
    const PropertyDef* def = nullptr;
    for (const PropertyDef& s : kProperties)
        if (s.name == base) def = &s;
    out.component = -1;
    if (def && !axis.empty()) {
        // The suffix must be one letter that this property has. Both "color.x" and "opacity.x"
        // fail here, and clearing def sends them to the same error as an unknown name.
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

    // Both key stores are emptied, because the new curve may use the other one. The IsScalar()
    // test has to come after property and component are set above.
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
        // The order of the tests matters: size() and k[0] are meaningful only once k is known to
        // be an array of two.
        bool ok = k.is_array() && k.size() == 2 && IsFiniteNumber(k[0]);
        if (ok) {
            key.time = k[0].get<float>();
            if (def->property == ClipProperty::Active) {
                ok = k[1].is_boolean();
                // A flag is kept in x as 1 or 0, the form that EvaluateActive and Encode compare
                // with zero.
                if (ok) key.value.x = k[1].get<bool>() ? 1.0f : 0.0f;
            } else {
                ok = ReadVectorValue(k[1], *def, key.value);
            }
        }
        if (!ok) return fmt::format("property \"{}\": keys[{}]: expected {}", propertyName, i, form);
        // Keys must not go back in time, since the binary searches in the evaluators need sorted
        // keys. Equal times are allowed and make a jump.
        if (!out.keys.empty() && key.time < out.keys.back().time)
            return fmt::format("property \"{}\": keys[{}]: time {} comes before the previous key's {}", propertyName, i,
                               key.time, out.keys.back().time);
        out.keys.push_back(key);
    }
    return {};
}

// Writes the long form of each key, so a uniform scale that was read as a single number comes out
// as an array of three.
void ClipCurve::Encode(json& out) const
{
    out = json::object();
    out["path"] = path;
    out["property"] = PropertyName();
    if (IsScalar()) {
        // FloatCurve encodes to an object of its own; only its "keys" array is moved out, because
        // this curve's object already carries the path and property.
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
    // The codec works on untyped pointers, so field must really point to a ClipCurve. Both objects
    // are static because FieldType keeps the codec's address and callers keep a reference to the
    // type.
    static const CustomCodec codec{
        .typeName = "ClipCurve",
        .decode = [](const json& value,
                     void* field) { return ClipCurve::Decode(value, *static_cast<ClipCurve*>(field)); },
        .encode = [](const void* field, json& out) { static_cast<const ClipCurve*>(field)->Encode(out); },
    };
    static const FieldType type{.kind = FieldKind::Custom, .custom = &codec};
    return type;
}

// Follows the same convention as ClipCurve::Decode: an empty string means success. Component types
// and their operations must already be registered, because the event stores pointers to their type
// information and not their names.
std::string ClipEvent::Decode(const json& value, ClipEvent& out)
{
    if (!value.is_object()) return R"(expected an event {"time": ..., "component": ..., "operation": ..., "arg": ...})";
    for (auto it = value.begin(); it != value.end(); ++it)
        if (it.key() != "time" && it.key() != "component" && it.key() != "operation" && it.key() != "arg")
            return fmt::format("unknown key \"{}\" (an event has \"time\", \"component\", \"operation\" and \"arg\")",
                               it.key());

    auto time = value.find("time");
    if (time == value.end() || !IsFiniteNumber(*time) || time->get<double>() < 0.0)
        return "an event needs a \"time\", seconds from the start of the clip (0 or more)";
    out.time = time->get<float>();

    auto component = value.find("component");
    auto operation = value.find("operation");
    if (component == value.end() || !component->is_string() || operation == value.end() || !operation->is_string())
        return "an event needs \"component\" and \"operation\" strings: a bound operation of a component on the "
               "animated object";
    std::string typeName = component->get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || type->category != TypeCategory::Component)
        return fmt::format("unknown component type \"{}\"", typeName);
    std::string opName = operation->get<std::string>();
    const OperationInfo* op = type->FindOperation(opName);
    if (!op) return fmt::format("{} has no operation \"{}\"", type->name, opName);
    out.component = type;
    out.operation = op;
    // Clears what an earlier decode may have left, so an event without an argument does not keep
    // an old one.
    out.arg = OpArg{};
    out.argPath.clear();

    auto arg = value.find("arg");
    if (arg == value.end()) {
        if (op->arg != ArgKind::None) return fmt::format("operation \"{}\" needs an \"arg\"", opName);
        return {};
    }
    // An object argument can only be checked for form here. The object depends on which root the
    // clip plays on, so the path is kept for Bind to look up.
    if (op->arg == ArgKind::Object) {
        if (op->argType && op->argType->category == TypeCategory::Asset)
            return fmt::format("operation \"{}\" takes an asset, which an event cannot pass", opName);
        if (!arg->is_string())
            return fmt::format("operation \"{}\" takes an object: a path of names from the animated object", opName);
        out.argPath = arg->get<std::string>();
        return {};
    }
    auto decoded = DecodeOperationArg(*op, *arg, CallScope{.noun = "event"});
    if (!decoded) return decoded.Message();
    out.arg = std::move(decoded).Value();
    return {};
}

// An event that was never resolved has null pointers and is written with empty names, which Decode
// would reject.
void ClipEvent::Encode(json& out) const
{
    out = json::object();
    out["time"] = FloatJson(time);
    out["component"] = component ? std::string(component->name) : std::string();
    out["operation"] = operation ? std::string(operation->name) : std::string();
    if (operation && operation->arg == ArgKind::Object) {
        out["arg"] = argPath;
        return;
    }
    // Values of the argument other than float, bool, int32 and string write no "arg" at all, which
    // is how Decode expects an operation without an argument.
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>)
                out["arg"] = FloatJson(v);
            else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::int32_t> ||
                               std::is_same_v<V, std::string>)
                out["arg"] = v;
        },
        arg);
}

const FieldType& FieldTypeFor<ClipEvent>::Get()
{
    static const CustomCodec codec{
        .typeName = "ClipEvent",
        .decode = [](const json& value,
                     void* field) { return ClipEvent::Decode(value, *static_cast<ClipEvent*>(field)); },
        .encode = [](const void* field, json& out) { static_cast<const ClipEvent*>(field)->Encode(out); },
    };
    static const FieldType type{.kind = FieldKind::Custom, .custom = &codec};
    return type;
}

// serial is read only after player has tested as present and enabled. A change to the counter it
// points to makes expected stale, and that is how a running event loop learns that it must stop.
bool ClipEventGuard::Holds() const { return player && player->IsActiveAndEnabled() && *serial == expected; }

SPY_DEFINE_TYPE(AnimationClip)
{
    t.Field<&AnimationClip::length>("length");
    t.Field<&AnimationClip::loop>("loop");
    t.Field<&AnimationClip::name>("name");
    t.Field<&AnimationClip::curves>("curves");
    t.Field<&AnimationClip::events>("events");
}

// A positive length wins even when keys or events lie beyond it. Otherwise the clip lasts until
// its latest key or event: curves ending at 1.2 s and an event at 1.5 s give 1.5. An empty clip
// has length 0.
float AnimationClip::Length() const
{
    if (length > 0.0f) return length;
    float end = 0.0f;
    for (const ClipCurve& c : curves) end = std::max(end, c.EndTime());
    for (const ClipEvent& e : events) end = std::max(end, e.time);
    return end;
}

// Falls back to the last part of the asset path, so "clips/door" is named "door".
std::string_view AnimationClip::Name() const
{
    if (!name.empty()) return name;
    std::string_view path = Path();
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Poses the tree once through a temporary binding and fires no events. Every call repeats the path
// searches and any warnings, so code that samples each frame should keep its own ClipBinding.
void AnimationClip::Sample(SceneObject& root, float time) const
{
    ClipBinding binding;
    binding.Bind(*this, root, "AnimationClip::Sample");
    binding.Sample(time);
}

// The lists hold indices into each other and into the clip, so they have to be cleared together.
void ClipBinding::Reset()
{
    m_clip.Reset();
    m_channels.clear();
    m_curveOrder.clear();
    m_eventTargets.clear();
    m_eventOrder.clear();
    m_bound = false;
}

// Looks up everything once so that playback needs no path searches. The result stores positions in
// clip.curves and clip.events, so a clip whose lists change must be bound again.
void ClipBinding::Bind(const AnimationClip& clip, SceneObject& root, std::string_view user)
{
    Reset();
    m_clip = &clip;
    m_bound = true;

    // Runs parallel to m_channels while binding: entry n is the object of channel n, and both
    // lists must grow together.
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
        // Curves for the same object and property share a channel, so Sample can merge them and
        // write once. localPosition.x and localPosition.y on one object meet in one channel;
        // localScale on it gets another.
        while (channel < m_channels.size() &&
               (channelObjects[channel] != object || m_channels[channel].property != curve.property))
            ++channel;
        if (channel == m_channels.size()) {
            Channel made;
            made.object = object;
            made.property = curve.property;
            if (curve.property == ClipProperty::Opacity) {
                // A curve whose object lacks the needed component is dropped before it gets a
                // channel or an assignment.
                made.component = static_cast<Component*>(object->GetComponent<FadeGroup>());
                if (!made.component) continue;
            } else if (curve.property == ClipProperty::Color) {
                made.component = static_cast<Component*>(object->GetComponent<UIGraphic>());
                if (!made.component) continue;
            } else if (curve.property == ClipProperty::LocalRotation) {
                // The angles are remembered from binding time, so axes without a curve keep a
                // steady value. Reading them back from the rotation each frame could give a
                // different set of angles for the same orientation.
                made.baseEuler = object->LocalEulerAngles();
            }
            m_channels.push_back(made);
            channelObjects.push_back(object);
        }
        assignment.emplace_back(static_cast<std::uint32_t>(channel), static_cast<std::uint32_t>(i));
    }

    // Puts the curves of each channel side by side. If curves 0, 1 and 2 belong to channels 0, 1
    // and 0, m_curveOrder becomes 0, 2, 1: channel 0 starts at 0 with two curves and channel 1
    // starts at 2 with one. The sort must be stable, because in Sample a later curve overrides an
    // earlier one.
    std::stable_sort(assignment.begin(), assignment.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_curveOrder.reserve(assignment.size());
    for (std::size_t i = 0; i < assignment.size(); ++i) {
        Channel& channel = m_channels[assignment[i].first];
        if (channel.curveCount == 0) channel.firstCurve = static_cast<std::uint32_t>(i);
        ++channel.curveCount;
        m_curveOrder.push_back(assignment[i].second);
    }

    std::string who = user.empty() ? std::string("ClipBinding") : std::string(user);
    if (missing > 0) {
        Log::Warning(fmt::format("{}: clip \"{}\" animates \"{}\", which is not below \"{}\"; {} curve{} do nothing",
                                 who, clip.Name(), firstMissing, root.Path(), missing, missing == 1 ? "" : "s"));
    }

    // m_eventTargets follows the clip's own event order, while m_eventOrder lists the same indices
    // by time. An event that cannot be resolved keeps its slot with an empty component, which
    // FireEvents skips.
    m_eventTargets.resize(clip.events.size());
    m_eventOrder.resize(clip.events.size());
    for (std::size_t i = 0; i < clip.events.size(); ++i) {
        const ClipEvent& event = clip.events[i];
        m_eventOrder[i] = static_cast<std::uint32_t>(i);
        if (!event.component || !event.operation) continue;
        Component* target = root.GetComponent(*event.component);
        if (!target) {
            Log::Warning(fmt::format(
                "{}: clip \"{}\" calls {}.{} at {} s, but \"{}\" has no {}; the event does nothing", who, clip.Name(),
                event.component->name, event.operation->name, event.time, root.Path(), event.component->name));
            continue;
        }
        if (event.operation->arg == ArgKind::Object) {
            SceneObject* object = root.FindPath(event.argPath);
            // The operation may take the object itself or one of its components; in the second
            // case the object must also have a component of that type.
            Object* arg = object;
            if (object && event.operation->argType && event.operation->argType->category == TypeCategory::Component)
                arg = object->GetComponent(*event.operation->argType);
            if (!arg) {
                Log::Warning(fmt::format("{}: clip \"{}\" calls {}.{} at {} s with \"{}\", which is not below "
                                         "\"{}\"{}; the event does nothing",
                                         who, clip.Name(), event.component->name, event.operation->name, event.time,
                                         event.argPath, root.Path(), object ? " with the component it takes" : ""));
                continue;
            }
            m_eventTargets[i].objectArg = arg->Id();
        }
        // Set last, so an event whose argument could not be found above never looks callable.
        m_eventTargets[i].component = target;
    }
    // Stability keeps events with the same time in the order the clip lists them.
    std::stable_sort(m_eventOrder.begin(), m_eventOrder.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return clip.events[a].time < clip.events[b].time; });
}

// Fires the events between two times, in either direction. The end of the window is included and
// the start only on request, so back-to-back windows fire an event once: after a window ending at
// 0.5, the window from 0.5 to 1 skips an event at 0.5 and fires one at 1. False means that the
// guard broke and the caller must stop at once; having nothing to fire is still true.
bool ClipBinding::FireEvents(float from, float to, bool fromIncluded, const ClipEventGuard& guard) const
{
    const AnimationClip* clip = m_clip.Get();
    if (!m_bound || !clip || m_eventOrder.empty()) return true;
    // A pose that turned the player's object off runs no events.
    if (!guard.Holds()) return false;
    const std::vector<ClipEvent>& events = clip->events;
    auto timeOf = [&](std::uint32_t index) { return events[index].time; };
    auto inWindow = [&](float t) {
        if (to >= from) return (t > from || (fromIncluded && t == from)) && t <= to;
        return (t < from || (fromIncluded && t == from)) && t >= to;
    };
    const std::size_t count = m_eventOrder.size();
    const bool forward = to >= from;
    for (std::size_t k = 0; k < count; ++k) {
        // Backward play walks the sorted list from its end: three events are visited as 2, 1, 0.
        const std::uint32_t index = m_eventOrder[forward ? k : count - 1 - k];
        // The index test must come before timeOf, which does not check it; the clip may have fewer
        // events than when it was bound.
        if (index >= events.size() || !inWindow(timeOf(index))) continue;
        // Fetched anew for every event, since an earlier one may have destroyed the component.
        Component* target = m_eventTargets[index].component.Get();
        if (!target || target->IsDestroying()) continue;
        const ClipEvent& event = events[index];
        // operation cannot have been null when the target was set, because Bind skips events
        // without one.
        if (event.operation->arg == ArgKind::Object)
            event.operation->invoke(target, OpArg{m_eventTargets[index].objectArg});
        else
            event.operation->invoke(target, event.arg);
        // The call may have replayed, stopped or rebuilt the player that owns this binding.
        if (!guard.Holds()) return false;
    }
    return true;
}

// Cuts one move into passes that stop at the clip's ends. For a looping clip of 2 s, moving 1 s on
// from 1.5 fires the events after 1.5 up to 2, then those from 0 to 0.5. Returns false as soon as
// a pass does, without touching the binding again.
bool ClipBinding::FireAdvance(float from, float delta, float length, bool loop, bool fromIncluded,
                              const ClipEventGuard& guard) const
{
    if (m_eventOrder.empty()) return true;
    // With no movement, just the events exactly at from can fire, and only if the caller asked for
    // the start to be included.
    if (delta == 0.0f) return !fromIncluded || FireEvents(from, from, true, guard);
    const bool forward = delta > 0.0f;
    float position = from;
    float left = std::abs(delta);
    bool included = fromIncluded;
    // A frame longer than the clip wraps at most twice, so a tiny looping clip cannot spin.
    for (int pass = 0; pass < 3; ++pass) {
        const float end = forward ? std::min(position + left, length) : std::max(position - left, 0.0f);
        if (!FireEvents(position, end, included, guard)) return false;
        left -= std::abs(end - position);
        // A clip that does not loop stops at its end and drops the rest of the move. The length
        // test also ends the loop for an empty clip, which could not advance.
        if (!loop || !(length > 0.0f)) return true;
        if (!(left > 0.0f)) {
            // Landing on the end of a loop is landing on its start, which the next frame (from
            // the wrapped time) would leave out. Backwards, the next frame wraps and includes it.
            if (forward && end == length) return FireEvents(0.0f, 0.0f, true, guard);
            return true;
        }
        // After a wrap the new start has not been covered by any window yet, so it is included.
        position = forward ? 0.0f : length;
        included = true;
    }
    return true;
}

// For each channel, takes a starting value, lays its curves over it and writes the result back
// once.
void ClipBinding::Sample(float time) const
{
    const AnimationClip* clip = m_clip.Get();
    if (!m_bound || !clip) return;
    // Index loops over copies: turning an object on or off runs hooks, which may rebind.
    for (std::size_t c = 0; c < m_channels.size(); ++c) {
        const Channel channel = m_channels[c];
        SceneObject* object = channel.object.Get();
        if (!object) continue;

        // Starting from the object's present value lets components without a curve keep it: a lone
        // localPosition.y curve leaves x and z alone. Rotation is the exception and starts from
        // the angles stored by Bind.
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
            // channel is a copy, but m_curveOrder and the clip's curves are live and may have
            // shrunk since, so both indices are checked before use.
            if (index >= m_curveOrder.size() || m_curveOrder[index] >= clip->curves.size()) break;
            const ClipCurve& curve = clip->curves[m_curveOrder[index]];
            if (curve.property == ClipProperty::Active) {
                value.x = curve.EvaluateActive(time) ? 1.0f : 0.0f;
            } else if (curve.IsScalar()) {
                // A scalar curve without a component writes to slot 0, which is where opacity is
                // read from below.
                value[curve.component < 0 ? 0 : curve.component] = curve.scalar.Evaluate(time);
            } else {
                Vec4 whole = curve.EvaluateVector(time);
                for (int i = 0; i < size; ++i) value[i] = whole[i];
            }
        }

        switch (channel.property) {
        case ClipProperty::LocalPosition:
            // The setters for transforms and the active flag are called only when the value
            // differs, so holding a pose does not keep setting it.
            if (Vec3(value) != object->LocalPosition()) object->SetLocalPosition(Vec3(value));
            break;
        case ClipProperty::LocalRotation: {
            // Compared as quaternions, after conversion, because that is the form in which the
            // object's rotation is read and set.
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
