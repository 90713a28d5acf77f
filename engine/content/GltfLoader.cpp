/*
 * Turns glTF 2.0 data, text or binary, into engine assets: either a blueprint of the file's scene,
 * or one mesh merged from the primitives of its first mesh. Both routes parse through tinygltf
 * with file callbacks that confine names to the glTF's own folder, then convert through a
 * ModelReader, which checks the file's indices and byte ranges before using them. The blueprint
 * route walks the node tree and pulls in meshes, materials and textures as nodes name them, each
 * converted once and owned by the blueprint. Geometry and node transforms are both mirrored across
 * x, so the two conversions have to change together. The parsed model is dropped after the load;
 * the assets hold copies.
 */
#include "engine/content/GltfLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonFile.h"
#include "engine/core/Log.h"

// Images are decoded with the engine's own stb_image (Texture::DecodeMemory), and files that a
// glTF names are read through the callbacks below, never by tinygltf itself.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace spy {

namespace {

/// The folder tinygltf is told the file lives in. Every path it asks the file callbacks about
/// starts with it, which tells a URI taken from the file (joined to this) from tinygltf's second
/// guess, the working directory, which is never searched.
constexpr std::string_view kBaseDir = "\x01gltf";

/// Elements a buffer-less or sparse accessor may have: it makes a copy of that size.
constexpr std::uint64_t kMaxMadeElements = 1u << 24;

/// How files named by a glTF are found, and the first one that was refused.
struct FileAccess {
    /// The real folder of the glTF file; empty when none may be read.
    std::filesystem::path folder;
    /// The content path of that folder, for messages.
    std::string contentFolder;
    // Holds the first refusal, worded for a person. Parse prefers it to tinygltf's own message,
    // which does not know the reason for the refusal.
    std::string problem;

    // Joins with "/" whatever the platform, as content paths are written: "tree.bin" beside
    // "Models/tree.gltf" reads "Models/tree.bin". With no content folder the name stands alone.
    std::string ContentPath(const std::string& relative) const
    {
        return contentFolder.empty() ? relative : contentFolder + "/" + relative;
    }
    // Keeps the earliest problem, since tinygltf may go on to try other places after a refusal and
    // those later failures would hide the cause.
    void Note(std::string what)
    {
        if (problem.empty()) problem = std::move(what);
    }
    /// The URI part of a path tinygltf built, or false for one that must not be read.
    bool Relative(const std::string& joined, std::string& relative)
    {
        // This view is cut from `joined`, so `relative` must be a separate string of the caller's
        // and not the same object.
        std::string_view p = joined;
        // A path without the kBaseDir prefix is tinygltf's working-directory guess. It is turned
        // down without a Note, so that it does not count as a problem of the file.
        if (p.size() <= kBaseDir.size() || !p.starts_with(kBaseDir) || p[kBaseDir.size()] != '/') return false;
        // For example "\x01gltf/bin/tree.bin" gives "bin/tree.bin"; the +1 skips the separator.
        relative = std::string(p.substr(kBaseDir.size() + 1));
        // Checked before anything touches the disk, and before the folder test, so a name that
        // climbs out is reported as such even when no files may be read at all.
        if (!IsContentRelative(relative)) {
            Note(fmt::format("the file it names, \"{}\", leaves the content folder", relative));
            return false;
        }
        // An empty folder joined with a relative name would resolve against the working directory,
        // so it has to be refused here.
        if (folder.empty()) {
            Note(fmt::format("the file it names, \"{}\", is not part of the data", relative));
            return false;
        }
        return true;
    }
};

// Returns the name as it is: nothing such as a home folder or a variable is expanded, and the
// kBaseDir prefix that FileAccess::Relative looks for stays in front.
std::string ExpandPath(const std::string& path, void*) { return path; }

// tinygltf's question whether a named file is there. `user` is the FileAccess that Parse handed
// over, and each refusal of a name from the file leaves its reason there.
bool FileExists(const std::string& path, void* user)
{
    auto& access = *static_cast<FileAccess*>(user);
    std::string relative;
    if (!access.Relative(path, relative)) return false;
    // The error_code form keeps the file system from throwing through tinygltf; a failed query
    // counts as "does not exist".
    std::error_code ec;
    if (std::filesystem::is_regular_file(access.folder / relative, ec)) return true;
    access.Note(fmt::format("the file it names, \"{}\", does not exist", access.ContentPath(relative)));
    return false;
}

// Fills `out` with the file's bytes, replacing what it held. The reason for a failure is dropped,
// because the callers word their own message with the path a content author knows.
bool ReadFileBytes(const std::filesystem::path& file, std::vector<unsigned char>& out)
{
    // Never waits on a FIFO or a device that a name may stand for by the time it is read.
    auto text = ReadRegularFile(file, file.string());
    if (!text) return false;
    out.assign(text.Value().begin(), text.Value().end());
    return true;
}

// tinygltf's read callback. It runs the same Relative check as FileExists rather than relying on
// that call having come first, so a path is resolved under the folder in both.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user)
{
    auto& access = *static_cast<FileAccess*>(user);
    std::string relative;
    if (!access.Relative(path, relative)) return false;
    // Relative has put the plain URI in `relative`; the marker folder in `path` is not a real
    // place, so `path` itself cannot be opened.
    if (ReadFileBytes(access.folder / relative, *out)) return true;
    if (err) *err += "cannot be read";
    access.Note(fmt::format("the file it names, \"{}\", cannot be read", access.ContentPath(relative)));
    return false;
}

// Fills the write slot of the callback table. Loading has no need to write, so a request is
// answered with an error.
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err) *err += "writing is not supported";
    return false;
}

/// Decodes the PNG and JPEG images tinygltf finds in the data (data URIs and buffer views) into
/// RGBA8 rows from the bottom up, as Texture keeps them.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*)
{
    int w = 0, h = 0;
    // A negative size would become a huge one when cast to size_t, so it is passed as zero bytes
    // instead.
    auto pixels = Texture::DecodeMemory(bytes, size > 0 ? static_cast<std::size_t>(size) : 0u, w, h);
    if (!pixels) {
        // The message goes into tinygltf's error text, which Parse shows when no file access was
        // refused.
        if (err) *err += fmt::format("image {}: {}", index, pixels.Message());
        return false;
    }
    // These fields describe the decoded pixels, not the source image. TextureOf accepts ready
    // pixels on exactly this form, 4 components of 8 bits, so the two must stay in step.
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(pixels).Value();
    return true;
}

