#include "engine/content/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace spy {

using nlohmann::json;

namespace {} // namespace

bool NestsDeeperThan(const json& doc, std::size_t levels)
{
    std::vector<std::pair<const json*, std::size_t>> stack{{&doc, 1}};
    while (!stack.empty()) {
        auto [value, depth] = stack.back();
        stack.pop_back();
        if (!value->is_structured()) continue;
        if (depth > levels) return true;
        for (const json& child : *value)
            if (child.is_structured()) stack.emplace_back(&child, depth + 1);
    }
    return false;
}

std::string DescribeJsonValue(const json& value)
{
    constexpr std::size_t kShownBytes = 64;
    switch (value.type()) {
    case json::value_t::array: return fmt::format("an array of {} values", value.size());
    case json::value_t::object: return fmt::format("an object of {} keys", value.size());
    case json::value_t::string: {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.size() <= kShownBytes) return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
        // Cut on a character boundary, so the excerpt stays the text it was.
        std::size_t cut = kShownBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        return fmt::format("{}... ({} bytes)",
                           json(text.substr(0, cut)).dump(-1, ' ', false, json::error_handler_t::replace), text.size());
    }
    default: return value.dump();
    }
}

Result<json> ParseJsonText(const std::string& text, const std::string& shown)
{
    // The parser itself does not recurse; the depth check keeps later recursive walks (copies,
    // comparisons, dumps) within the stack.
    json doc = json::parse(text, nullptr, false, true);
    if (!doc.is_discarded() && NestsDeeperThan(doc, kMaxJsonDepth))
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

Result<std::string> ReadRegularFile(const std::filesystem::path& file, const std::string& shown)
{
    // Opening a FIFO for reading waits for a writer, so the open itself must not block; the
    // type is then checked on what was opened, not on the name, which may change meanwhile.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return MakeError(fmt::format("{}: cannot open the file: {}", shown, std::strerror(errno)));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return MakeError(fmt::format("{}: cannot read the file: {}", shown, std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        return MakeError(fmt::format("{}: not a regular file (a FIFO, a device or a folder); content files are plain "
                                     "files",
                                     shown));
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return MakeError(fmt::format("{}: cannot read the file: {}", shown, std::strerror(errno)));
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

Result<json> ParseJsonFile(const std::filesystem::path& file, const std::string& shown)
{
    auto text = ReadRegularFile(file, shown);
    if (!text) return text.GetError();
    return ParseJsonText(text.Value(), shown);
}

} // namespace spy
