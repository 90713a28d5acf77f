#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace spy {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

/// "info", "warning" or "error": the names the scenario report uses.
std::string_view LogLevelName(LogLevel level);

/// The platform log. Texts are UTF-8 and kept exactly as given; safe to call from any thread.
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

/// Whether lines are echoed to stderr (on by default; tests and the scenario runner turn it off).
void SetEcho(bool echo);
} // namespace Log

/// Records every log line written while it lives, in order, from every thread.
/// Captures nest: each one sees the lines written during its own lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::size_t Count(LogLevel level, std::string_view text) const;
    /// Lines of the given level that contain the fragment.
    std::size_t CountContaining(LogLevel level, std::string_view fragment) const;
    void Clear();

    struct Sink;

private:
    Sink* m_sink;
};

} // namespace spy