// Undoes URI escapes: "bark%20dark.png" becomes "bark dark.png". Callers must check the path after
// this step, since "%2e%2e/" turns into "../" here. A "%" without two hex digits behind it is kept
// as it stands, and the text is decoded once, so "%2541" gives "%41".
std::string PercentDecoded(const std::string& uri)
{
    std::string out;
    out.reserve(uri.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // The bound i + 2 < size keeps both digits inside the string, so a "%4" at the very end is
        // copied literally.
        if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            out += static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
            // Skips the two digits; the loop's own ++i steps over the "%".
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

// Returns 0 for matrices and unknown types. No caller of ModelReader::Open lists 0 as allowed, so
// such accessors are refused there.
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

// Returns 0 for a type that the reader does not handle, which Open treats as an error before any
// size is worked out from it.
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

/// Whether [offset, offset + length) lies inside `size` bytes.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    // Written as a subtraction because offset + length could wrap round. The first test keeps size
    // - offset from going below zero: offset 90 and length 20 in 100 bytes fail, as 20 > 10.
    return offset <= size && length <= size - offset;
}

/// Bytes that `count` elements of `element` bytes, `stride` apart, reach; false on overflow.
bool Reach(std::uint64_t count, std::uint64_t stride, std::uint64_t element, std::uint64_t& out)
{
    // Handled apart because count - 1 would wrap to the largest value.
    if (count == 0) {
        out = 0;
        return true;
    }
    // The last element needs its own bytes but no padding after it: 3 elements of 12 bytes, 16
    // apart, reach 2 × 16 + 12 = 44 bytes, not 48.
    std::uint64_t steps = 0;
    if (__builtin_mul_overflow(count - 1, stride, &steps)) return false;
    return !__builtin_add_overflow(steps, element, &out);
}

/// An accessor's elements, checked against their buffer.
struct Elements {
    // Borrowed memory: it points into the model's buffer or into the scratch given to Open, so it
    // holds until that scratch is used again. Null when count is 0.
    const std::uint8_t* data = nullptr;
    // Bytes from one element's start to the next; larger than the element itself when attributes
    // are interleaved.
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
    // Does no check of its own. `i` must be below count, the range that Open has checked against
    // the buffer.
    const std::uint8_t* At(std::size_t i) const { return data + i * stride; }
};

/// One component as a float: floats as they are, integers as integers or, when normalized, as
/// fractions (signed ones clamped at -1).
inline float ReadComponent(const std::uint8_t* p, int componentType, bool normalized)
{
    // Values are copied out with memcpy because byte offsets and strides come from the file and
    // need not be aligned for the type.
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0f : p[0];
    // -128 / 127 is about -1.008, which is why the clamp is there; -127 and -128 both come out as
    // -1.
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        auto v = static_cast<std::int8_t>(p[0]);
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? v / 65535.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(v / 32767.0f, -1.0f) : v;
    }
    // Converted by value whether or not it is marked normalized. Above 2^24 a float can no longer
    // hold each integer exactly.
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v);
    }
    default: return 0.0f;
    }
}

