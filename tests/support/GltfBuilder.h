#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace spytest {

/// Builds small glTF 2.0 files in code: one binary buffer, views and accessors over it, and the
/// JSON around them, written as a .glb or as .gltf text (buffer as a data URI or a named file).
class GltfBuilder {
public:
    GltfBuilder()
    {
        doc = {{"asset", {{"version", "2.0"}}},
               {"buffers", nlohmann::json::array()},
               {"bufferViews", nlohmann::json::array()},
               {"accessors", nlohmann::json::array()},
               {"meshes", nlohmann::json::array()},
               {"nodes", nlohmann::json::array()},
               {"scenes", nlohmann::json::array({{{"nodes", nlohmann::json::array()}}})},
               {"scene", 0}};
    }

    nlohmann::json doc;
    std::vector<std::uint8_t> bin;

    /// Appends bytes (4-byte aligned) as a buffer view; returns its index.
    int View(const void* data, std::size_t size)
    {
        while (bin.size() % 4) bin.push_back(0);
        const std::size_t offset = bin.size();
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        bin.insert(bin.end(), bytes, bytes + size);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return static_cast<int>(doc["bufferViews"].size() - 1);
    }

    /// An accessor of floats ("VEC3", "VEC2", ...) over a new view; returns its index.
    int Floats(const std::vector<float>& values, const char* type, int components)
    {
        int view = View(values.data(), values.size() * sizeof(float));
        nlohmann::json a = {{"bufferView", view},
                            {"componentType", 5126},
                            {"count", values.size() / static_cast<std::size_t>(components)},
                            {"type", type}};
        if (std::string(type) == "VEC3") {
            std::vector<float> lo(3, 1e30f), hi(3, -1e30f);
            for (std::size_t i = 0; i < values.size(); ++i) {
                lo[i % 3] = std::min(lo[i % 3], values[i]);
                hi[i % 3] = std::max(hi[i % 3], values[i]);
            }
            a["min"] = lo;
            a["max"] = hi;
        }
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size() - 1);
    }

    /// An accessor of unsigned 16-bit or 32-bit indices; returns its index.
    int Indices(const std::vector<std::uint32_t>& values, bool wide = false)
    {
        int view;
        if (wide) {
            view = View(values.data(), values.size() * 4);
        } else {
            std::vector<std::uint16_t> narrow(values.begin(), values.end());
            view = View(narrow.data(), narrow.size() * 2);
        }
        doc["accessors"].push_back({{"bufferView", view},
                                    {"componentType", wide ? 5125 : 5123},
                                    {"count", values.size()},
                                    {"type", "SCALAR"}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }

    /// A mesh of one primitive per entry of `primitives` (each a glTF primitive object).
    int Mesh(const std::string& name, const nlohmann::json& primitives)
    {
        doc["meshes"].push_back({{"name", name}, {"primitives", primitives}});
        return static_cast<int>(doc["meshes"].size() - 1);
    }

    /// A unit quad in XY facing +Z (the glTF convention), corners (-0.5, -0.5) to (0.5, 0.5).
    nlohmann::json Quad(int material = -1)
    {
        nlohmann::json p = {
            {"attributes",
             {{"POSITION", Floats({-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0}, "VEC3", 3)},
              {"NORMAL", Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3)},
              {"TEXCOORD_0", Floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2", 2)}}},
            {"indices", Indices({0, 1, 2, 0, 2, 3})}};
        if (material >= 0) p["material"] = material;
        return p;
    }

    /// A node; roots go into the scene.
    int Node(nlohmann::json node, bool root)
    {
        doc["nodes"].push_back(std::move(node));
        int index = static_cast<int>(doc["nodes"].size() - 1);
        if (root) doc["scenes"][0]["nodes"].push_back(index);
        return index;
    }

    /// The .gltf text with the buffer inline as a base64 data URI, or named by `bufferUri`.
    std::string Text(const std::string& bufferUri = {}) const
    {
        nlohmann::json d = doc;
        if (!bin.empty())
            d["buffers"] = nlohmann::json::array(
                {{{"byteLength", bin.size()},
                  {"uri", bufferUri.empty() ? "data:application/octet-stream;base64," + Base64(bin) : bufferUri}}});
        return d.dump();
    }

    /// The .glb bytes: the JSON chunk and the buffer as its BIN chunk.
    std::vector<std::uint8_t> Glb() const
    {
        nlohmann::json d = doc;
        if (!bin.empty()) d["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});
        std::string json = d.dump();
        while (json.size() % 4) json += ' ';
        std::vector<std::uint8_t> body(bin);
        while (body.size() % 4) body.push_back(0);
        std::vector<std::uint8_t> out;
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        u32(2);
        u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + body.size()));
        u32(static_cast<std::uint32_t>(json.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), json.begin(), json.end());
        u32(static_cast<std::uint32_t>(body.size()));
        u32(0x004E4942);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    static std::string Base64(const std::vector<std::uint8_t>& data)
    {
        static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < data.size(); i += 3) {
            std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
            if (i + 1 < data.size()) v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
            if (i + 2 < data.size()) v |= data[i + 2];
            out += kDigits[(v >> 18) & 63];
            out += kDigits[(v >> 12) & 63];
            out += i + 1 < data.size() ? kDigits[(v >> 6) & 63] : '=';
            out += i + 2 < data.size() ? kDigits[v & 63] : '=';
        }
        return out;
    }
};

} // namespace spytest
