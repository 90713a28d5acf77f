/*
 * Builds the content a level test runs on, as JSON and bytes in memory, and plays mouse taps on
 * the result. WriteSettings and WriteLevelFiles put files into a SceneWorld, while LevelScene only
 * returns the scene's JSON, which refers to those files and to its own objects by path. A test
 * therefore writes the files first, then starts the scene, then taps. The caller's JSON is laid
 * over the defaults last, so a test states just the values it cares about.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backends/headless/ScriptedInput.h"
#include "engine/render/Sprite.h"
#include "engine/spatial/Camera.h"
#include "tests/support/SceneWorld.h"

namespace spytest::framework {

using nlohmann::json;

/// A WAV file of `seconds` of silence, 8 kHz mono.
inline std::string SilentWav(float seconds)
{
    // The cast drops any part sample; 0.2 seconds gives 1600 samples, which at two bytes each make
    // 3200 bytes of data.
    const auto samples = static_cast<std::uint32_t>(seconds * 8000.0f);
    std::string out;
    // The bytes are copied in the host's own order, and WAV fields are little-endian, so the
    // helpers count on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out += "RIFF";
    // The RIFF size leaves out its own field and the tag before it: for 1600 samples it is 36 +
    // 3200 = 3236, in a file of 3244 bytes.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    // The format block is 16 bytes long: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second, 2 bytes per sample frame, 16 bits per sample. The rates and sizes depend on one
    // another, so a change to one needs the others changed too.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    out.append(samples * 2, '\0');
    return out;
}

/// The settings asset at its content path: default index and keys as given, volumes left at
/// the asset's defaults unless `extra` sets them.
inline void WriteSettings(SceneWorld& scene, json keys = json::array({"English", "Русский"}), int defaultIndex = 0,
                          json extra = json::object())
{
    json asset = {{"type", "QuarrowSetting"}, {"LanguagesKey", keys}, {"DefaultLanguagesIndex", defaultIndex}};
    // A key in `extra` replaces the whole value under that name, so it can override the languages
    // and the index as well as add volumes.
    asset.update(extra);
    scene.File("QuarrowSetting/DefaultQuarrowSetting.json", asset);
}

// Size comes first and position second, both in the parent's UI units; without a position the
// rectangle sits on its anchor.
inline json Rect(float w, float h, float x = 0, float y = 0)
{
    return {{"type", "UIRect"}, {"sizeDelta", {w, h}}, {"anchoredPosition", {x, y}}};
}

/// One findable cube of a level.
struct Target {
    std::string name;
    float x = 0.0f;
    // Laid over the target's HiddenObj component by LevelScene, so it holds that component's
    // values and not those of the object.
    json hidden = json::object();
};

/// Tooltip records: per language, its texts.
inline json Tooltips(std::initializer_list<std::pair<const char*, std::vector<std::string>>> languages)
{
    // Starting from an array makes an empty list of languages come out as [] and not as null.
    json out = json::array();
    for (const auto& [key, texts] : languages) out.push_back({{"LanguageKey", key}, {"Value", texts}});
    return out;
}

/// Writes the icon blueprint, the sounds and the pictures a level uses.
inline void WriteLevelFiles(SceneWorld& scene)
{
    // The HiddenObjUI paths begin with the blueprint's root name, so renaming the root or a child
    // means changing targetSprite and countText with it. LevelScene names this file as its
    // TargetImagePrefab, without the extension.
    scene.File(
        "blueprints/Icon.json",
        {{"type", "Blueprint"},
         {"object",
          {{"name", "Icon"},
           {"components",
            json::array({Rect(80, 80),
                         {{"type", "UIImage"}},
                         {{"type", "HiddenObjUI"}, {"targetSprite", "Icon/Picture"}, {"countText", "Icon/Count"}}})},
           {"children",
            json::array({{{"name", "Picture"}, {"components", json::array({Rect(60, 60), {{"type", "UIImage"}}})}},
                         {{"name", "Count"},
                          {"components", json::array({Rect(80, 20, 0, -30), {{"type", "TextLabel"}}})}}})}}}});
    // LevelScene's Found source plays this clip, so its path must stay the same in both places.
    scene.Bytes("sounds/found.wav", SilentWav(0.2f));
    scene.Bytes("sounds/tap.wav", SilentWav(0.1f));
    for (const char* picture : {"Cup", "Book", "Ball", "Key", "Coin"})
        scene.File(std::string("pictures/") + picture + ".json", {{"type", "Sprite"}});
}

/// A framework level: the targets in a row across the view of a camera 10 in front of them,
/// both list views (each a panel with its icon container and its tooltip bubble), the toggle
/// button, the game end panel and a manager with its two sound sources. `manager` adds to or
/// overrides the LevelManager's values.
inline json LevelScene(const std::vector<Target>& targets, json manager = json::object())
{
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"position", {0, 0, -10}},
                       {"components", json::array({{{"type", "Camera"}, {"fieldOfView", 60}}})}});
    objects.push_back({{"name", "EventSystem"}, {"components", json::array({{{"type", "UIEventSystem"}}})}});
    json targetPaths = json::array();
    for (const Target& t : targets) {
        json hidden = {{"type", "HiddenObj"}};
        // Merging after the type is set lets a target override any default; the merge has to come
        // before the push, which stores the finished component.
        hidden.update(t.hidden);
        objects.push_back({{"name", t.name},
                           {"position", {t.x, 0, 0}},
                           {"components", json::array({{{"type", "BoxCollider"}}, hidden})}});
        // The manager's list keeps the order of `targets` and refers to them by name alone, so the
        // names in one level should differ.
        targetPaths.push_back(t.name);
    }
    // The object's name also builds the paths to its content and its bubble: "Horizontal" looks
    // for "Canvas/Horizontal/Content" and "Canvas/HorizontalToast". The toast made below must bear
    // exactly that name.
    auto view = [](const std::string& name, const char* axis, json rect) {
        return json{
            {"name", name},
            {"components", json::array({rect,
                                        {{"type", "HiddenScrollView"},
                                         {"mainPanel", "Canvas/" + name},
                                         {"contentContainer", "Canvas/" + name + "/Content"},
                                         {"dialogToast", "Canvas/" + name + "Toast"}}})},
            {"children", json::array({{{"name", "Content"},
                                       {"components",
                                        json::array({{{"type", "UIRect"}, {"sizeDelta", {100, 100}}},
                                                     {{"type", "StackLayout"}, {"axis", axis}, {"spacing", 10}}})}}})}};
    };
    // The bubble starts inactive, so a test that sees it active knows something opened it. `up` is
    // the height put into its AnchorPosition, 100 for the row and 50 for the column.
    auto toast = [](const std::string& name, float up) {
        return json{
            {"name", name},
            {"active", false},
            {"components", json::array({Rect(200, 60),
                                        {{"type", "UIImage"}},
                                        {{"type", "DialogToast"},
                                         {"dialogText", "Canvas/" + name + "/Text"},
                                         {"OriginalTransform", "Canvas"},
                                         {"AnchorPosition", {0, up}}}})},
            {"children", json::array({{{"name", "Text"}, {"components", json::array({{{"type", "TextLabel"}}})}}})}};
    };
    json canvas = {
        {"name", "Canvas"},
        {"components", json::array({{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}})},
        {"children",
         json::array(
             {view("Horizontal", "Horizontal", Rect(900, 120, 0, -280)),
              view("Vertical", "Vertical", Rect(120, 600, 560, 0)),
              toast("HorizontalToast", 100),
              toast("VerticalToast", 50),
              {{"name", "Toggle"}, {"components", json::array({Rect(60, 60, 600, 300), {{"type", "Button"}}})}},
              {{"name", "GameEnd"},
               {"active", false},
               {"components", json::array({Rect(400, 300)})},
               {"children", json::array({{{"name", "Time"}, {"components", json::array({{{"type", "TextLabel"}}})}},
                                         {{"name", "Next"},
                                          {"components", json::array({Rect(100, 40), {{"type", "Button"}}})}}})}}})}};
    objects.push_back(canvas);
    // These paths point at objects built above and at the two children added below, so a renamed
    // object must be renamed here as well.
    json levelManager = {{"type", "LevelManager"},
                         {"TargetObjs", targetPaths},
                         {"ToggleBtn", "Canvas/Toggle"},
                         {"TargetImagePrefab", "blueprints/Icon"},
                         {"HorizontalScrollView", "Canvas/Horizontal"},
                         {"VerticalScrollView", "Canvas/Vertical"},
                         {"FoundFx", "Manager/Found"},
                         {"ItemFx", "Manager/Item"},
                         {"GameEndUI", "Canvas/GameEnd"},
                         {"GameEndBtn", "Canvas/GameEnd/Next"},
                         {"GameTimeText", "Canvas/GameEnd/Time"},
                         {"NextLevelName", "After"}};
    // A null in `manager` is stored as null and does not remove the key, which is how a test can
    // leave a reference unset.
    levelManager.update(manager);
    objects.push_back(
        {{"name", "Manager"},
         {"components", json::array({levelManager})},
         {"children",
          json::array({{{"name", "Found"},
                        {"components", json::array({{{"type", "AudioSource"}, {"clip", "sounds/found.wav"}}})}},
                       {{"name", "Item"}, {"components", json::array({{{"type", "AudioSource"}}})}}})}});
    return {{"objects", objects}};
}

/// Presses and releases the mouse over an object's position as the main camera sees it.
inline void Tap(SceneWorld& scene, const std::string& object)
{
    spy::SceneObject* o = scene.Find(object);
    // A failed assertion leaves only this helper, so the calling test runs on without the tap.
    ASSERT_NE(o, nullptr) << object;
    // The point is worked out once, before the frames run, so an object or camera that moves
    // during the tap is not followed.
    spy::Vec3 p = spy::Camera::Main()->WorldToScreenPoint(o->Position());
    spy::InputFrame press;
    press.mousePresent = true;
    press.mousePosition = spy::Vec2(p);
    press.pressed[0] = press.held[0] = true;
    // Copied from the press, so the pointer stays put between the two frames and the tap has no
    // movement in it.
    spy::InputFrame release = press;
    release.pressed[0] = release.held[0] = false;
    release.released[0] = true;
    scene.Input().Push(press);
    scene.Input().Push(release);
    // One frame runs for each of the two input frames pushed, so the release has been played when
    // the call returns.
    scene.Frames(2);
}

} // namespace spytest::framework
