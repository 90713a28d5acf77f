/*
 * Checks the numbers FloatCurve gives and the JSON form it reads and writes. Curves are built from
 * JSON text or key by key, then sampled against values worked out by hand for a cubic with a slope
 * at each key. The last test goes through the decode and encode hooks found by way of
 * FieldTypeFor, and checks the round trip and the wording of refusals.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/FloatCurve.h"

using namespace spy;
using nlohmann::json;

namespace {

// Returns the curve even if decoding reports a problem: ASSERT_EQ cannot be used in a function
// that returns a value, so a bad literal shows up as a failed EXPECT carrying its text.
FloatCurve Decoded(const char* text)
{
    FloatCurve curve;
    std::string problem = FloatCurve::Decode(json::parse(text), curve);
    EXPECT_EQ(problem, "") << text;
    return curve;
}

// The later key goes in first, so the row that samples this curve at 0.75 gets 0.75 only if the
// keys end up in time order.
FloatCurve AddedOutOfOrder()
{
    FloatCurve curve;
    curve.AddKey(1.0f, 1.0f);
    curve.AddKey(0.0f, 0.0f);
    return curve;
}

TEST(FloatCurve, EvaluatesBetweenKeysAndHoldsTheEnds)
{
    // In the steep row, s = 0.5 gives 0.5 from the key values, and the out-tangent adds (s³ − 2s²
    // + s) · 4 = 0.125 · 4 = 0.5, which makes 1. In the three-key row at 0.5 the same sum is 0.5 ·
    // 2 + 0.125 · 2 = 1.25.
    struct Row {
        const char* name;
        FloatCurve curve;
        float time;
        float expected;
    } rows[] = {
        {"no keys", FloatCurve(), 3.0f, 0.0f},
        {"one key, before it", Decoded(R"({"keys": [[0.5, 7]]})"), 0.0f, 7.0f},
        {"one key, after it", Decoded(R"({"keys": [[0.5, 7]]})"), 3.0f, 7.0f},
        // Keys without tangents make a straight line between two keys.
        {"two smooth keys, before the first", Decoded(R"({"keys": [[0, 0], [1, 1]]})"), -1.0f, 0.0f},
        {"two smooth keys, at 0", Decoded(R"({"keys": [[0, 0], [1, 1]]})"), 0.0f, 0.0f},
        {"two smooth keys, at 0.25", Decoded(R"({"keys": [[0, 0], [1, 1]]})"), 0.25f, 0.25f},
        {"two smooth keys, at 0.5", Decoded(R"({"keys": [[0, 0], [1, 1]]})"), 0.5f, 0.5f},
        {"two smooth keys, at 1", Decoded(R"({"keys": [[0, 0], [1, 1]]})"), 1.0f, 1.0f},
        {"two smooth keys, after the last", Decoded(R"({"keys": [[0, 0], [1, 1]]})"), 2.0f, 1.0f},
        {"keys added out of order", AddedOutOfOrder(), 0.75f, 0.75f},
        {"Linear", FloatCurve::Linear(0.0f, 2.0f, 2.0f, 6.0f), 1.0f, 4.0f},
        {"Constant", FloatCurve::Constant(0.0f, 1.0f, 3.0f), 0.5f, 3.0f},
        // Flat tangents ease in and out: 3s² − 2s³.
        {"flat tangents, at 0.25", Decoded(R"({"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})"), 0.25f, 0.15625f},
        {"flat tangents, at 0.5", Decoded(R"({"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})"), 0.5f, 0.5f},
        {"steep out-tangent", Decoded(R"({"keys": [[0, 0, 0, 4], [1, 1, 0, 0]]})"), 0.5f, 1.0f},
        // The middle key of three takes the slope between its neighbours (0 here); the first the
        // slope to the middle (2).
        {"three smooth keys, at the middle", Decoded(R"({"keys": [[0, 0], [1, 2], [2, 0]]})"), 1.0f, 2.0f},
        {"three smooth keys, between", Decoded(R"({"keys": [[0, 0], [1, 2], [2, 0]]})"), 0.5f, 1.25f},
        {"equal times make a jump", Decoded(R"({"keys": [[0, 0, 0, 0], [1, 0, 0, 0], [1, 5, 0, 0], [2, 5, 0, 0]]})"),
         1.0f, 5.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(r.curve.Evaluate(r.time), r.expected, 1e-5f);
    }
}

TEST(FloatCurve, APeakKeyOvershootsTheFinalValue)
{
    // A "pop": up to 1.2 with a flat top, then settling at 1.
    FloatCurve pop = Decoded(R"({"keys": [[0, 0], [0.6, 1.2, 0, 0], [1, 1]]})");
    float highest = 0.0f;
    float highestAt = 0.0f;
    // Steps of 1/100 include 0.6 itself (i = 60), so the peak key is sampled exactly.
    for (int i = 0; i <= 100; ++i) {
        float t = static_cast<float>(i) / 100.0f;
        float v = pop.Evaluate(t);
        if (v > highest) {
            highest = v;
            highestAt = t;
        }
        // Both ends are left out: at time 1 the curve is exactly 1, which is not above 1.
        if (t > 0.6f && t < 1.0f) {
            EXPECT_GT(v, 1.0f) << "at " << t;
        }
    }
    EXPECT_NEAR(highest, 1.2f, 1e-5f);
    EXPECT_NEAR(highestAt, 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(pop.Evaluate(1.0f), 1.0f);
}

TEST(FloatCurve, ContentFormRoundTripsAndBadFormsSayWhatIsWrong)
{
    const FieldType& field = FieldTypeFor<FloatCurve>::Get();
    ASSERT_EQ(field.kind, FieldKind::Custom);
    // The mix of key forms matters: the encoder must write tangents for the middle key and none
    // for the other two, so the curve has to remember which keys came without them.
    const json written = json::parse(R"({"keys": [[0, 0], [0.5, 2, 0.25, -1.5], [1, 1]]})");
    FloatCurve curve;
    ASSERT_EQ(field.custom->decode(written, &curve), "");
    json encoded;
    field.custom->encode(&curve, encoded);
    EXPECT_EQ(encoded, written) << "keys given as [time, value] stay smooth";

    struct Case {
        const char* json;
        const char* problem;
    } cases[] = {
        {R"(5)", "expected {\"keys\""},
        {R"({"kees": []})", "unknown key \"kees\""},
        {R"({"keys": [[0, 0], [1]]})", "keys[1]: expected [time, value] or [time, value, inTangent, outTangent]"},
        {R"({"keys": [[0, 0, 1]]})", "keys[0]: expected [time, value] or"},
        {R"({"keys": [[0, "a"]]})", "keys[0]: expected [time, value]"},
        {R"({"keys": [[1, 0], [0.5, 1]]})", "keys[1]: time 0.5 comes before the previous key's 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Starting from two keys exposes a decoder that clears or fills its target before it meets
        // the fault, for instance after one good key and a bad keys[1].
        FloatCurve untouched = FloatCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
        std::string problem = field.custom->decode(json::parse(c.json), &untouched);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(untouched.Keys().size(), 2u) << "a failed decode leaves the curve as it was";
    }
}

} // namespace