// Widens an index to 32 bits. The default case reads four bytes, so callers must have limited the
// type to unsigned byte, short or int beforehand; otherwise it could read past a smaller element.
inline std::uint32_t ReadIndex(const std::uint8_t* p, int componentType)
{
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

/// Reads `N` floats per element into `out` (element i at out[i]); fewer components leave the
/// rest of `fill`.
template <int N, class V>
void ReadVectors(const Elements& e, std::vector<V>& out, V fill)
{
    out.resize(e.count);
    // Plain floats of the right width are copied whole. This relies on V being N consecutive
    // floats, as the engine's vectors are.
    if (e.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && e.components == N) {
        for (std::size_t i = 0; i < e.count; ++i) std::memcpy(&out[i], e.At(i), sizeof(float) * N);
        return;
    }
    const int bytes = ComponentBytes(e.componentType);
    for (std::size_t i = 0; i < e.count; ++i) {
        // Starts from `fill`, so a three-component colour read with Vec4(1.0f) gets alpha 1. Extra
        // components beyond N are not read.
        V v = fill;
        const std::uint8_t* p = e.At(i);
        for (int c = 0; c < std::min(N, e.components); ++c)
            v[c] = ReadComponent(p + c * bytes, e.componentType, e.normalized);
        out[i] = v;
    }
}

/// Extensions whose meaning the reader honours, so a file may list them as required.
constexpr std::string_view kReadExtensions[] = {"KHR_materials_unlit", "KHR_mesh_quantization",
                                                "KHR_texture_transform"};

/// KHR_texture_transform: uv' = offset + rotation(rotation) × (scale × uv), in glTF's uv space.
struct TextureTransform {
    Vec2 offset{0.0f};
    float rotation = 0.0f;
    Vec2 scale{1.0f};

    Vec2 Apply(Vec2 uv) const
    {
        // Scale comes first, then rotation, then offset; another order gives other coordinates.
        const Vec2 s = uv * scale;
        // A quarter turn has c = 0 and n = 1, so uv (1, 0) with scale 1 and no offset becomes (0,
        // -1). The sign fits glTF's v axis, which points down the image, so this must run before v
        // is flipped.
        const float c = std::cos(rotation), n = std::sin(rotation);
        return Vec2(c * s.x + n * s.y, -n * s.x + c * s.y) + offset;
    }
};

/// The transform of a texture reference, if it has one; values of the wrong kind keep their
/// defaults.
std::optional<TextureTransform> ReadTextureTransform(const tinygltf::ExtensionMap& extensions)
{
    auto found = extensions.find("KHR_texture_transform");
    if (found == extensions.end() || !found->second.IsObject()) return std::nullopt;
    const tinygltf::Value& v = found->second;
    TextureTransform t;
    // Writes `out` only when the key holds exactly two numbers, so a half-valid pair cannot leave
    // a mix of file value and default.
    auto pair = [&](const char* key, Vec2& out) {
        const tinygltf::Value& a = v.Get(key);
        if (a.IsArray() && a.ArrayLen() == 2 && a.Get(0).IsNumber() && a.Get(1).IsNumber())
            out = Vec2(static_cast<float>(a.Get(0).GetNumberAsDouble()),
                       static_cast<float>(a.Get(1).GetNumberAsDouble()));
    };
    pair("offset", t.offset);
    pair("scale", t.scale);
    if (v.Get("rotation").IsNumber()) t.rotation = static_cast<float>(v.Get("rotation").GetNumberAsDouble());
    // One infinite or NaN value makes the whole sum non-finite, so a single test covers all five.
    // The transform is then dropped as a whole and the coordinates stay as stored.
    if (!std::isfinite(t.offset.x + t.offset.y + t.scale.x + t.scale.y + t.rotation)) return std::nullopt;
    return t;
}

/// Reads one glTF model's parts into engine assets; every error names the file.
class ModelReader {
public:
    // Keeps a reference to the model, not a copy, so the model must outlive the reader.
    ModelReader(const tinygltf::Model& model, std::string shown) : m_model(model), m_shown(std::move(shown)) {}

    Error Fail(const std::string& what) const { return MakeError(fmt::format("{}: {}", m_shown, what)); }

    /// The KHR_texture_transform of material `index`'s base colour texture, or nullptr.
    const TextureTransform* BaseColorTransform(int index)
    {
        // Also covers -1, a primitive without a material. A wrong index is not reported here;
        // MaterialOf does that when the material itself is needed.
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.materials.size()) return nullptr;
        // The first call reads the transforms of all materials, so later primitives just look
        // theirs up. The vector is not resized afterwards, which keeps the returned pointers valid
        // for the reader's life.
        if (m_transforms.empty()) {
            m_transforms.reserve(m_model.materials.size());
            for (const tinygltf::Material& m : m_model.materials)
                m_transforms.push_back(m.pbrMetallicRoughness.baseColorTexture.index >= 0
                                           ? ReadTextureTransform(m.pbrMetallicRoughness.baseColorTexture.extensions)
                                           : std::nullopt);
        }
        const auto& t = m_transforms[static_cast<std::size_t>(index)];
        return t ? &*t : nullptr;
    }

    /// The elements of accessor `index`, which must have one of `allowedComponents` components
    /// (0 ends the list); sparse ones and ones without a buffer are copied into `scratch`.
    Result<Elements> Open(int index, const std::string& what, std::initializer_list<int> allowedComponents,
                          std::vector<std::uint8_t>& scratch) const
    {
        // An attribute's or primitive's index is a plain number from the file, so it is checked
        // before it selects anything.
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.accessors.size())
            return Fail(fmt::format("{} names accessor {}, which does not exist", what, index));
        const tinygltf::Accessor& a = m_model.accessors[static_cast<std::size_t>(index)];
        // Both are 0 for kinds the reader does not know. Past the check below, `element` is
        // between 1 and 16 bytes.
        const int bytes = ComponentBytes(a.componentType);
        const int components = ComponentCount(a.type);
        if (bytes == 0 ||
            std::find(allowedComponents.begin(), allowedComponents.end(), components) == allowedComponents.end())
            return Fail(fmt::format("{} (accessor {}) has an unexpected element type", what, index));
        const std::uint64_t element = static_cast<std::uint64_t>(bytes) * static_cast<std::uint64_t>(components);
        const std::uint64_t count = a.count;
        Elements e;
        e.count = static_cast<std::size_t>(count);
        e.componentType = a.componentType;
        e.components = components;
        e.normalized = a.normalized;
        e.stride = static_cast<std::size_t>(element);
        // An empty accessor is valid and returns with null data, before its buffer view is looked
        // at. Later steps can thus count on at least one element.
        if (count == 0) return e;

        if (a.bufferView >= 0) {
            auto view = View(a.bufferView, what);
            if (!view) return view.GetError();
            const auto [data, length, stride] = view.Value();
            // byteStride 0 means tightly packed, so the step is the element's own size: 12 bytes
            // for three floats.
            const std::uint64_t step = stride ? stride : element;
            // A smaller step would make neighbouring elements overlap.
            if (step < element)
                return Fail(fmt::format("{} (accessor {}): its buffer view's byteStride {} is less than an element "
                                        "of {} bytes",
                                        what, index, step, element));
            std::uint64_t reach = 0;
            // The reach starts at the accessor's offset within the view, and View has already
            // placed the view inside its buffer. The two checks together keep each At(i) inside
            // the data.
            if (!Reach(count, step, element, reach) || !Inside(a.byteOffset, reach, length))
                return Fail(fmt::format("{} (accessor {}): {} elements reach past the end of its buffer view", what,
                                        index, count));
            e.data = data + a.byteOffset;
            e.stride = static_cast<std::size_t>(step);
        } else if (count > kMaxMadeElements) {
            return Fail(fmt::format("{} (accessor {}): {} elements without a buffer view, more than {}", what, index,
                                    count, kMaxMadeElements));
        }
        // The usual case: elements are read straight from the buffer and scratch is left
        // untouched.
        if (!a.sparse.isSparse && a.bufferView >= 0) return e;

        // Sparse accessors and ones without a buffer view start as a tight copy (zeros when
        // there is no view). Its size is bounded: by the buffer when there is one, else above.
        scratch.assign(static_cast<std::size_t>(count * element), 0);
        // With no buffer view e.data is still null and the zeros stay. Otherwise the elements are
        // packed together, so interleaved data loses its gaps.
        if (e.data)
            for (std::size_t i = 0; i < e.count; ++i)
                std::memcpy(&scratch[i * static_cast<std::size_t>(element)], e.At(i),
                            static_cast<std::size_t>(element));
        // From here the elements live in scratch, so data and stride have to be switched together.
        e.data = scratch.data();
        e.stride = static_cast<std::size_t>(element);
        if (!a.sparse.isSparse) return e;

        const auto& sparse = a.sparse;
        // Checked while still signed, since a negative count would turn into a huge one in the
        // cast. More replacements than elements are refused too.
        if (sparse.count <= 0 || static_cast<std::uint64_t>(sparse.count) > count)
            return Fail(
                fmt::format("{} (accessor {}): sparse count {} is not within 1..{}", what, index, sparse.count, count));
        const std::uint64_t changed = static_cast<std::uint64_t>(sparse.count);
        const int indexBytes = ComponentBytes(sparse.indices.componentType);
        // ReadIndex handles these three types only; a signed or float index type must stop here.
        if (sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            return Fail(fmt::format("{} (accessor {}): sparse indices must be unsigned integers", what, index));
        auto indices = View(sparse.indices.bufferView, what + " sparse indices");
        if (!indices) return indices.GetError();
        auto values = View(sparse.values.bufferView, what + " sparse values");
        if (!values) return values.GetError();
        // The offsets are signed, so they are tested before the casts. The products cannot
        // overflow 64 bits: the count fits an int and an element is at most 16 bytes.
        if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0 ||
            !Inside(static_cast<std::uint64_t>(sparse.indices.byteOffset),
                    changed * static_cast<std::uint64_t>(indexBytes), std::get<1>(indices.Value())) ||
            !Inside(static_cast<std::uint64_t>(sparse.values.byteOffset), changed * element,
                    std::get<1>(values.Value())))
            return Fail(fmt::format("{} (accessor {}): its sparse indices or values reach past their buffer view", what,
                                    index));
        const std::uint8_t* at = std::get<0>(indices.Value()) + sparse.indices.byteOffset;
        const std::uint8_t* from = std::get<0>(values.Value()) + sparse.values.byteOffset;
        for (std::uint64_t k = 0; k < changed; ++k) {
            const std::uint32_t target =
                ReadIndex(at + k * static_cast<std::uint64_t>(indexBytes), sparse.indices.componentType);
            // The index chooses where in scratch the bytes are written, so it must be below count
            // or the copy would land outside the vector.
            if (target >= count)
                return Fail(fmt::format("{} (accessor {}): sparse index {} is past its {} elements", what, index,
                                        target, count));
            // Replacement values are read tightly packed, `element` bytes apart; a byteStride on
            // their view is not used. If an index comes twice, the later value stays.
            std::memcpy(&scratch[target * element], from + k * element, static_cast<std::size_t>(element));
        }
        return e;
    }

    /// A buffer view's bytes: start, length and byteStride, checked against its buffer.
    Result<std::tuple<const std::uint8_t*, std::uint64_t, std::uint64_t>> View(int index, const std::string& what) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.bufferViews.size())
            return Fail(fmt::format("{} names buffer view {}, which does not exist", what, index));
        const tinygltf::BufferView& view = m_model.bufferViews[static_cast<std::size_t>(index)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m_model.buffers.size())
            return Fail(
                fmt::format("{}: buffer view {} names buffer {}, which does not exist", what, index, view.buffer));
        const std::vector<unsigned char>& data = m_model.buffers[static_cast<std::size_t>(view.buffer)].data;
        // Every range taken from a view relies on this check, since callers compare only with the
        // view's length and not with the buffer.
        if (!Inside(view.byteOffset, view.byteLength, data.size()))
            return Fail(fmt::format("{}: buffer view {} reaches past the end of buffer {}", what, index, view.buffer));
        return std::tuple<const std::uint8_t*, std::uint64_t, std::uint64_t>{data.data() + view.byteOffset,
                                                                             view.byteLength, view.byteStride};
    }

    /// One primitive as an engine mesh, or nullptr (with a warning) for points and lines.
    Result<std::unique_ptr<Mesh>> ReadPrimitive(const tinygltf::Primitive& prim, const std::string& what)
    {
        // A negative mode stands for one the file did not give, for which glTF's default is
        // triangles.
        const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
            mode != TINYGLTF_MODE_TRIANGLE_FAN) {
            Log::Warning(fmt::format("{}: {} draws points or lines, which are left out", m_shown, what));
            // A successful result that holds null. Callers must test the pointer as well as the
            // result, and both PartsOf and LoadGltfMesh skip it.
            return std::unique_ptr<Mesh>();
        }
        auto mesh = std::make_unique<Mesh>();
        auto position = prim.attributes.find("POSITION");
        if (position == prim.attributes.end()) return Fail(what + " has no POSITION");
        // Each Open may hand back data inside m_scratch, so an attribute has to be copied into the
        // mesh before the next one is opened.
        auto positions = Open(position->second, what + " POSITION", {3}, m_scratch);
        if (!positions) return positions.GetError();
        const std::size_t count = positions.Value().count;
        // Indices are stored in 32 bits, so a larger count could not be addressed and the casts
        // below would wrap.
        if (count > std::numeric_limits<std::uint32_t>::max())
            return Fail(fmt::format("{} has {} vertices, more than 32-bit indices reach", what, count));
        ReadVectors<3>(positions.Value(), mesh->positions, Vec3(0.0f));
        // Mirrors the model across x, (1, 2, 3) to (-1, 2, 3). Normals, the triangle winding and
        // ReadTransform do the same; changing one alone would turn surfaces inside out or misplace
        // nodes.
        for (Vec3& p : mesh->positions) p.x = -p.x;

        if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end()) {
            auto normals = Open(n->second, what + " NORMAL", {3}, m_scratch);
            if (!normals) return normals.GetError();
            // Normals, texture coordinates and colours whose count differs from the positions are
            // left out without an error, so each array ends up either empty or one entry per
            // vertex.
            if (normals.Value().count == count) {
                ReadVectors<3>(normals.Value(), mesh->normals, Vec3(0.0f));
                for (Vec3& v : mesh->normals) v.x = -v.x;
            }
        }
        if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end()) {
            auto uvs = Open(t->second, what + " TEXCOORD_0", {2}, m_scratch);
            if (!uvs) return uvs.GetError();
            if (uvs.Value().count == count) {
                ReadVectors<2>(uvs.Value(), mesh->uvs, Vec2(0.0f));
                // A base colour texture's KHR_texture_transform (with which packers undo the
                // quantization of texture coordinates) belongs to this primitive's coordinates
                // alone, so it is applied to them here, in the file's own uv space.
                if (const TextureTransform* transform = BaseColorTransform(prim.material))
                    for (Vec2& v : mesh->uvs) v = transform->Apply(v);
                // Turns v from glTF's top-down to the engine's bottom-up images, 0.25 to 0.75. It
                // follows the texture transform, which is defined in the file's own space.
                for (Vec2& v : mesh->uvs) v.y = 1.0f - v.y;
            }
        }
        if (auto c = prim.attributes.find("COLOR_0"); c != prim.attributes.end()) {
            auto colors = Open(c->second, what + " COLOR_0", {3, 4}, m_scratch);
            if (!colors) return colors.GetError();
            // Colours with three components get alpha 1 from the fill value.
            if (colors.Value().count == count) ReadVectors<4>(colors.Value(), mesh->colors, Vec4(1.0f));
        }

        // A buffer kept between primitives to save allocations. It holds the vertex numbers in
        // drawing order, before they are grouped into triangles.
        std::vector<std::uint32_t>& corners = m_corners;
        corners.clear();
        if (prim.indices >= 0) {
            auto indices = Open(prim.indices, what + " indices", {1}, m_scratch);
            if (!indices) return indices.GetError();
            const Elements& e = indices.Value();
            if (e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
                return Fail(what + " indices are not unsigned integers");
            corners.resize(e.count);
            for (std::size_t i = 0; i < e.count; ++i) {
                const std::uint32_t v = ReadIndex(e.At(i), e.componentType);
                // The triangles below are built from these numbers without another check, so one
                // bad index fails the whole primitive here.
                if (v >= count) return Fail(fmt::format("{} has index {} past its {} vertices", what, v, count));
                corners[i] = v;
            }
        } else {
            // Without indices the vertices are drawn in the order they are stored.
            corners.resize(count);
            for (std::size_t i = 0; i < count; ++i) corners[i] = static_cast<std::uint32_t>(i);
        }
        // The mirror turns the winding over; each triangle goes in as (a, c, b).
        auto& out = mesh->indices;
        const std::size_t n = corners.size();
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            // Rounds down to whole triangles: 8 corners give 6 indices and the last 2 are dropped.
            out.resize(n / 3 * 3);
            for (std::size_t i = 0; i + 2 < n; i += 3) {
                out[i] = corners[i];
                out[i + 1] = corners[i + 2];
                out[i + 2] = corners[i + 1];
            }
        } else {
            // n corners make n - 2 triangles. The test comes first because n is unsigned and n - 2
            // would wrap for fewer than two.
            out.reserve(n > 2 ? (n - 2) * 3 : 0);
            for (std::size_t i = 0; i + 2 < n; ++i) {
                std::uint32_t a, b, c;
                if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
                    // Every other triangle of a strip is turned to keep one winding.
                    a = corners[i];
                    // With i = 0 the triangle is corners 0, 1, 2; with i = 1 it is 1, 3, 2, the
                    // last two swapped by the i % 2 terms.
                    b = corners[i + 1 + i % 2];
                    c = corners[i + 2 - i % 2];
                } else {
                    // The fan's shared corner goes last: four corners give (1, 2, 0) and (2, 3,
                    // 0), which wind the same way as (0, 1, 2) and (0, 2, 3).
                    a = corners[i + 1];
                    b = corners[i + 2];
                    c = corners[0];
                }
                out.insert(out.end(), {a, c, b});
            }
        }
        // glTF defines vertex colours as linear, so they must not be converted from sRGB.
        mesh->colorSpace = ColorSpace::Linear;
        // Needs the final, mirrored positions, so it comes after them.
        mesh->RecalculateBounds();
        return mesh;
    }

    /// The texture of glTF texture `index`, decoded once; nullptr (with a warning) when it has none.
    Result<Texture*> TextureOf(int index, GltfBlueprint& into)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.textures.size())
            return Fail(fmt::format("a material names texture {}, which does not exist", index));
        const int source = m_model.textures[static_cast<std::size_t>(index)].source;
        if (source < 0 || static_cast<std::size_t>(source) >= m_model.images.size())
            return Fail(fmt::format("texture {} names image {}, which does not exist", index, source));
        // The cache goes by image and not by texture, so two glTF textures over one image share
        // one engine texture. It is sized once, on the first call.
        if (m_images.size() < m_model.images.size()) m_images.resize(m_model.images.size(), nullptr);
        if (Texture* made = m_images[static_cast<std::size_t>(source)]) return made;
        const tinygltf::Image& image = m_model.images[static_cast<std::size_t>(source)];
        std::vector<std::uint8_t> pixels;
        int w = image.width, h = image.height;
        // True for images held inside the data, which DecodeImage has already unpacked during the
        // parse. Images in files of their own still have just a URI and are read below.
        if (!image.image.empty() && w > 0 && h > 0 && image.component == 4 && image.bits == 8) {
            pixels = image.image;
        } else if (!image.uri.empty()) {
            // Decoded first and checked second, so an escaped ".." cannot slip past
            // IsContentRelative.
            const std::string relative = PercentDecoded(image.uri);
            if (!IsContentRelative(relative))
                return Fail(
                    fmt::format("image {}: the file it names, \"{}\", leaves the content folder", source, relative));
            if (m_access->folder.empty())
                return Fail(
                    fmt::format("image {}: the file it names, \"{}\", is not part of the data", source, relative));
            std::vector<unsigned char> bytes;
            // Goes straight to the disk and not through tinygltf's callbacks, which is why the two
            // checks above repeat those of FileAccess::Relative. m_access must have been set by
            // SetOrigin.
            if (!ReadFileBytes(m_access->folder / relative, bytes))
                return Fail(fmt::format("image {}: the file it names, \"{}\", cannot be read", source,
                                        m_access->ContentPath(relative)));
            auto decoded = Texture::DecodeMemory(bytes.data(), bytes.size(), w, h);
            if (!decoded)
                return Fail(
                    fmt::format("image {} (\"{}\"): {}", source, m_access->ContentPath(relative), decoded.Message()));
            pixels = std::move(decoded).Value();
        } else {
            return Fail(fmt::format("image {} has no pixels", source));
        }
        auto texture = std::make_unique<Texture>(w, h, std::move(pixels));
        // Gives the texture a name of its own within the file: image 2 of "Models/tree.glb"
        // becomes "Models/tree.glb#image2".
        texture->SetPath(fmt::format("{}#image{}", m_path, source));
        // Taken before the move. The blueprint owns the texture, and the cached raw pointer stays
        // good because the object does not move when the vector grows.
        Texture* raw = texture.get();
        into.textures.push_back(std::move(texture));
        m_images[static_cast<std::size_t>(source)] = raw;
        return raw;
    }

    /// The engine material of glTF material `index` (-1: the file format's default, white).
    Result<Material*> MaterialOf(int index, GltfBlueprint& into)
    {
        if (index >= 0 && static_cast<std::size_t>(index) >= m_model.materials.size())
            return Fail(fmt::format("a primitive names material {}, which does not exist", index));
        // Shifted by one so that -1, no material, has slot 0 and material 0 has slot 1.
        const std::size_t slot = static_cast<std::size_t>(index + 1);
        if (m_materials.size() < m_model.materials.size() + 1)
            m_materials.resize(m_model.materials.size() + 1, nullptr);
        // Primitives that name the same material share one engine material.
        if (Material* made = m_materials[slot]) return made;
        auto material = std::make_unique<Material>();
        // glTF colour factors are linear.
        material->colorSpace = ColorSpace::Linear;
        if (index >= 0) {
            const tinygltf::Material& source = m_model.materials[static_cast<std::size_t>(index)];
            material->SetPath(fmt::format("{}#material{}", m_path, index));
            const auto& factor = source.pbrMetallicRoughness.baseColorFactor;
            // Any other length leaves the material's default colour.
            if (factor.size() == 4)
                material->color = Vec4(static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                                       static_cast<float>(factor[2]), static_cast<float>(factor[3]));
            if (source.extensions.count("KHR_materials_unlit")) material->shader = "Unlit";
            material->twoSided = source.doubleSided;
            if (int t = source.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
                // A texture that cannot be read fails the material and with it the load; it is not
                // replaced by a plain colour.
                auto texture = TextureOf(t, into);
                if (!texture) return texture.GetError();
                material->mainTexture = texture.Value();
            }
            if (source.alphaMode == "BLEND") {
                // Blending is the one mode that keeps the colour's alpha; the other two set it to
                // 1.
                material->transparent = true;
            } else if (source.alphaMode == "MASK") {
                // The shader compares texture alpha × colour alpha with "_Cutoff"; folding the
                // colour's alpha into the cut-off keeps the draw opaque and the result the same.
                const float alpha = material->color.w;
                const float cutoff = static_cast<float>(source.alphaCutoff);
                // With cut-off 0.5 and colour alpha 0.8 the shader gets 0.625, since t × 0.8 ≥ 0.5
                // is the same as t ≥ 0.625. The lower bound keeps the value above zero. For alpha
                // 0 the value 2 lies beyond any texture alpha, so nothing is drawn. The alpha must
                // be read before it is reset to 1 below.
                material->SetFloat("_Cutoff", alpha > 0.0f ? std::max(cutoff / alpha, 1e-6f) : 2.0f);
                material->color.w = 1.0f;
            } else {
                // glTF ignores alpha for opaque materials, so a factor such as 0.5 must not reach
                // the renderer.
                material->color.w = 1.0f;
            }
        } else {
            material->SetPath(m_path + "#material");
        }
        Material* raw = material.get();
        into.materials.push_back(std::move(material));
        m_materials[slot] = raw;
        return raw;
    }

    /// The parts of glTF mesh `index`, read once.
    Result<const std::vector<GltfBlueprint::Part>*> PartsOf(int index, GltfBlueprint& into)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.meshes.size())
            return Fail(fmt::format("a node names mesh {}, which does not exist", index));
        // Sized once for all meshes, so the pointers returned to the slots' parts stay valid
        // during later calls.
        if (m_parts.size() < m_model.meshes.size()) m_parts.resize(m_model.meshes.size());
        auto& slot = m_parts[static_cast<std::size_t>(index)];
        // Nodes that share a mesh get the same parts, and so the same engine mesh and material.
        if (slot.read) return &slot.parts;
        const tinygltf::Mesh& source = m_model.meshes[static_cast<std::size_t>(index)];
        for (std::size_t p = 0; p < source.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = source.primitives[p];
            auto mesh = ReadPrimitive(prim, fmt::format("mesh {} (\"{}\"), primitive {}", index, source.name, p));
            if (!mesh) return mesh.GetError();
            // Points, lines and primitives without a full triangle make no part. This comes before
            // MaterialOf, so a material used by nothing else is not created and its images are not
            // decoded.
            if (!mesh.Value() || mesh.Value()->indices.empty()) continue;
            auto material = MaterialOf(prim.material, into);
            if (!material) return material.GetError();
            // `p` is the primitive's place in the file, not among the kept parts, so skipped
            // primitives leave gaps in the numbering.
            mesh.Value()->SetPath(fmt::format("{}#mesh{}.{}", m_path, index, p));
            // The raw pointer must be taken before the next line moves the mesh into the
            // blueprint, which then owns it.
            slot.parts.push_back({mesh.Value().get(), material.Value()});
            into.meshes.push_back(std::move(mesh).Value());
        }
        // Set at the end, so a mesh that failed halfway does not pass for a finished one.
        slot.read = true;
        return &slot.parts;
    }

    // Must be called before PartsOf, MaterialOf or TextureOf, which use the path for asset names
    // and `access` for image files. ReadPrimitive needs neither, so LoadGltfMesh goes without it.
    // `access` is borrowed and must outlive the reader's use.
    void SetOrigin(std::string path, FileAccess* access)
    {
        m_path = std::move(path);
        m_access = access;
    }

    const tinygltf::Model& Model() const { return m_model; }

