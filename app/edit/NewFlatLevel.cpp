/*
 * Builds flat levels, where one picture is the whole scene, and the hidden-object targets placed
 * on it. A new level starts as a copy of a template scene, which an edit session then points at
 * the picture and frames with the camera; after that the level select gains a button and the scene
 * list gains the name. Later edits look up the object named "Picture", work out which world
 * rectangle it covers, and use that to turn a pixel region into an icon file and a scene object.
 * Session edits rebuild the outline, so object keys, not outline pointers, are carried from one
 * edit to the next.
 */
#include "app/edit/NewFlatLevel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "app/edit/EditSession.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace spy::edit {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

/// The flat camera's view is widest on a 16:9 screen; the picture is to fill it at the furthest zoom.
constexpr float kWidestAspect = 16.0f / 9.0f;
// Used both to size the picture in world units when the level is framed and as the scale written
// into target icons: 1920 pixels make 19.2 units.
constexpr float kPixelsPerUnit = 100.0f;
/// Where the flat camera stands at its furthest zoom: the picture's centre goes there.
const Vec3 kPictureCentre(0.0f, -0.5f, 1.0f);

// Compares plain ASCII ranges, so the locale plays no part and the bytes of accented letters are
// turned down. Names that pass become file names, and hold no dot, slash or space.
bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Opened in binary so that line endings come through as they are in the file. `ok` turns false
// when the file cannot be opened or reading breaks; an empty file gives an empty string with `ok`
// true.
std::string ReadText(const std::filesystem::path& file, bool& ok)
{
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream text;
    if (ok) text << in.rdbuf();
    ok = ok && !in.bad();
    return text.str();
}

// The first object of that name in the outline's walk, or null. Later objects of the same name are
// passed over. The pointer is good only until the next edit, so callers that go on to edit take
// its Key() first.
OutlineObject* Named(SceneOutline& outline, const std::string& name)
{
    OutlineObject* found = nullptr;
    outline.ForEach([&](OutlineObject& o) {
        if (!found && o.name == name) found = &o;
    });
    return found;
}

json Vec2Json(Vec2 v) { return json::array({FloatJson(v.x), FloatJson(v.y)}); }

// Anything but an array of exactly two numbers reads as (0, 0), so a missing or odd field does not
// throw.
Vec2 ReadVec2(const json& v)
{
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        return Vec2(v[0].get<float>(), v[1].get<float>());
    return Vec2(0.0f);
}

