#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace spy {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// World space is left-handed with Y up; an object's forward is its local +Z and its right
// its local +X. Angles are degrees. Quaternions compose the usual way (q * v turns v), and a
// positive turn about Y takes +Z towards +X.

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

/// The rotation from Euler angles in degrees: z about Z, then x about X, then y about Y.
Quat EulerToQuat(Vec3 degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of EulerToQuat.
Vec3 QuatToEuler(Quat rotation);

/// A rotation whose forward points along `forward` and whose up is as close to `up` as it can be.
/// A zero `forward` gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);

/// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
Quat Slerp(Quat from, Quat to, float t);

/// Local-to-parent matrix of a translation, rotation and scale.
Mat4 ComposeTrs(Vec3 position, Quat rotation, Vec3 scale);

} // namespace spy
