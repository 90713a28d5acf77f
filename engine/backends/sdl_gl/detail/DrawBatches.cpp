/*
 * Groups neighbouring draw items that can share a batch. AppendBatches writes one InstanceData per
 * item in input order and asks SameBatch whether the item joins the open batch. Only consecutive
 * items merge, so meshes A, A, B, A give batches of 2, 1 and 1.
 */
#include "engine/backends/sdl_gl/detail/DrawBatches.h"

namespace spy {

bool SameBatch(const DrawItem& a, const DrawItem& b, BatchPass pass)
{
    if (!a.mesh || a.mesh != b.mesh || a.twoSided != b.twoSided || a.mirrored != b.mirrored) return false;
    const bool tested = a.alphaCutoff > 0.0f;
    if (pass == BatchPass::Shadow) {
        if (tested != (b.alphaCutoff > 0.0f)) return false;
        // Shadows of items without an alpha cutoff merge whatever their textures.
        if (!tested) return true;
    } else if (a.lit != b.lit || a.transparent != b.transparent) {
        return false;
    }
    // Layers need only agree in sign, as the value travels per instance: 2 and 5 merge, 2 and -1
    // do not.
    return a.texture == b.texture && (a.layerIndex >= 0.0f) == (b.layerIndex >= 0.0f) &&
           a.alphaCutoff == b.alphaCutoff && a.textureTransform == b.textureTransform;
}

void AppendBatches(std::span<const DrawItem> items, BatchPass pass, std::vector<DrawBatch>& batches,
                   std::vector<InstanceData>& instances)
{
    const DrawItem* open = nullptr;
    for (const DrawItem& item : items) {
        const Mat4& m = *item.localToWorld;
        InstanceData& d = instances.emplace_back();
        d.rows[0] = Vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
        d.rows[1] = Vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
        d.rows[2] = Vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
        d.color = item.color;
        d.extra = Vec4(item.layerIndex, 0.0f, 0.0f, 0.0f);
        if (open && SameBatch(*open, item, pass)) {
            ++batches.back().count;
            continue;
        }
        // The batch keeps a pointer into `items`, which must outlive it.
        batches.push_back({&item, static_cast<std::uint32_t>(instances.size() - 1), 1});
        open = item.mesh ? &item : nullptr;
    }
}

} // namespace spy