private:
    struct MeshSlot {
        // Kept apart from `parts`, because a mesh of nothing but points has been read and still
        // has no parts.
        bool read = false;
        std::vector<GltfBlueprint::Part> parts;
    };
    const tinygltf::Model& m_model;
    std::string m_shown;
    std::string m_path;
    FileAccess* m_access = nullptr;
    // Backing store for sparse and view-less accessors, overwritten by the next Open that needs
    // it.
    std::vector<std::uint8_t> m_scratch;
    std::vector<std::uint32_t> m_corners;
    // By glTF image; null until the image is first used. The blueprint owns the textures.
    std::vector<Texture*> m_images;
    // By glTF material index plus one, slot 0 being the default material; null until first used.
    std::vector<Material*> m_materials;
    std::vector<MeshSlot> m_parts;
    std::vector<std::optional<TextureTransform>> m_transforms;
};

/// A node's transform, mirrored into the engine's space.
void ReadTransform(const tinygltf::Node& node, GltfBlueprint::Node& out)
{
    // A full matrix takes the place of separate translation, rotation and scale, which are then
    // not looked at.
    if (node.matrix.size() == 16) {
        // Both sides are column by column, so entry c × 4 + r is column c, row r; entries 12 to 14
        // are the translation.
        Mat4 m(1.0f);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(node.matrix[static_cast<std::size_t>(c * 4 + r)]);
        // The mirror S = diag(-1, 1, 1, 1) on both sides: S m S flips every entry that mixes x
        // with another axis.
        for (int i = 1; i < 4; ++i) {
            // Column 0 and row 0 change sign except for m[0][0], which the two mirrors flip twice.
            // With i = 3 this also negates the translation's x.
            m[0][i] = -m[0][i];
            m[i][0] = -m[i][0];
        }
        Vec3 x(m[0]), y(m[1]), z(m[2]);
        Vec3 scale(glm::length(x), glm::length(y), glm::length(z));
        // Lengths are positive and cannot show a reflection. A negative triple product means the
        // axes are left-handed, which no rotation can express, so the flip is carried by a
        // negative x scale.
        if (glm::dot(glm::cross(x, y), z) < 0.0f) scale.x = -scale.x;
        out.position = Vec3(m[3]);
        out.scale = scale;
        // Dividing by a zero scale would give NaN, so a flattened node keeps the default identity
        // rotation.
        if (scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f)
            out.rotation = glm::normalize(glm::quat_cast(glm::mat3(x / scale.x, y / scale.y, z / scale.z)));
        return;
    }
    // Each part counts only when it has its full length; otherwise the node's default stays.
    if (node.translation.size() == 3)
        out.position = Vec3(-static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                            static_cast<float>(node.translation[2]));
    if (node.rotation.size() == 4) {
        // Mirrored across x, a turn about (x, y, z) becomes one about (x, -y, -z).
        Quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
               -static_cast<float>(node.rotation[1]), -static_cast<float>(node.rotation[2]));
        // The file's quaternion may not have unit length. A zero or non-finite one has no
        // direction to keep and becomes the identity.
        const float len = glm::length(q);
        out.rotation = len > 0.0f && std::isfinite(len) ? q / len : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    // Taken over without a sign change: scaling along the axes gives the same result before or
    // after a mirror in x.
    if (node.scale.size() == 3)
        out.scale = Vec3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                         static_cast<float>(node.scale[2]));
}