/// Appends a button for the level to the level select: a copy of its last level button, moved
/// on by the step between the last two (to a new row when it would leave the canvas), with the
/// level's name for its captions and the level's picture.
Result<void> AddLevelButton(ContentLibrary& library, const std::string& name, const std::string& picture)
{
    std::filesystem::path file = library.Root() / "scenes" / "LevelSelector.json";
    std::error_code ec;
    // Content without a level select is no error: the new level just gets no button.
    if (!std::filesystem::exists(file, ec)) return {};
    auto opened = EditSession::Open(library, file);
    if (!opened) return opened.GetError();
    EditSession& session = *opened.Value();
    // The level select stays the generator's: it keeps the buttons of levels made here.
    session.KeepUnmarked();
    const TypeInfo* buttonType = TypeRegistry::Find("Scripts.Scene.LevelSelector.LevelButton");
    const TypeInfo* rectType = TypeRegistry::Find("UIRect");
    if (!buttonType || !rectType) return MakeError("this build has no level select");
    std::vector<OutlineObject*> buttons;
    session.Outline().ForEach([&](OutlineObject& o) {
        // Buttons are gathered in outline order, which makes the final one "the last button" for
        // all that follows.
        if (session.Outline().FindComponent(o, *buttonType, 0) && !o.InsideCopy()) buttons.push_back(&o);
    });
    if (buttons.empty()) return MakeError(fmt::format("{}: no level button to copy for the new level", file.string()));
    OutlineObject* last = buttons.back();
    // Only buttons under the same parent share a coordinate space, so only these count for the
    // step and the row. `last` is itself the final entry of `row`, which is why its predecessor
    // sits at size() - 2.
    std::vector<OutlineObject*> row;
    for (OutlineObject* b : buttons)
        if (b->parent == last->parent) row.push_back(b);
    SceneOutline& outline = session.Outline();
    const FieldInfo* posField = rectType->FindField("anchoredPosition");
    const FieldInfo* sizeField = rectType->FindField("sizeDelta");
    auto position = [&](OutlineObject& o) {
        OutlineComponent* r = outline.FindComponent(o, *rectType, 0);
        return r ? ReadVec2(outline.ValueOf(*r, *posField)) : Vec2(0.0f);
    };
    OutlineComponent* lastRect = outline.FindComponent(*last, *rectType, 0);
    const Vec2 size = lastRect ? ReadVec2(outline.ValueOf(*lastRect, *sizeField)) : Vec2(200.0f);
    const Vec2 at = position(*last);
    // With a single button there is no step to measure, so it is the button's width plus a gap of
    // 30: a width of 200 gives 230.
    Vec2 step(size.x + 30.0f, 0.0f);
    if (row.size() >= 2) step = at - position(*row[row.size() - 2]);
    Vec2 next = at + step;
    // The canvas's reference size, where its scaler gives one.
    float halfWidth = 640.0f;
    // The walk goes on to the topmost parent without stopping at a match, so the outermost scaler
    // has the last word. A reference width of 1280 gives a half width of 640, the same as the
    // default.
    if (const TypeInfo* scalerType = TypeRegistry::Find("CanvasScaler"))
        for (OutlineObject* o = last->parent; o; o = o->parent)
            if (OutlineComponent* scaler = outline.FindComponent(*o, *scalerType, 0))
                if (const FieldInfo* f = scalerType->FindField("referenceResolution"))
                    halfWidth = std::max(1.0f, ReadVec2(outline.ValueOf(*scaler, *f)).x / 2.0f);
    // Positions are measured from the canvas centre, so the button's outer edge is compared with
    // half the width. With 200 x 200 buttons at x = -30, 200 and 430 on y = 0, the next would be
    // 660, and 660 + 100 passes 640. It then goes to (-30, -220): the leftmost x of that row, one
    // button height and 20 units down.
    if (std::fabs(next.x) + size.x / 2.0f > halfWidth) {
        float left = at.x;
        // Heights less than 1 unit apart count as the same row, which absorbs small rounding
        // differences in the file.
        for (OutlineObject* b : row)
            if (std::fabs(position(*b).y - at.y) < 1.0f) left = std::min(left, position(*b).x);
        next = Vec2(left, at.y - size.y - 20.0f);
    }
    // Only siblings matter for the name; a button without a parent is compared with the scene's
    // root objects.
    std::vector<std::string> taken;
    for (const auto& sibling : last->parent ? last->parent->children : outline.Roots()) taken.push_back(sibling->name);
    const std::string buttonName = std::find(taken.begin(), taken.end(), name + "Button") == taken.end()
                                       ? name + "Button"
                                       : UniqueName(name + "Button", taken);
    // Duplicate rebuilds the outline, so the pointers gathered above must not be followed after
    // this. What is still needed from them (`next`, `buttonName`) was worked out beforehand, and
    // `lastRect` is only tested for null below.
    auto copied = session.Duplicate(last->Key());
    if (!copied) return copied.GetError();
    const ObjectKey key = copied.Value();
    auto r = session.Set(key, "object", 0, "name", buttonName);
    if (r) r = session.Set(key, ContentTypeName(*buttonType), 0, "LevelName", name);
    if (r && lastRect) r = session.Set(key, "UIRect", 0, "anchoredPosition", Vec2Json(next));
    if (!r) return r;
    // Captions and the picture inside the button.
    const TypeInfo* labelType = TypeRegistry::Find("TextLabel");
    const TypeInfo* trackerType = TypeRegistry::Find("MultiLanguageTextTracker");
    const TypeInfo* imageType = TypeRegistry::Find("UIImage");
    // Collects the keys of everything below the button first, with a stack in place of recursion,
    // because the edits that follow would invalidate a walk in progress. Objects inside a copy are
    // left out of the list, though their children are still visited.
    std::vector<ObjectKey> inside;
    std::vector<OutlineObject*> pending;
    if (OutlineObject* button = session.Outline().Find(key))
        for (auto& child : button->children) pending.push_back(child.get());
    while (!pending.empty()) {
        OutlineObject* o = pending.back();
        pending.pop_back();
        if (!o->InsideCopy()) inside.push_back(o->Key());
        for (auto& child : o->children) pending.push_back(child.get());
    }
    // Each edit rebuilds the outline: the object is looked up again before each.
    auto component = [&](const ObjectKey& k, const TypeInfo* type) -> OutlineComponent* {
        OutlineObject* o = type ? session.Outline().Find(k) : nullptr;
        return o ? session.Outline().FindComponent(*o, *type, 0) : nullptr;
    };
    for (const ObjectKey& k : inside) {
        if (component(k, labelType))
            if (r = session.Set(k, "TextLabel", 0, "text", name); !r) return r;
        if (OutlineComponent* tracker = component(k, trackerType))
            if (const FieldInfo* f = trackerType->FindField("LanguageValue")) {
                // The whole list is read, changed and set back as one value. Every language gets
                // the same name, and the other fields of each entry stay as they were.
                json texts = session.Outline().ValueOf(*tracker, *f);
                if (texts.is_array())
                    for (json& t : texts)
                        if (t.is_object()) t["Value"] = name;
                if (r = session.Set(k, ContentTypeName(*trackerType), 0, "LanguageValue", texts); !r) return r;
            }
        // An image with no sprite set is left that way; only those that already show one get the
        // new picture.
        if (OutlineComponent* image = component(k, imageType))
            if (const FieldInfo* f = imageType->FindField("sprite");
                f && !session.Outline().ValueOf(*image, *f).is_null())
                if (r = session.Set(k, "UIImage", 0, "sprite", picture); !r) return r;
    }
    return session.Save(OnDiskChange::Refuse);
}

} // namespace

