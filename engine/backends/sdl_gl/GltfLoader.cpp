/*
 * Reads triangle geometry from glTF files and hands it out as an engine Mesh. LoadGltfMesh parses
 * the file with tinygltf, takes the first mesh and appends its triangle primitives one after
 * another into a single vertex and index list. ReadAccessor checks where each attribute lies and
 * decodes it into doubles, whatever its stored number type; the coordinates are then converted
 * while they are copied. Failures come back as error Results that name the file, and the partly
 * built mesh is dropped with its unique_ptr. RegisterGltfLoader makes the same path available to
 * ContentLibrary by file extension.
 */
#include "engine/backends/sdl_gl/GltfLoader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

// Images are not read (meshes only) and stb_image already lives in the engine, so tinygltf
// brings no image code of its own.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "engine/content/ContentLibrary.h"

namespace spy {

namespace {

/// Keeps the images out of the model: only meshes are read.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    // Returning true reports the image as handled; false would make tinygltf fail the whole load.
    return true;
}

// Types outside the switch, such as matrices, give 0, which matches no count that LoadGltfMesh
// asks for, so ReadAccessor rejects them.
int ComponentCount(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;
    }
}

// A result of 0 marks a component type that ReadComponent cannot decode; ReadAccessor turns it
// into an error before reading data.
int ComponentBytes(int componentType)
{
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

/// One component as a number: floats as they are, integers as integers or, when the accessor
/// is normalized, as fractions (signed ones clamped at -1).
double ReadComponent(const unsigned char* p, int componentType, bool normalized)
{
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        // The bytes are copied because p may not be aligned for the wider type.
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0 : p[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        auto v = static_cast<std::int8_t>(p[0]);
        // Without the clamp, -128 would give about -1.008, just outside the range of a normalized
        // value.
        return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        // A double holds every 32-bit integer exactly, so large vertex indices survive the trip
        // through the shared vector of doubles.
        return v;
    }
    default: return 0.0;
    }
}

/// Reads `components` numbers per element of an accessor into `out`; the error says what is wrong.
Result<void> ReadAccessor(const tinygltf::Model& model, int index, int components, const std::string& what,
                          std::vector<double>& out)
{
    if (index < 0 || index >= static_cast<int>(model.accessors.size()))
        return MakeError(fmt::format("{} names accessor {}, which does not exist", what, index));
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    if (a.sparse.isSparse) return MakeError(fmt::format("{} uses a sparse accessor, which is not supported", what));
    if (ComponentCount(a.type) != components || ComponentBytes(a.componentType) == 0)
        return MakeError(fmt::format("{} has an unexpected element type", what));
    // Whatever an earlier primitive left in the vector goes here, so an accessor without elements
    // yields an empty result.
    out.clear();
    // This must come before the end is computed below, where count - 1 would wrap around for a
    // count of zero.
    if (a.count == 0) return {};
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size()))
        return MakeError(fmt::format("{} has no buffer view", what));
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
        return MakeError(fmt::format("{} has no buffer", what));
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    const int bytes = ComponentBytes(a.componentType);
    const std::size_t element = static_cast<std::size_t>(bytes * components);
    // A stride of 0 means the elements are tightly packed.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    const std::size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride: two float VEC3 elements at
    // stride 32 end 32 + 12 = 44 bytes after the start, not 64.
    const std::size_t end = start + stride * (a.count - 1) + element;
    if (end > data.size() || end > view.byteOffset + view.byteLength)
        return MakeError(fmt::format("{} reaches past the end of its buffer", what));
    out.resize(a.count * static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c)
            out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = ReadComponent(
                &data[start + i * stride + static_cast<std::size_t>(c * bytes)], a.componentType, a.normalized);
    return {};
}

// Adapts LoadGltfMesh to the loader signature that ContentLibrary takes; the second argument is
// not used, and ownership of the mesh passes on as an Asset.
Result<std::unique_ptr<Asset>> LoadGltfAsset(const std::filesystem::path& file, std::string_view)
{
    auto mesh = LoadGltfMesh(file);
    if (!mesh) return mesh.GetError();
    return std::unique_ptr<Asset>(std::move(mesh).Value());
}

} // namespace