// Unnamed nodes are called after their index, "Node 3". A name such as "arm/left" becomes
// "arm_left", since the slash would read as two levels.
std::string NodeName(const tinygltf::Node& node, std::size_t index)
{
    std::string name = node.name.empty() ? fmt::format("Node {}", index) : node.name;
    // Object paths join names with "/".
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

/// Builds the node tree of the file's scene into `into`.
Result<void> ReadScene(ModelReader& reader, GltfBlueprint& into, std::string rootName)
{
    const tinygltf::Model& model = reader.Model();
    const std::size_t count = model.nodes.size();
    // The glTF parent of each node, -1 for none. Filling it first lets the checks and the search
    // for roots run in one pass each.
    std::vector<int> parent(count, -1);
    for (std::size_t i = 0; i < count; ++i)
        for (int c : model.nodes[i].children) {
            if (c < 0 || static_cast<std::size_t>(c) >= count)
                return reader.Fail(fmt::format("node {} has child {}, which does not exist", i, c));
            // Catches a second parent, the same child listed twice, and a node that lists itself.
            if (parent[static_cast<std::size_t>(c)] >= 0 || static_cast<std::size_t>(c) == i)
                return reader.Fail(fmt::format("node {} has more than one parent", c));
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
        }
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        // A default scene that is missing or out of range falls back to the first scene.
        const std::size_t scene =
            model.defaultScene >= 0 && static_cast<std::size_t>(model.defaultScene) < model.scenes.size()
                ? static_cast<std::size_t>(model.defaultScene)
                : 0;
        for (int r : model.scenes[scene].nodes) {
            if (r < 0 || static_cast<std::size_t>(r) >= count)
                return reader.Fail(fmt::format("scene {} names node {}, which does not exist", scene, r));
            // Placing a child node as a root as well would give it two places in the tree.
            if (parent[static_cast<std::size_t>(r)] >= 0)
                return reader.Fail(fmt::format("scene {} names node {}, which is a child of node {}", scene, r,
                                               parent[static_cast<std::size_t>(r)]));
            roots.push_back(r);
        }
    } else {
        // A file without scenes shows every node that has no parent.
        for (std::size_t i = 0; i < count; ++i)
            if (parent[i] < 0) roots.push_back(static_cast<int>(i));
    }

    into.nodes.clear();
    // Slot 0 is the added root named after the file. It has an identity transform, and the scene's
    // roots become its children.
    into.nodes.push_back(
        GltfBlueprint::Node{std::move(rootName), Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), Vec3(1.0f), {}, {}});
    std::vector<bool> placed(count, false);
    // (glTF node, index of its parent in into.nodes, depth), depth first.
    std::vector<std::tuple<int, std::uint32_t, int>> pending;
    // Pushed in reverse so that the stack hands them back in file order. Depth starts at 2 because
    // the added root is level 1.
    for (auto r = roots.rbegin(); r != roots.rend(); ++r) pending.emplace_back(*r, 0u, 2);
    while (!pending.empty()) {
        auto [index, parentSlot, depth] = pending.back();
        pending.pop_back();
        const auto i = static_cast<std::size_t>(index);
        // With one parent each, a node reached twice is its own ancestor or named twice.
        if (placed[i]) return reader.Fail(fmt::format("node {} is placed in the scene more than once", index));
        placed[i] = true;
        // An explicit stack is used instead of recursion, and the depth is bounded here before
        // anything walks the finished tree.
        if (depth > ContentLibrary::kMaxNesting)
            return reader.Fail(fmt::format("nodes nested deeper than {} levels", ContentLibrary::kMaxNesting));
        const tinygltf::Node& source = model.nodes[i];
        GltfBlueprint::Node node;
        node.name = NodeName(source, i);
        ReadTransform(source, node);
        if (source.mesh >= 0) {
            auto parts = reader.PartsOf(source.mesh, into);
            if (!parts) return parts.GetError();
            // Copies the list of parts, which are just pointers; the meshes and materials stay
            // shared between nodes.
            node.parts = *parts.Value();
        }
        // The slot is the index the node is about to get, so it has to be read before the push.
        // Children are placed later and therefore come after their parent, as BuildCopy expects.
        const auto slot = static_cast<std::uint32_t>(into.nodes.size());
        into.nodes[parentSlot].children.push_back(slot);
        into.nodes.push_back(std::move(node));
        for (auto c = source.children.rbegin(); c != source.children.rend(); ++c)
            pending.emplace_back(*c, slot, depth + 1);
    }
    into.SetObjectCount(into.CopyObjectCount());
    // Counted for a whole copy: many nodes sharing a mesh of many primitives can make far more
    // objects than the file has nodes.
    if (into.CopyObjectCount() > ContentLibrary::kMaxObjectsPerLoad)
        return reader.Fail(fmt::format("more than {} objects", ContentLibrary::kMaxObjectsPerLoad));
    // Checked again on the finished tree, because a node with several primitives gets a level of
    // children that the walk above did not count.
    if (into.Depth() > ContentLibrary::kMaxNesting)
        return reader.Fail(fmt::format("nodes nested deeper than {} levels", ContentLibrary::kMaxNesting));
    return {};
}