// Turns a scene name or a path into the scene's file. Names in the scene list are tried first, so
// a listed name wins over a file of the same name in the working directory. A listed scene's path
// is returned without a look at whether the file exists.
Result<std::filesystem::path> SceneFile(ContentLibrary& library, const std::string& scene)
{
    const auto& list = library.SceneList();
    std::error_code ec;
    if (std::find(list.begin(), list.end(), scene) != list.end()) {
        if (!IsContentRelative(scene))
            return MakeError(fmt::format("scene name \"{}\" leaves the content folder", scene));
        return library.Root() / "scenes" / (scene + ".json");
    }
    // A scene file given by its path, inside the content's scenes folder.
    std::filesystem::path given(scene);
    if (std::filesystem::is_regular_file(given, ec)) {
        // Both sides are made canonical so that "..", links and relative paths compare alike. The
        // parent must equal the scenes folder itself: a file in a subfolder is turned down, and so
        // is an extension written ".JSON".
        auto canonical = std::filesystem::weakly_canonical(given, ec);
        auto folder = std::filesystem::weakly_canonical(library.Root() / "scenes", ec);
        if (canonical.parent_path() == folder && canonical.extension() == ".json") return canonical;
        return MakeError(fmt::format("{} is not a scene file of {}", scene, (library.Root() / "scenes").string()));
    }
    return MakeError(fmt::format("no scene \"{}\" in {}", scene, (library.Root() / "scenes.json").string()));
}

