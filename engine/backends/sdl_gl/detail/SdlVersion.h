#pragma once

#include <string>

namespace spy {

/// "SDL 2.x.y" of the library the front end runs on.
std::string SdlVersionText();

} // namespace spy