// Cuts tinygltf's message to its first line. The trailing blanks and newlines go first.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // tinygltf joins several complaints with newlines; one line says enough.
    if (auto nl = text.find('\n'); nl != std::string::npos) text = text.substr(0, nl);
    return text;
}

/// Parses a .glb or .gltf held in memory with the file callbacks of `access`.
Result<void> Parse(std::span<const std::uint8_t> bytes, const std::string& shown, FileAccess& access,
                   tinygltf::Model& model)
{
    // tinygltf takes the length as an unsigned int, so a larger size would be cut off in the cast.
    if (bytes.size() > std::numeric_limits<unsigned int>::max())
        return MakeError(fmt::format("{}: the glTF file is larger than 4 GiB", shown));
    tinygltf::TinyGLTF reader;
    // Images need an explicit decoder, since tinygltf's own use of stb_image is switched off by
    // the defines above.
    reader.SetImageLoader(&DecodeImage, nullptr);
    // The callbacks hold the address of `access`, which must live through the parse.
    reader.SetFsCallbacks(tinygltf::FsCallbacks{&FileExists, &ExpandPath, &ReadWholeFile, &RefuseWrite, &access});
    std::string err, warn;
    const auto length = static_cast<unsigned int>(bytes.size());
    // Goes by the "glTF" magic at the start of a binary file and not by the extension, so it also
    // works for data in memory and for misnamed files.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    const std::string base(kBaseDir);
    const bool ok = binary ? reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), length, base)
                           : reader.LoadASCIIFromString(&model, &err, &warn,
                                                        reinterpret_cast<const char*>(bytes.data()), length, base);
    if (ok) {
        // Only required extensions matter. One that is merely used can be ignored, and the model
        // still loads without its effect.
        for (const std::string& required : model.extensionsRequired)
            if (std::find(std::begin(kReadExtensions), std::end(kReadExtensions), required) ==
                std::end(kReadExtensions))
                return MakeError(fmt::format("{}: the glTF file requires the extension \"{}\", which is not supported",
                                             shown, required));
        return {};
    }
    // A refused file usually shows up in tinygltf as a vague buffer error, so the recorded reason
    // is given first.
    if (!access.problem.empty())
        return MakeError(fmt::format("{}: a buffer of the glTF file: {}", shown, access.problem));
    // Falls back from errors to warnings, and then to a fixed text, so the message does not end in
    // nothing.
    std::string why = Trimmed(err.empty() ? warn : err);
    return MakeError(fmt::format("{}: cannot read the glTF file: {}", shown, why.empty() ? "unknown error" : why));
}