// Everything that can be checked without writing is checked first: the name, the picture, the
// template and the scene list. A bad argument or a broken list therefore fails before there is
// anything to take back.
Result<std::filesystem::path> MakeFlatLevel(ContentLibrary& library, const std::filesystem::path& picture,
                                            const std::string& name)
{
    const std::filesystem::path root = library.Root();
    if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), IsNameCharacter))
        return MakeError(fmt::format("\"{}\" is not a level name: letters, digits, _ and - only", name));
    const auto& list = library.SceneList();
    std::error_code ec;
    const std::filesystem::path sceneFile = root / "scenes" / (name + ".json");
    // The list and the disk are both asked, since a scene file may lie in the folder without being
    // listed, and it would otherwise be written over.
    if (std::find(list.begin(), list.end(), name) != list.end() || std::filesystem::exists(sceneFile, ec))
        return MakeError(fmt::format("there is a scene \"{}\" already", name));
    std::string extension = picture.extension().string();
    // "Photo.JPG" is accepted, and its copy is stored with the lower-case extension. The unsigned
    // char matters: tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".png" && extension != ".jpg" && extension != ".jpeg")
        return MakeError(fmt::format("{}: the picture is a PNG or JPEG file", picture.string()));
    int width = 0, height = 0;
    // Decoding here proves that the picture can be read and gives the pixel size from which the
    // zoom is derived further down.
    if (!std::filesystem::is_regular_file(picture, ec) || !Texture::DecodeFile(picture.string(), width, height))
        return MakeError(fmt::format("{}: cannot read the picture", picture.string()));
    const std::string pictureAsset = "textures/" + name + extension;
    const std::filesystem::path pictureFile = root / pictureAsset;
    if (std::filesystem::exists(pictureFile, ec))
        return MakeError(fmt::format("{} is there already", pictureFile.string()));
    const std::filesystem::path templateFile = library.FileFor(kFlatTemplate);
    bool ok = false;
    const std::string templateText = ReadText(templateFile, ok);
    if (!ok)
        return MakeError(fmt::format("{}: no template for a flat level ({}.json, the level a new one starts from)",
                                     templateFile.string(), kFlatTemplate));
    const std::filesystem::path listFile = root / "scenes.json";
    const std::string listText = ReadText(listFile, ok);
    if (!ok) return MakeError(fmt::format("{}: cannot read the file", listFile.string()));
    auto sceneList = JsonDocument::Parse(listText, listFile.string());
    if (!sceneList) return sceneList.GetError();
    // `scenes` points into the document held by `sceneList`, which must stay alive until it is
    // printed at the end.
    JsonNode* scenes = sceneList.Value()->Root().IsObject() ? sceneList.Value()->Root().Get("scenes") : nullptr;
    if (!scenes || !scenes->IsArray()) return MakeError(fmt::format("{}: no \"scenes\" list", listFile.string()));

    // From here on every file written is taken back if a later step fails.
    std::vector<std::filesystem::path> made;
    auto undo = [&](Error error) -> Result<std::filesystem::path> {
        for (const auto& f : made) std::filesystem::remove(f, ec);
        return error;
    };
    std::filesystem::create_directories(pictureFile.parent_path(), ec);
    std::filesystem::copy_file(picture, pictureFile, ec);
    // copy_file without options fails when the target exists. `made` is still empty at that point,
    // so a picture someone else put there is not removed. The message is built before undo runs,
    // as undo reuses `ec`.
    if (ec)
        return undo(
            MakeError(fmt::format("{}: cannot copy the picture there: {}", pictureFile.string(), ec.message())));
    made.push_back(pictureFile);
    std::filesystem::create_directories(sceneFile.parent_path(), ec);
    if (auto w = WriteFileAtomically(sceneFile, templateText); !w) return undo(w.GetError());
    made.push_back(sceneFile);

    auto opened = EditSession::Open(library, sceneFile);
    if (!opened) return undo(opened.GetError());
    EditSession& session = *opened.Value();
    SceneOutline& outline = session.Outline();
    OutlineObject* pictureObject = Named(outline, "Picture");
    OutlineObject* camera = Named(outline, "Main Camera");
    if (!pictureObject || !camera)
        return undo(MakeError(
            fmt::format("{}: the template needs a \"Picture\" and a \"Main Camera\"", templateFile.string())));
    // Keys are taken before the first Set, because each edit rebuilds the outline and leaves these
    // two pointers stale.
    const ObjectKey pictureKey = pictureObject->Key();
    const ObjectKey cameraKey = camera->Key();
    // The furthest zoom shows the picture whole on the widest screen; the nearest, 2.5 times closer.
    const float worldWidth = static_cast<float>(width) / kPixelsPerUnit;
    const float worldHeight = static_cast<float>(height) / kPixelsPerUnit;
    // The size is half the height of the view, so the smaller of the two limits keeps the view
    // within the picture both ways. 2000 x 1000 pixels are 20 x 10 units: min(5, 10 / 1.778 =
    // 5.625) gives 5, and zoomMin is 2. A square of 1000 pixels is bound by its width instead: 5 /
    // 1.778 = 2.81. The floor of 0.1 keeps tiny pictures from a view of almost nothing.
    const float zoomMax = std::max(0.1f, std::min(worldHeight / 2.0f, worldWidth / 2.0f / kWidestAspect));
    const float zoomMin = zoomMax / 2.5f;
    // Each step runs only if the one before succeeded, so `r` ends up with the first error, and
    // nothing is saved after one.
    auto r = session.Set(pictureKey, "SpriteRenderer", 0, "sprite", pictureAsset);
    if (r) r = session.Set(pictureKey, "transform", 0, "position", Vec3Json(kPictureCentre));
    if (r)
        r = session.Set(cameraKey, "transform", 0, "position",
                        Vec3Json(Vec3(kPictureCentre.x, kPictureCentre.y, -10.0f)));
    if (r) r = session.Set(cameraKey, "Camera", 0, "orthographicSize", FloatJson(zoomMax));
    if (r) r = session.Set(cameraKey, "CameraView2D", 0, "zoomMax", FloatJson(zoomMax));
    if (r) r = session.Set(cameraKey, "CameraView2D", 0, "zoomMin", FloatJson(zoomMin));
    if (r) r = session.Save(OnDiskChange::Overwrite);
    if (!r) return undo(r.GetError());

    if (auto button = AddLevelButton(library, name, pictureAsset); !button) return undo(button.GetError());
    // The list is written last, so a failure in any earlier step leaves scenes.json as it was.
    // Inserting at Size() appends, and the key is empty because array items have none.
    scenes->Insert(scenes->Size(), JsonNode::MakeSlot("", JsonNode::FromJson(name)));
    if (auto w = WriteFileAtomically(listFile, sceneList.Value()->Print()); !w) return undo(w.GetError());
    return sceneFile;
}

