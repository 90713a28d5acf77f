#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace spy {
class Camera;
class SceneObject;
class World;
} // namespace spy

namespace spy::check {

/// A findable object that no tap reaches.
struct Unreachable {
    SceneObject* object = nullptr;
    /// The findable's component type, as content names it.
    std::string component;
    std::string reason;
};

/// Tries the taps a player can make on each findable object of the live world's active scene
/// (the game's HiddenObject and the framework's HiddenObj, on objects active in the hierarchy):
/// the camera is put in the poses its controller can take (the orbit camera's angles within
/// their limits and both zoom distances, with the pivot at its start, on each findable and
/// panned over it; the flat camera's zoom range, centred on each findable as far as the picture
/// lets it; a camera without a controller where it stands), and rays are cast through the
/// screen points of the object's collider as a tap would cast them. Other findables do not
/// block (they are found and hidden first), nor do props with a click reaction (tapped aside). The camera and the
/// colliders are put back as they were.
std::vector<Unreachable> FindUnreachable(World& world);

/// A pose of a level's camera: where it stands, how it is turned, and for an orthographic
/// camera its size (0 leaves the size as it is).
struct CameraPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float size = 0.0f;
};

/// The poses FindUnreachable tries for the findable `object` with `camera`, in the order it
/// tries them. The camera is left as it was.
std::vector<CameraPose> CameraPosesFor(Camera& camera, SceneObject& object);

} // namespace spy::check
