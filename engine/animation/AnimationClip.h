#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/FloatCurve.h"
#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace spy {

class Component;
class SceneObject;

/// What a clip curve writes on its object.
enum class ClipProperty {
    /// SceneObject local position.
    LocalPosition,
    /// SceneObject local rotation, keyed as Euler degrees.
    LocalRotation,
    /// SceneObject local scale.
    LocalScale,
    /// The alpha of the object's FadeGroup; nothing when it has none.
    Opacity,
    /// The color of the object's first UIGraphic (image or label); nothing when it has none.
    Color,
    /// The object's own active flag, stepped: the last key at or before the time holds.
    Active,
};

/// A key of a whole-vector or active curve; an active key's value.x is 1 (on) or 0 (off).
struct ClipKey {
    float time = 0.0f;
    Vec4 value{0.0f};
};

/// One keyframed property of one object in a clip. See docs/animation-format.md.
struct ClipCurve {
    /// Names from the animated object down to the target ("Panel/Label"); empty: the object itself.
    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    /// -1 for the whole value; 0..3 for one component (x, y, z or r, g, b, a).
    int component = -1;
    /// The keys of opacity and one-component curves (cubic Hermite).
    FloatCurve scalar;
    /// The keys of whole-vector curves (linear between keys) and of active curves (stepped).
    std::vector<ClipKey> keys;

    /// True when the keys are in `scalar` (opacity and one-component curves).
    bool IsScalar() const { return property == ClipProperty::Opacity || component >= 0; }
    /// Time of the last key, seconds.
    float EndTime() const;
    /// Whole-vector value at `time`, held before the first key and after the last; unused
    /// components are 0. Whole-vector curves only.
    Vec4 EvaluateVector(float time) const;
    /// Active-curve value at `time`: the last key at or before it, else the first key.
    bool EvaluateActive(float time) const;
    /// The content name of the property: "localScale", "color.a", "opacity".
    std::string PropertyName() const;

    /// Reads one curve in its content form; returns an empty string on success, else what is
    /// wrong (the key, the property), with `out` partly written.
    static std::string Decode(const nlohmann::json& value, ClipCurve& out);
    /// Writes the content form Decode reads.
    void Encode(nlohmann::json& out) const;
};

/// Lets AnimationClip::curves be read from and written to content.
template <>
struct FieldTypeFor<ClipCurve> {
    static const FieldType& Get();
};

/// A timed call in a clip: when playback reaches `time`, the bound operation `operation` of the
/// first component of type `component` on the animated object (the one with the player or
/// animator) runs. See docs/animation-format.md.
struct ClipEvent {
    /// Seconds from the start of the clip, 0 or more.
    float time = 0.0f;
    /// The component class called; set on every event of a loaded clip.
    const TypeInfo* component = nullptr;
    const OperationInfo* operation = nullptr;
    /// The argument of an operation that takes a bool, integer, number or string.
    OpArg arg;
    /// The argument of an operation that takes an object: names from the animated object down
    /// to it ("" for the animated object itself).
    std::string argPath;

    /// Reads one event in its content form; returns an empty string on success, else what is
    /// wrong, with `out` partly written.
    static std::string Decode(const nlohmann::json& value, ClipEvent& out);
    /// Writes the content form Decode reads.
    void Encode(nlohmann::json& out) const;
};

/// Lets AnimationClip::events be read from and written to content.
template <>
struct FieldTypeFor<ClipEvent> {
    static const FieldType& Get();
};

/// What a player checks after each clip event it runs: the event's call may have stopped or
/// replayed the player, changed its clips, or turned it off, and then the rest of that frame's
/// events must not run (nor may the binding that runs them still be used).
struct ClipEventGuard {
    const Component* player = nullptr;
    /// The player's counter of plays, stops and rebuilt bindings, and its value before the events.
    const std::uint32_t* serial = nullptr;
    std::uint32_t expected = 0;

    bool Holds() const;
};

