#pragma once

#include <string>

#include "engine/core/Result.h"

namespace spy {

/// A shared library loaded while the program runs, for what only some commands need (sound,
/// text, the network, the emulator's server): the program starts without loading it. A library
/// once loaded stays loaded until the process ends, since threads and callbacks of it may run.
class SharedLibrary {
public:
    /// Loads `file`: a file name the system's loader searches for, or a path. The error names
    /// the file and says why it could not be loaded.
    static Result<SharedLibrary> Open(const std::string& file);

    /// Points `function` at the library's `name`; false (and `function` null) if it has none.
    template <class F>
    bool Bind(F*& function, const char* name) const
    {
        function = reinterpret_cast<F*>(Symbol(name));
        return function != nullptr;
    }
    /// The address of `name` in the library, or nullptr.
    void* Symbol(const char* name) const;
    const std::string& File() const { return m_file; }

private:
    SharedLibrary(void* handle, std::string file) : m_handle(handle), m_file(std::move(file)) {}

    void* m_handle = nullptr;
    std::string m_file;
};

/// The folder of the running program's own file; empty if it cannot be told.
std::string ProgramFolder();

} // namespace spy