Result<std::unique_ptr<Mesh>> LoadGltfMesh(const std::filesystem::path& file)
{
    const std::string shown = file.string();
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // Lower case makes "MODEL.GLB" take the binary reader too; any other extension is read as JSON
    // text.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    const bool ok = ext == ".glb" ? reader.LoadBinaryFromFile(&model, &err, &warn, shown)
                                  : reader.LoadASCIIFromFile(&model, &err, &warn, shown);
    if (!ok) {
        std::string why = err.empty() ? warn : err;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return MakeError(fmt::format("{}: cannot read the glTF file: {}", shown, why.empty() ? "unknown error" : why));
    }
    if (model.meshes.empty()) return MakeError(fmt::format("{}: the glTF file has no meshes", shown));
    // Later meshes in the file are ignored, and node transforms are not applied, so vertices stay
    // in the mesh's own space.
    const tinygltf::Mesh& source = model.meshes.front();
    auto mesh = std::make_unique<Mesh>();
    std::vector<double> positions, normals, uvs, indices;
    for (std::size_t p = 0; p < source.primitives.size(); ++p) {
        const tinygltf::Primitive& prim = source.primitives[p];
        // A mode of -1 means the file set none, which counts as triangles; lines, points, strips
        // and fans are skipped without an error.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        const std::string what = fmt::format("{}: mesh \"{}\", primitive {}", shown, source.name, p);
        auto position = prim.attributes.find("POSITION");
        if (position == prim.attributes.end()) return MakeError(what + " has no POSITION");
        if (auto r = ReadAccessor(model, position->second, 3, what + " POSITION", positions); !r) return r.GetError();
        const std::size_t count = positions.size() / 3;
        // These vectors are shared by the loop's passes, and an optional attribute may be absent,
        // so values from the previous primitive must not linger.
        normals.clear();
        uvs.clear();
        if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end())
            if (auto r = ReadAccessor(model, n->second, 3, what + " NORMAL", normals); !r) return r.GetError();
        if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end())
            if (auto r = ReadAccessor(model, t->second, 2, what + " TEXCOORD_0", uvs); !r) return r.GetError();
        // An optional attribute whose length does not match the positions is dropped rather than
        // failing the load.
        if (normals.size() != count * 3) normals.clear();
        if (uvs.size() != count * 2) uvs.clear();
        if (prim.indices >= 0) {
            if (auto r = ReadAccessor(model, prim.indices, 1, what + " indices", indices); !r) return r.GetError();
        } else {
            // Without an index list the vertices are used in order, three per triangle.
            indices.resize(count);
            for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<double>(i);
        }

        // Both base and allNormals must be taken before this primitive's vertices are appended:
        // base is where they will start, and equal sizes mean that every vertex so far has a
        // normal.
        const auto base = static_cast<std::uint32_t>(mesh->positions.size());
        const bool allNormals = mesh->normals.size() == mesh->positions.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Negating X mirrors glTF's right-handed space into a left-handed one; normals get the
            // same mirror to keep matching the surface.
            mesh->positions.emplace_back(-positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
            if (!normals.empty() && allNormals)
                mesh->normals.emplace_back(-normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
            // V is flipped, so 0.25 becomes 0.75. Missing coordinates become zero, which keeps uvs
            // as long as positions across primitives.
            mesh->uvs.emplace_back(uvs.empty() ? Vec2(0.0f) : Vec2(uvs[i * 2], 1.0 - uvs[i * 2 + 1]));
        }
        // Normals only count when every primitive has them.
        if (normals.empty() || !allNormals) mesh->normals.clear();
        // An incomplete last triple is left out: 7 indices give two triangles. With base 4, the
        // corners 0, 1, 2 are stored as 4, 6, 5.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            auto a = static_cast<std::uint32_t>(indices[i]), b = static_cast<std::uint32_t>(indices[i + 1]),
                 c = static_cast<std::uint32_t>(indices[i + 2]);
            // The check uses the primitive's own count before base is added; otherwise a bad index
            // could land on another primitive's vertices.
            if (a >= count || b >= count || c >= count)
                return MakeError(fmt::format("{} has an index past its {} vertices", what, count));
            // The mirror turns the winding over; swapping two corners turns it back.
            mesh->indices.insert(mesh->indices.end(), {base + a, base + c, base + b});
        }
    }
    // This also catches a mesh whose primitives were all skipped for their mode.
    if (mesh->indices.empty()) return MakeError(fmt::format("{}: mesh \"{}\" has no triangles", shown, source.name));
    mesh->RecalculateBounds();
    return mesh;
}

void RegisterGltfLoader()
{
    ContentLibrary::RegisterFileLoader(".gltf", &LoadGltfAsset);
    ContentLibrary::RegisterFileLoader(".glb", &LoadGltfAsset);
}

} // namespace spy
