/*
 * Evaluates a float over time with cubic Hermite segments and converts the curve to and from JSON.
 * Every path that fills a curve keeps the keys sorted by time and then computes the smooth
 * tangents, because Evaluate searches by time and the tangents depend on neighbouring keys. Decode
 * builds its result through the same sorting constructor, and the codec at the end connects Decode
 * and Encode to the field tables.
 */
#include "engine/animation/FloatCurve.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/FieldJson.h"

namespace spy {

using nlohmann::json;

namespace {

// Keys at the same time form a jump with no finite slope, so they give 0 instead of dividing by
// zero.
float Slope(const Keyframe& a, const Keyframe& b)
{
    float dt = b.time - a.time;
    return dt > 0.0f ? (b.value - a.value) / dt : 0.0f;
}

bool IsFiniteNumber(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

} // namespace

FloatCurve::FloatCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys))
{
    // Sorting comes first, since a smooth tangent is taken from the keys on either side.
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    ComputeSmoothTangents();
}

// Both tangents equal the line's slope, which makes the cubic a straight line: from (0, 0) to (2,
// 6) the slope is 3 and time 1 gives 3. The keys are not smooth, so adding keys later leaves these
// tangents alone.
FloatCurve FloatCurve::Linear(float t0, float v0, float t1, float v1)
{
    Keyframe a{t0, v0, 0.0f, 0.0f, false};
    Keyframe b{t1, v1, 0.0f, 0.0f, false};
    float slope = Slope(a, b);
    a.inTangent = a.outTangent = b.inTangent = b.outTangent = slope;
    return FloatCurve({a, b});
}

FloatCurve FloatCurve::Constant(float t0, float t1, float value)
{
    return FloatCurve({Keyframe{t0, value, 0.0f, 0.0f, false}, Keyframe{t1, value, 0.0f, 0.0f, false}});
}

float FloatCurve::Evaluate(float time) const
{
    if (m_keys.empty()) return 0.0f;
    if (time <= m_keys.front().time) return m_keys.front().value;
    if (time >= m_keys.back().time) return m_keys.back().value;
    // The first key after `time`; the one before it starts the segment, and since it is at or
    // before `time` the segment has a positive duration.
    auto next =
        std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    // For a time strictly between the first and last key, `next` is neither the first key nor the
    // end, so both neighbours exist.
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float dt = b.time - a.time;
    float s = (time - a.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    // Hermite weights for the two values and two tangents. Tangents are per second while s runs
    // from 0 to 1, so they are scaled by dt. With flat tangents and values 0 and 10, s = 0.25
    // gives h01 = 0.15625 and a result of 1.5625.
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void FloatCurve::AddKey(float time, float value) { AddKey(Keyframe{time, value, 0.0f, 0.0f, true}); }

void FloatCurve::AddKey(const Keyframe& key)
{
    auto at =
        std::upper_bound(m_keys.begin(), m_keys.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
    m_keys.insert(at, key);
    ComputeSmoothTangents();
}

// Recomputes every smooth key, as an insertion changes its neighbours' slopes too; keys with
// explicit tangents are skipped.
void FloatCurve::ComputeSmoothTangents()
{
    const std::size_t n = m_keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        Keyframe& k = m_keys[i];
        if (!k.smooth) continue;
        float slope = 0.0f;
        if (n >= 2) {
            // At either end the missing neighbour is replaced by the key itself, which gives the
            // slope to its one neighbour. For values 0, 4, 6 at times 0, 1, 3 the middle slope is
            // 6 / 3 = 2.
            const Keyframe& before = m_keys[i == 0 ? 0 : i - 1];
            const Keyframe& after = m_keys[i + 1 < n ? i + 1 : n - 1];
            slope = Slope(before, after);
        }
        k.inTangent = k.outTangent = slope;
    }
}

std::string FloatCurve::Decode(const json& value, FloatCurve& out)
{
    const json* keys = &value;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (it.key() != "keys")
                return fmt::format("unknown key \"{}\" (a float curve is {{\"keys\": [...]}})", it.key());
        auto found = value.find("keys");
        if (found == value.end()) return "a float curve needs \"keys\"";
        keys = &*found;
    }
    if (!keys->is_array()) return "expected {\"keys\": [[time, value], ...]}";
    // Keys are collected in a local list and `out` is assigned only after all have passed, so a
    // failure leaves it untouched.
    std::vector<Keyframe> read;
    read.reserve(keys->size());
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        bool shapeOk = k.is_array() && (k.size() == 2 || k.size() == 4) &&
                       std::all_of(k.begin(), k.end(), [](const json& v) { return IsFiniteNumber(v); });
        if (!shapeOk) return fmt::format("keys[{}]: expected [time, value] or [time, value, inTangent, outTangent]", i);
        Keyframe key;
        key.time = k[0].get<float>();
        key.value = k[1].get<float>();
        // The number of elements decides: two make a smooth key, four carry explicit tangents.
        key.smooth = k.size() == 2;
        if (!key.smooth) {
            key.inTangent = k[2].get<float>();
            key.outTangent = k[3].get<float>();
        }
        // Equal times are accepted, as they describe a jump.
        if (!read.empty() && key.time < read.back().time)
            return fmt::format("keys[{}]: time {} comes before the previous key's {}", i, key.time, read.back().time);
        read.push_back(key);
    }
    out = FloatCurve(std::move(read));
    return {};
}

void FloatCurve::Encode(json& out) const
{
    json keys = json::array();
    for (const Keyframe& k : m_keys) {
        json key = json::array({FloatJson(k.time), FloatJson(k.value)});
        // Smooth tangents are left out because Decode marks two-element keys as smooth and
        // computes them again.
        if (!k.smooth) {
            key.push_back(FloatJson(k.inTangent));
            key.push_back(FloatJson(k.outTangent));
        }
        keys.push_back(std::move(key));
    }
    out = json{{"keys", std::move(keys)}};
}

const FieldType& FieldTypeFor<FloatCurve>::Get()
{
    // The field type keeps a pointer to the codec, so both are static and last as long as the
    // program's use of them.
    static const CustomCodec codec{
        .typeName = "FloatCurve",
        .decode = [](const json& value,
                     void* field) { return FloatCurve::Decode(value, *static_cast<FloatCurve*>(field)); },
        .encode = [](const void* field, json& out) { static_cast<const FloatCurve*>(field)->Encode(out); },
    };
    static const FieldType type{.kind = FieldKind::Custom, .custom = &codec};
    return type;
}

} // namespace spy
