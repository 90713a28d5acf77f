#pragma once

namespace spy {

/// Registers every UI component type with the type registry, so content can name them.
/// Safe to call more than once.
void RegisterUITypes();

} // namespace spy