// The common end of both blueprint loaders. `shown` names the data in errors, while `contentPath`
// gives the names of the root and of the assets inside.
Result<std::unique_ptr<GltfBlueprint>> Load(std::span<const std::uint8_t> bytes, const std::string& shown,
                                            std::string_view contentPath, FileAccess& access)
{
    tinygltf::Model model;
    if (auto parsed = Parse(bytes, shown, access, model); !parsed) return parsed.GetError();
    // The reader borrows both the model and `access`. All three end with this function, and the
    // blueprint keeps none of them.
    ModelReader reader(model, shown);
    reader.SetOrigin(std::string(contentPath), &access);
    auto blueprint = std::make_unique<GltfBlueprint>();
    blueprint->SetFile(shown);
    // "Models/tree.glb" gives the root name "tree"; a path with no stem falls back to "glTF".
    std::string root = std::filesystem::path(std::string(contentPath)).stem().string();
    if (auto r = ReadScene(reader, *blueprint, root.empty() ? "glTF" : root); !r) return r.GetError();
    return blueprint;
}

// Fits LoadGltfMesh to the registry's signature. The pointer has to be moved into the base type
// explicitly, and the content path is not needed because the errors name the file.
Result<std::unique_ptr<Asset>> LoadGltfMeshAsset(const std::filesystem::path& file, std::string_view)
{
    auto mesh = LoadGltfMesh(file);
    if (!mesh) return mesh.GetError();
    return std::unique_ptr<Asset>(std::move(mesh).Value());
}

