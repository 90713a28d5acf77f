#pragma once

#include <filesystem>
#include <string>

#include "app/edit/SceneOutline.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace spy {
class ContentLibrary;
}

namespace spy::edit {

class EditSession;

/// The scene a new flat level starts from, a content path: a framework level with its camera,
/// manager and UI, and no picture or targets yet.
inline constexpr std::string_view kFlatTemplate = "scenes/templates/FlatLevel";

/// The scene file `scene` names: a scene of the content's list, or the file of one under scenes/.
Result<std::filesystem::path> SceneFile(ContentLibrary& library, const std::string& scene);

/// Makes the framework flat level `name` of a picture: the picture copied into the content as
/// textures/<name><extension>, the scene scenes/<name>.json made from the template with the
/// picture centred where the flat camera's furthest zoom shows it whole, the name appended to
/// scenes.json (the build indices of the others unchanged) and a button for it appended to the
/// level select ("LevelSelector"). Nothing is written when something is wrong (a name taken, a
/// picture that does not read, no template). Returns the new scene's file.
Result<std::filesystem::path> MakeFlatLevel(ContentLibrary& library, const std::filesystem::path& picture,
                                            const std::string& name);

/// A target of a flat level made from a region of its picture: an object named `name` over the
/// region with a 2D box the region's size, a framework target whose icon is that region of the
/// picture (a sprite asset written as sprites/<level>/<name>.json), at the end of the level's
/// target list. `pixels` is x, y, width, height in the picture's pixels from its top-left corner.
Result<ObjectKey> AddPictureTarget(EditSession& session, const std::string& name, Vec4 pixels);

/// The level's picture: the sprite path and size in pixels, and where its rectangle lies in the
/// world (x, y of the bottom-left corner, width, height). False when the scene has none.
struct FlatPicture {
    std::string sprite;
    int width = 0, height = 0;
    Vec4 world{0.0f};
};
bool FindFlatPicture(EditSession& session, FlatPicture& out);

} // namespace spy::edit