// Finds the picture's sprite, its size in texels and the rectangle it covers in the world. `out`
// may already be filled in when the result is false, since the check for an empty size comes last;
// use it only on true.
bool FindFlatPicture(EditSession& session, FlatPicture& out)
{
    SceneOutline& outline = session.Outline();
    const TypeInfo* rendererType = TypeRegistry::Find("SpriteRenderer");
    if (!rendererType) return false;
    OutlineObject* picture = Named(outline, "Picture");
    OutlineComponent* renderer = picture ? outline.FindComponent(*picture, *rendererType, 0) : nullptr;
    const FieldInfo* spriteField = rendererType->FindField("sprite");
    json sprite = renderer ? outline.ValueOf(*renderer, *spriteField) : json();
    if (!sprite.is_string()) return false;
    ContentLibrary* library = ContentLibrary::Current();
    auto asset = library ? library->LoadAsset(sprite.get<std::string>(), &Sprite::StaticType())
                         : Result<Asset*>(MakeError("no content"));
    if (!asset) return false;
    const auto* s = static_cast<const Sprite*>(asset.Value());
    const Vec4 texels = s->TextureRect();
    const Vec2 size = s->WorldSize();
    Vec3 at = outline.LocalPosition(*picture);
    Vec3 scale = outline.LocalScale(*picture);
    for (OutlineObject* p = picture->parent; p; p = p->parent) at += outline.LocalPosition(*p);
    out.sprite = sprite.get<std::string>();
    out.width = static_cast<int>(texels.z);
    out.height = static_cast<int>(texels.w);
    const Vec2 world(size.x * scale.x, size.y * scale.y);
    // Lower left corner, then size. The pivot is a fraction of the size: 19.2 x 10.8 units around
    // (0, -0.5) with pivot (0.5, 0.5) give (-9.6, -5.9, 19.2, 10.8).
    out.world = Vec4(at.x - world.x * s->pivot.x, at.y - world.y * s->pivot.y, world.x, world.y);
    return out.width > 0 && out.height > 0;
}