// The same fitting for blueprints, with the content path passed on to name the parts.
Result<std::unique_ptr<Blueprint>> LoadGltfBlueprintAsset(const std::filesystem::path& file, std::string_view path)
{
    auto blueprint = LoadGltfBlueprint(file, path);
    if (!blueprint) return blueprint.GetError();
    return std::unique_ptr<Blueprint>(std::move(blueprint).Value());
}

} // namespace

Result<std::unique_ptr<GltfBlueprint>> LoadGltfBlueprint(const std::filesystem::path& file,
                                                         std::string_view contentPath)
{
    const std::string shown = file.string();
    std::vector<unsigned char> bytes;
    std::error_code ec;
    // Tests for a regular file first, so a folder or a missing file gives the plain message.
    if (!std::filesystem::is_regular_file(file, ec) || !ReadFileBytes(file, bytes))
        return MakeError(fmt::format("{}: cannot read the glTF file", shown));
    FileAccess access;
    // A bare file name has an empty parent, and an empty folder in FileAccess means that no file
    // may be read. "." keeps the files beside it reachable.
    access.folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    access.contentFolder = std::filesystem::path(std::string(contentPath)).parent_path().generic_string();
    // Without a content path the file's own path names the assets.
    return Load(bytes, shown, contentPath.empty() ? std::string_view(shown) : contentPath, access);
}

// For data already in memory. With an empty `folder` everything must be embedded, as buffers and
// images that name files are refused; the content path then serves both for errors and for asset
// names.
Result<std::unique_ptr<GltfBlueprint>> LoadGltfBlueprintFromMemory(std::span<const std::uint8_t> bytes,
                                                                   std::string_view contentPath,
                                                                   const std::filesystem::path& folder)
{
    FileAccess access;
    access.folder = folder;
    access.contentFolder = std::filesystem::path(std::string(contentPath)).parent_path().generic_string();
    return Load(bytes, std::string(contentPath), contentPath, access);
}

// Merges the triangles of the file's first mesh into one. Nodes are not consulted, so their
// transforms do not apply, and no materials are read. The content folder stays empty, so messages
// show names as the glTF writes them.
Result<std::unique_ptr<Mesh>> LoadGltfMesh(const std::filesystem::path& file)
{
    const std::string shown = file.string();
    std::vector<unsigned char> bytes;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || !ReadFileBytes(file, bytes))
        return MakeError(fmt::format("{}: cannot read the glTF file", shown));
    FileAccess access;
    access.folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    tinygltf::Model model;
    if (auto parsed = Parse(bytes, shown, access, model); !parsed) return parsed.GetError();
    if (model.meshes.empty()) return MakeError(fmt::format("{}: the glTF file has no meshes", shown));
    ModelReader reader(model, shown);
    const tinygltf::Mesh& source = model.meshes.front();
    auto merged = std::make_unique<Mesh>();
    // Stay true while each primitive kept so far has one entry per vertex. They have to be final
    // before merging starts, hence the two loops.
    bool allNormals = true, allUvs = true, allColors = true;
    std::vector<std::unique_ptr<Mesh>> parts;
    for (std::size_t p = 0; p < source.primitives.size(); ++p) {
        auto part =
            reader.ReadPrimitive(source.primitives[p], fmt::format("mesh \"{}\", primitive {}", source.name, p));
        if (!part) return part.GetError();
        // Points and lines come back as null and do not count against the flags.
        if (!part.Value()) continue;
        allNormals = allNormals && part.Value()->normals.size() == part.Value()->positions.size();
        allUvs = allUvs && part.Value()->uvs.size() == part.Value()->positions.size();
        allColors = allColors && part.Value()->colors.size() == part.Value()->positions.size();
        parts.push_back(std::move(part).Value());
    }
    for (const auto& part : parts) {
        // The vertices merged so far. After a first part of 4 vertices, index 0 of the second part
        // becomes 4. It must be read before the positions are appended.
        const auto base = static_cast<std::uint32_t>(merged->positions.size());
        merged->positions.insert(merged->positions.end(), part->positions.begin(), part->positions.end());
        // Normals and colours are kept only if all parts have them, since a partly filled array
        // would no longer line up with the positions.
        if (allNormals) merged->normals.insert(merged->normals.end(), part->normals.begin(), part->normals.end());
        if (allUvs) merged->uvs.insert(merged->uvs.end(), part->uvs.begin(), part->uvs.end());
        if (allColors) merged->colors.insert(merged->colors.end(), part->colors.begin(), part->colors.end());
        for (std::uint32_t i : part->indices) merged->indices.push_back(base + i);
    }
    // Texture coordinates stay when some primitives lack them: those read (0, 0).
    if (!allUvs && !merged->positions.empty()) {
        merged->uvs.clear();
        for (const auto& part : parts)
            if (part->uvs.size() == part->positions.size())
                merged->uvs.insert(merged->uvs.end(), part->uvs.begin(), part->uvs.end());
            else
                merged->uvs.insert(merged->uvs.end(), part->positions.size(), Vec2(0.0f));
    }
    // Also the result when the mesh has nothing but points, lines or incomplete triangles.
    if (merged->indices.empty()) return MakeError(fmt::format("{}: mesh \"{}\" has no triangles", shown, source.name));
    merged->colorSpace = ColorSpace::Linear;
    merged->RecalculateBounds();
    return merged;
}

// Must run before content names a glTF file, since the library finds its loaders by extension.
// Both kinds are registered: asked for as a Blueprint the file gives its scene, otherwise its
// merged first mesh.
void RegisterGltfLoader()
{
    for (const char* ext : {".gltf", ".glb"}) {
        ContentLibrary::RegisterFileLoader(ext, &LoadGltfMeshAsset);
        ContentLibrary::RegisterBlueprintLoader(ext, &LoadGltfBlueprintAsset);
    }
}

} // namespace spy
