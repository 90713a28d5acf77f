#pragma once

#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/TypeInfo.h"

namespace spy {

/// One key of a FloatCurve. Tangents are slopes (value units per second).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    /// True: the curve sets both tangents to follow its neighbours (see FloatCurve).
    bool smooth = false;
};

/// A float over time: cubic Hermite segments between keys, held flat before the first key and
/// after the last. No keys evaluates to 0, one key to its value. A smooth key gets the slope
/// between its two neighbours, or at an end the slope to its one neighbour, so two smooth keys
/// make a straight line. A value type: copy it freely.
class FloatCurve {
public:
    FloatCurve() = default;
    /// Keys sorted by time (a stable sort keeps equal times in the given order, which makes a
    /// jump); tangents of smooth keys are computed.
    explicit FloatCurve(std::vector<Keyframe> keys);

    /// A straight line from (t0, v0) to (t1, v1).
    static FloatCurve Linear(float t0, float v0, float t1, float v1);
    /// `value` from t0 to t1 (two flat keys, so the curve has a duration).
    static FloatCurve Constant(float t0, float t1, float value);

    /// The value at `time` (seconds).
    float Evaluate(float time) const;

    /// Inserts a smooth key after any keys at the same time; recomputes smooth tangents.
    void AddKey(float time, float value);
    /// Inserts a key as given (tangents used unless `key.smooth`).
    void AddKey(const Keyframe& key);

    /// The keys in time order, tangents computed; valid until the curve changes.
    std::span<const Keyframe> Keys() const { return m_keys; }
    /// True with no keys.
    bool Empty() const { return m_keys.empty(); }
    /// Time of the last key; 0 with no keys.
    float EndTime() const { return m_keys.empty() ? 0.0f : m_keys.back().time; }

    /// Reads the content form `{"keys": [[time, value], [time, value, inTangent, outTangent], ...]}`
    /// (a bare array of keys is taken too). Key times must not decrease. Returns an empty string
    /// on success, else what is wrong (naming the key), leaving `out` unchanged.
    static std::string Decode(const nlohmann::json& value, FloatCurve& out);
    /// Writes the content form; smooth keys as [time, value].
    void Encode(nlohmann::json& out) const;

private:
    void ComputeSmoothTangents();

    std::vector<Keyframe> m_keys;
};

/// Lets components and assets have FloatCurve fields in their field tables.
template <>
struct FieldTypeFor<FloatCurve> {
    static const FieldType& Get();
};

} // namespace spy