// `pixels` is x, y, width and height with y counted down from the picture's top edge. The icon
// file is written first, then the object that refers to it is added to the session. The scene
// itself is not saved here; that is left to the caller.
Result<ObjectKey> AddPictureTarget(EditSession& session, const std::string& name, Vec4 pixels)
{
    FlatPicture picture;
    if (!FindFlatPicture(session, picture))
        return MakeError("the scene has no flat picture (an object \"Picture\" with a SpriteRenderer)");
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return IsNameCharacter(c) || c == ' '; }))
        return MakeError(fmt::format("\"{}\" is not a target name: letters, digits, spaces, _ and - only", name));
    // Only root objects are compared, as the target is added as a root itself.
    for (const auto& root : session.Outline().Roots())
        if (root->name == name) return MakeError(fmt::format("there is an object \"{}\" already", name));
    const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    if (pixels.z < 4.0f || pixels.w < 4.0f || pixels.x < 0.0f || pixels.y < 0.0f || pixels.x + pixels.z > w ||
        pixels.y + pixels.w > h)
        return MakeError(fmt::format("the region [{}, {}, {}, {}] is not inside the {} x {} picture (at least 4 "
                                     "pixels each way)",
                                     pixels.x, pixels.y, pixels.z, pixels.w, picture.width, picture.height));
    ContentLibrary* library = ContentLibrary::Current();
    if (!library) return MakeError("no content");
    // The icon: the region of the picture (texels count from the bottom).
    const std::string level = session.File().stem().string();
    // The level's own folder keeps targets of the same name in different levels apart: "Cup" in
    // Harbour.json becomes sprites/Harbour/Cup.
    const std::string iconAsset = "sprites/" + level + "/" + name;
    ordered_json icon = ordered_json::object();
    icon["type"] = "Sprite";
    icon["texture"] = picture.sprite;
    // Flips y to the region's lower edge: in a picture 1080 high, a region at y = 200 that is 40
    // high starts at 1080 - 200 - 40 = 840.
    icon["rect"] = {pixels.x, h - pixels.y - pixels.w, pixels.z, pixels.w};
    icon["pixelsPerUnit"] = kPixelsPerUnit;
    const std::filesystem::path iconFile = library->Root() / (iconAsset + ".json");
    std::error_code ec;
    std::filesystem::create_directories(iconFile.parent_path(), ec);
    if (auto written = WriteFileAtomically(iconFile, icon.dump(1) + "\n"); !written) return written.GetError();
    library->Forget(iconAsset);

    // In doubles, to four places: the file shows -1.025, not -1.0250001.
    auto places = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    // The centre of the region as a share of the picture, laid onto its world rectangle. With 1920
    // x 1080 pixels over (-9.6, -5.9, 19.2, 10.8), the region (100, 200, 50, 40) has its centre at
    // (-8.35, 2.7) and a size of 0.5 x 0.4.
    const double cx = places(picture.world.x + (pixels.x + pixels.z / 2.0) / w * picture.world.z);
    const double cy = places(picture.world.y + (h - pixels.y - pixels.w / 2.0) / h * picture.world.w);
    const double sx = places(pixels.z / w * picture.world.z), sy = places(pixels.w / h * picture.world.w);
    ordered_json entry = ordered_json::object();
    entry["name"] = name;
    entry["position"] = {cx, cy, 0};
    ordered_json box = ordered_json::object();
    box["type"] = "BoxCollider2D";
    box["size"] = {sx, sy};
    ordered_json target = ordered_json::object();
    target["type"] = "HiddenObj";
    target["UISprite"] = iconAsset;
    entry["components"] = ordered_json::array({box, target});
    // The group makes the new object and its findable entry one undo step. That is why a single
    // Undo(1) below takes back both, and why the group must be closed before it is called.
    session.BeginGroup();
    auto added = session.AddObject(nullptr, entry);
    Result<void> listed = added ? Result<void>() : Result<void>(added.GetError());
    if (added) {
        Findable findable;
        findable.target = std::numeric_limits<long>::max();
        listed = session.SetFindable(added.Value(), findable);
    }
    session.EndGroup();
    if (!listed) {
        if (added) session.Undo(1);
        return listed.GetError();
    }
    return added;
}

} // namespace spy::edit
