#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/backends/sdl_gl/detail/DrawList.h"
#include "engine/core/Math.h"

namespace spy {

/// What a mesh draw reads per instance: the model matrix's first three rows (the fourth is
/// (0, 0, 0, 1)), the colour (linear for meshes) and, in `extra.x`, the texture layer. Sprites
/// use the rows and colour too, as constants of their one quad.
struct InstanceData {
    Vec4 rows[3];
    Vec4 color;
    Vec4 extra;
};

/// Consecutive draws of a sorted list that go to the GPU as one: `count` instances from
/// `firstInstance`, drawn with the state of `first` (the mesh, texture, shader switches).
/// A sprite is a batch of one. `first` points into the DrawList, valid until it is rebuilt.
struct DrawBatch {
    const DrawItem* first = nullptr;
    std::uint32_t firstInstance = 0;
    std::uint32_t count = 0;
};

/// Which pass a batch is for: the scene as a camera sees it, or the depth from the light, in
/// which only the mesh, the facing and an alpha test matter.
enum class BatchPass { Scene, Shadow };

/// Whether `b` may be drawn as another instance of `a` in `pass`.
bool SameBatch(const DrawItem& a, const DrawItem& b, BatchPass pass);

/// Appends the batches of `items` (in their order) to `batches` and one instance per item to
/// `instances`. Allocates only while the vectors grow.
void AppendBatches(std::span<const DrawItem> items, BatchPass pass, std::vector<DrawBatch>& batches,
                   std::vector<InstanceData>& instances);

} // namespace spy
