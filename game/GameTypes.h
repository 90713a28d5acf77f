#pragma once

/// Registers every component and asset type of the game with the type registry, so the
/// content loader can find them by name. Safe to call more than once.
void RegisterGameTypes();