/// Keyframed properties of an object and its descendants over time; content type
/// "AnimationClip" (docs/animation-format.md). Played by AnimationPlayer and Animator.
class AnimationClip : public Asset {
    SPY_TYPE(AnimationClip, Asset)

    AnimationClip() = default;

    /// Seconds; 0 or less (the default) takes the last key's time.
    float length = 0.0f;
    /// An AnimationPlayer wraps the clip to its start instead of stopping at its end; default false.
    bool loop = false;
    /// The name players know the clip by; empty (the default) takes the last segment of its
    /// content path ("OpenClose" for "anim/OpenClose").
    std::string name;
    /// The keyframed properties; empty paths are the animated object itself.
    std::vector<ClipCurve> curves;
    /// Timed calls on the animated object's components, in any order.
    std::vector<ClipEvent> events;

    /// Playing length in seconds: `length`, or when that is 0 or less the time of the last key
    /// or event.
    float Length() const;
    /// `name`, or the last segment of the content path; valid while the clip lives.
    std::string_view Name() const;

    /// Writes the pose at `time` (seconds) onto `root` and the objects below it, finding them
    /// by name on every call; for one-off poses (players keep a ClipBinding instead).
    void Sample(SceneObject& root, float time) const;
};

/// A clip's curves resolved against one animated object: the objects and components they
/// write are found once, so sampling does no name lookups and allocates nothing.
class ClipBinding {
public:
    /// Finds the targets of `clip` below `root`. A path that names no object logs one warning,
    /// starting with `user` (e.g. `AnimationPlayer on "Door"`), and its curves do nothing; an
    /// object without the FadeGroup or UIGraphic a curve needs is silently skipped. Objects and
    /// components added later are not seen until the next Bind.
    void Bind(const AnimationClip& clip, SceneObject& root, std::string_view user = {});
    /// Forgets the targets.
    void Reset();
    /// True after Bind to this clip.
    bool IsBoundTo(const AnimationClip& clip) const { return m_bound && m_clip.Get() == &clip; }

    /// Writes the pose at `time` (seconds). Targets destroyed since Bind are skipped; values
    /// that already hold are not written again (no needless transform changes).
    void Sample(float time) const;

    /// Runs the clip's events that the playhead meets moving from `from` to `to` (seconds): going
    /// forward those in (from, to], going backward those in [to, from), with `from` itself
    /// included when `fromIncluded` (a play that starts there). They run in the order met, each
    /// once. Returns false, at once and without touching the binding again, when an event's call
    /// breaks `guard`; the remaining events do not run.
    bool FireEvents(float from, float to, bool fromIncluded, const ClipEventGuard& guard) const;
    /// The same for a playhead that moved by `delta` seconds from `from` in a clip `length`
    /// long: a looping clip wraps (at most twice in one call), any other stops at its end.
    bool FireAdvance(float from, float delta, float length, bool loop, bool fromIncluded,
                     const ClipEventGuard& guard) const;
    /// True when the bound clip has events.
    bool HasEvents() const { return !m_eventOrder.empty(); }

private:
    /// The curves that write one property of one object, applied together.
    struct Channel {
        Handle<SceneObject> object;
        /// FadeGroup (opacity) or UIGraphic (color).
        Handle<Component> component;
        ClipProperty property = ClipProperty::LocalPosition;
        /// Rotation: the Euler angles at Bind, kept on the axes no curve sets.
        Vec3 baseEuler{0.0f};
        std::uint32_t firstCurve = 0;
        std::uint32_t curveCount = 0;
    };

    Handle<const AnimationClip> m_clip;
    std::vector<Channel> m_channels;
    /// Curve indices of the clip, grouped by channel.
    std::vector<std::uint32_t> m_curveOrder;
    /// Per event of the clip: the component it calls and its object argument, found at Bind.
    struct EventTarget {
        Handle<Component> component;
        ObjectId objectArg;
    };
    std::vector<EventTarget> m_eventTargets;
    /// Event indices of the clip in time order (equal times in list order).
    std::vector<std::uint32_t> m_eventOrder;
    bool m_bound = false;
};

} // namespace spy
