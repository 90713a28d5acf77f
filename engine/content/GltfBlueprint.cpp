/*
 * Turns a flat list of nodes into a tree of detached scene objects, and measures that tree without
 * building it. Counting, depth and building share one rule: a single part sits on the node's own
 * object, while several parts become extra children. A change to that rule has to be made in all
 * three methods.
 */
#include "engine/content/GltfBlueprint.h"

#include <algorithm>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"

namespace spy {

SPY_DEFINE_TYPE(GltfBlueprint) {}

std::size_t GltfBlueprint::CopyObjectCount() const
{
    std::size_t count = nodes.size();
    // Nodes with 0, 1 and 3 parts give 3 + 3 = 6 objects.
    for (const Node& n : nodes)
        if (n.parts.size() > 1) count += n.parts.size();
    return count;
}

int GltfBlueprint::Depth() const
{
    if (nodes.empty()) return 0;
    // Children come after their parents, so one pass settles every depth.
    std::vector<int> depth(nodes.size(), 1);
    int deepest = 1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Primitive children sit one level below their node, so they can be the deepest objects
        // even under a leaf.
        const int below = depth[i] + (nodes[i].parts.size() > 1 ? 1 : 0);
        deepest = std::max(deepest, below);
        for (std::uint32_t c : nodes[i].children) {
            depth[c] = depth[i] + 1;
            deepest = std::max(deepest, depth[c]);
        }
    }
    return deepest;
}

namespace {

void AddRenderer(SceneObject& object, const GltfBlueprint::Part& part)
{
    auto* renderer = object.AddComponent<MeshRenderer>();
    renderer->mesh = part.mesh;
    renderer->material = part.material;
}

} // namespace

std::unique_ptr<SceneObject> GltfBlueprint::BuildCopy() const
{
    if (nodes.empty()) return SceneObject::CreateDetached(Path());
    std::unique_ptr<SceneObject> root;
    // An explicit stack: a file's hierarchy may be as deep as the content limits allow.
    std::vector<std::pair<std::uint32_t, SceneObject*>> pending{{0u, nullptr}};
    while (!pending.empty()) {
        auto [index, parent] = pending.back();
        pending.pop_back();
        const Node& node = nodes[index];
        auto made = SceneObject::CreateDetached(node.name);
        made->SetLocalPosition(node.position);
        made->SetLocalRotation(node.rotation);
        made->SetLocalScale(node.scale);
        if (node.parts.size() == 1) {
            AddRenderer(*made, node.parts.front());
        } else {
            // Primitive children are adopted before the node's own children, so they come first. A
            // node without parts skips the loop.
            for (std::size_t p = 0; p < node.parts.size(); ++p) {
                auto primitive = SceneObject::CreateDetached("Primitive " + std::to_string(p));
                AddRenderer(*primitive, node.parts[p]);
                made->AdoptChild(std::move(primitive));
            }
        }
        // Taken before the move empties `made`; the children pushed below need it as their parent.
        SceneObject* raw = made.get();
        if (parent)
            parent->AdoptChild(std::move(made));
        else
            root = std::move(made);
        // Reversed, so children are adopted in the file's order.
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) pending.emplace_back(*c, raw);
    }
    return root;
}

} // namespace spy
