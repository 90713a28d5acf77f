#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <fmt/format.h>

namespace spy {

Result<SharedLibrary> SharedLibrary::Open(const std::string& file)
{
    // RTLD_LOCAL keeps the library's names to itself: a second copy of a common dependency
    // cannot take the place of the program's own.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return Error{fmt::format("cannot load {}: {}", file, why ? why : "unknown reason")};
    }
    return SharedLibrary(handle, file);
}

void* SharedLibrary::Symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string out(path, static_cast<std::size_t>(n));
    const std::size_t slash = out.rfind('/');
    return slash == std::string::npos ? std::string() : out.substr(0, slash);
}

} // namespace spy
