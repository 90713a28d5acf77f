#include "engine/content/JsonFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace spy {

using nlohmann::json;

namespace {

/// The deepest nesting of arrays and objects, walked without recursion.
std::size_t Depth(const json& doc)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const json*, std::size_t>> stack{{&doc, 1}};
    while (!stack.empty()) {
        auto [value, depth] = stack.back();
        stack.pop_back();
        if (!value->is_structured()) continue;
        deepest = std::max(deepest, depth);
        if (deepest > kMaxJsonDepth) break;
        for (const json& child : *value) stack.emplace_back(&child, depth + 1);
    }
    return deepest;
}

} // namespace

Result<json> ParseJsonText(const std::string& text, const std::string& shown)
{
    // The parser itself does not recurse; the depth check keeps later recursive walks (copies,
    // comparisons, dumps) within the stack.
    json doc = json::parse(text, nullptr, false, true);
    if (!doc.is_discarded() && Depth(doc) > kMaxJsonDepth)
        return MakeError(fmt::format("{}: malformed JSON: nested deeper than {} levels", shown, kMaxJsonDepth));
    if (!doc.is_discarded()) return doc;
    // Parse again with exceptions only to get the parser's position in the message. Any json
    // exception can come out of that: a number too large for a double is an out_of_range.
    try {
        json reparsed = json::parse(text, nullptr, true, true);
        (void)reparsed;
    } catch (const json::exception& e) {
        return MakeError(fmt::format("{}: malformed JSON: {}", shown, e.what()));
    }
    return MakeError(fmt::format("{}: malformed JSON", shown));
}

Result<json> ParseJsonFile(const std::filesystem::path& file, const std::string& shown)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(fmt::format("{}: cannot open the file", shown));
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return MakeError(fmt::format("{}: cannot read the file", shown));
    return ParseJsonText(text.str(), shown);
}

} // namespace spy
