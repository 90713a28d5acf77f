#pragma once

#include "engine/core/Asset.h"

namespace spy {

/// An asset of game data with scene-configured values and run-time state.
/// OnEnable runs once, when the content library has loaded and configured it.
class DataAsset : public Asset {
    SPY_TYPE(DataAsset, Asset)

    virtual void OnEnable() {}

protected:
    DataAsset() = default;
};

} // namespace spy
