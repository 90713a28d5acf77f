#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace spytest {

/// The directory on PATH holding `program`, or empty.
std::filesystem::path FindOnPath(const std::string& program);

/// An Xvfb server on a display number it picks itself, stopped when this goes.
class VirtualDisplay {
public:
    /// Starts the server with a desktop of `screen` (WIDTHxHEIGHTxDEPTH); empty Display() if it
    /// could not.
    explicit VirtualDisplay(const std::filesystem::path& xvfb, const std::string& screen = "1280x720x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// ":N", or empty when the server did not start.
    const std::string& Display() const { return m_display; }
    /// Ends the server now (SIGTERM) and waits for it, as a display that goes away would.
    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace spytest
