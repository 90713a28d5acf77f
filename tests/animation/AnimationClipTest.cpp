/*
 * Checks that animation clips load from JSON content, pose objects by path and property, and
 * report clear errors when malformed. The fixture writes clip and scene files, loads them through
 * the world and the library, and steps time while the tests read the posed objects. A clip is
 * reached in two ways, through an AnimationPlayer in a loaded scene and by sampling it directly on
 * an object. The error test goes through a scene as well, so its messages carry the whole chain
 * from scene to clip field.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/content/FieldJson.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UIImage.h"
#include "tests/animation/AnimationTestKit.h"

using namespace spy;
using nlohmann::json;

namespace {

using AnimationClipContent = spytest::AnimationWorld;

// Mixes the key forms on purpose: vectors, single numbers, booleans and one key with in and out
// tangents. Curves without a `path` act on the object that holds the player, the others on its
// named child.
constexpr const char* kOpenClose = R"({"type": "AnimationClip", "curves": [
    {"property": "localScale", "keys": [[0, [0, 0, 0]], [0.5, [1, 1, 1]]]},
    {"property": "opacity", "keys": [[0, 0], [0.5, 1]]},
    {"path": "Label", "property": "color.a", "keys": [[0, 0], [0.25, 0.5, 0, 0], [0.5, 1]]},
    {"path": "Label", "property": "active", "keys": [[0, false], [0.25, true]]},
    {"path": "Arrow", "property": "localPosition.y", "keys": [[0, -10], [0.5, 0]]}
]})";

TEST_F(AnimationClipContent, AClipLoadsFromContentAndPlaysInTheSceneThatUsesIt)
{
    content.Write("anim/OpenClose.json", kOpenClose);
    content.Write("scenes/Level.json", R"({"objects": [
        {"name": "Panel", "components": [{"type": "FadeGroup"}, {"type": "AnimationPlayer", "clip": "anim/OpenClose"}],
         "children": [{"name": "Label", "components": [{"type": "UIImage"}]}, {"name": "Arrow", "position": [3, 4, 5]}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Level"));

    auto* clip = library->Load<AnimationClip>("anim/OpenClose");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "OpenClose");
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f) << "the length defaults to the last key's time";
    EXPECT_FALSE(clip->loop);
    ASSERT_EQ(clip->curves.size(), 5u);
    EXPECT_EQ(clip->curves[2].path, "Label");
    EXPECT_EQ(clip->curves[2].property, ClipProperty::Color);
    // Components count from 0 in r, g, b, a order, so ".a" is 3.
    EXPECT_EQ(clip->curves[2].component, 3);

    SceneObject* panel = world->FindObject("Panel");
    SceneObject* label = panel->FindChild("Label");
    SceneObject* arrow = panel->FindChild("Arrow");
    // Played automatically on load: the first pose is already there.
    EXPECT_EQ(panel->LocalScale(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(panel->GetComponent<FadeGroup>()->alpha, 0.0f);
    EXPECT_FALSE(label->IsActiveSelf());
    EXPECT_EQ(arrow->LocalPosition(), Vec3(3.0f, -10.0f, 5.0f)) << "one axis leaves the others alone";

    // Half of the 0.5 s clip, and exactly on the label's middle keys: a key takes effect at its
    // own time, so the label is active now and its alpha is 0.5. Its red stays 1 because the curve
    // names just the alpha.
    Steps(2); // 0.25 s
    EXPECT_EQ(panel->LocalScale(), Vec3(0.5f));
    EXPECT_TRUE(label->IsActiveSelf());
    EXPECT_FLOAT_EQ(label->GetComponent<UIImage>()->color.w, 0.5f);
    EXPECT_FLOAT_EQ(label->GetComponent<UIImage>()->color.x, 1.0f);
    Steps(2);
    EXPECT_EQ(panel->LocalScale(), Vec3(1.0f));
    EXPECT_FLOAT_EQ(panel->GetComponent<FadeGroup>()->alpha, 1.0f);
    // The clip does not loop, so the player stops at the end and leaves the last pose in place.
    EXPECT_FALSE(panel->GetComponent<AnimationPlayer>()->IsPlaying());

    // Reports show the curves in their content form.
    json fields = EncodeObjectFields(*clip);
    // The source text is parsed again as the expected value, so vector and boolean keys have to
    // come back in the form they were written.
    json written = json::parse(kOpenClose);
    ASSERT_EQ(fields["curves"].size(), 5u);
    EXPECT_EQ(fields["curves"][0]["keys"], written["curves"][0]["keys"]);
    EXPECT_EQ(fields["curves"][2]["property"], "color.a");
    EXPECT_EQ(fields["curves"][3]["keys"], written["curves"][3]["keys"]);
}

// Each given value differs from its fallback: the name from the file's "Spin", the length 2 from
// the last key at 1, and the loop flag from false.
TEST_F(AnimationClipContent, NameLengthAndLoopComeFromTheClipWhenGiven)
{
    AnimationClip* clip = Clip("Spin", R"({"type": "AnimationClip", "name": "Twirl", "length": 2, "loop": true,
        "curves": [{"property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
                   {"property": "localScale", "keys": [[0, 2]]}]})");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Twirl");
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
    EXPECT_TRUE(clip->loop);

    SceneObject* top = SceneObject::Create("Top");
    // Sampling needs no player and no running time. At 0.5 the turn is halfway between 0 and 90
    // degrees, and the scale curve holds the value of its single key.
    clip->Sample(*top, 0.5f);
    // The dot product of two unit quaternions is 1 when they are the same rotation, which avoids
    // comparing four rounded components.
    EXPECT_NEAR(glm::dot(top->LocalRotation(), EulerToQuat(Vec3(0.0f, 45.0f, 0.0f))), 1.0f, 1e-5f);
    EXPECT_EQ(top->LocalScale(), Vec3(2.0f)) << "one number scales uniformly";
}

// Indices in the messages count from 0 and must point at the culprit: where a sound opacity curve
// comes before a position curve whose second key is short, the error names curves[1] and keys[1].
TEST_F(AnimationClipContent, BadClipsGiveOneErrorNamingTheFileAndField)
{
    struct Case {
        const char* clip;
        // Matched as a substring, so a case may give just the part of the message it is about.
        const char* expected;
    } cases[] = {
        {R"({"type": "AnimationClip", "curves": {}})", R"(field "curves": expected an array)"},
        {R"({"type": "AnimationClip", "curves": [{"property": "scale", "keys": [[0, 1]]}]})",
         R"(field "curves[0]": unknown property "scale"; expected localPosition)"},
        {R"({"type": "AnimationClip", "curves": [{"property": "localScale.w", "keys": [[0, 1]]}]})",
         R"(field "curves[0]": unknown property "localScale.w")"},
        {R"({"type": "AnimationClip", "curves": [{"keys": [[0, 1]]}]})",
         R"(field "curves[0]": a curve needs a "property")"},
        {R"({"type": "AnimationClip", "curves": [{"property": "opacity", "keys": [[0, 1]], "value": 2}]})",
         R"(field "curves[0]": unknown key "value")"},
        {R"({"type": "AnimationClip", "curves": [{"property": "opacity", "keys": []}]})",
         R"(field "curves[0]": property "opacity": a curve needs "keys")"},
        {R"({"type": "AnimationClip", "curves": [{"property": "opacity", "keys": [[0, 1]]},
            {"property": "localPosition", "keys": [[0, [0, 0, 0]], [0.5, [1, 2]]]}]})",
         R"(field "curves[1]": property "localPosition": keys[1]: expected [time, [x, y, z]])"},
        {R"({"type": "AnimationClip", "curves": [{"property": "color", "keys": [[0, [1, 1, 1]]]}]})",
         R"(property "color": keys[0]: expected [time, [r, g, b, a]])"},
        {R"({"type": "AnimationClip", "curves": [{"property": "active", "keys": [[0, 1]]}]})",
         R"(property "active": keys[0]: expected [time, true or false])"},
        {R"({"type": "AnimationClip", "curves": [{"property": "localScale", "keys": [[1, 1], [0.5, 2]]}]})",
         R"(property "localScale": keys[1]: time 0.5 comes before the previous key's 1)"},
        {R"({"type": "AnimationClip", "curves": [{"property": "localScale.x", "keys": [[0, 1, 2]]}]})",
         R"(property "localScale.x": keys[0]: expected [time, value] or [time, value, inTangent, outTangent])"},
        {R"({"type": "AnimationClip", "curves": [{"path": 3, "property": "opacity", "keys": [[0, 1]]}]})",
         R"(field "curves[0]": "path" must be a string)"},
        {R"({"type": "AnimationClip", "length": "long"})", R"(field "length": expected a number)"},
    };
    // The scene stays the same for every case; the clip file it names is what changes.
    content.Write(
        "scenes/Level.json",
        R"({"objects": [{"name": "Door", "components": [{"type": "AnimationPlayer", "clip": "anim/Bad"}]}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // The same path is overwritten each time, so a failed load must not leave a clip or an
        // error behind that the next case would get instead of its own file.
        content.Write("anim/Bad.json", c.clip);
        auto r = world->LoadSceneNow("Level");
        ASSERT_FALSE(r);
        const std::string& message = r.Message();
        // The message starts at the scene field that refers to the clip, then names the clip's
        // file, so an author can find both ends of the reference.
        EXPECT_NE(message.find(R"(Level.json: object "Door", component "AnimationPlayer", field "clip")"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(R"(anim/Bad.json, component "AnimationClip", )"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // A failed load leaves the scene that was active before in place.
        EXPECT_EQ(world->ActiveScene()->Name(), "Empty");
    }
}

} // namespace
