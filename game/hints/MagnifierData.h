#pragma once

#include <cstdint>

#include "engine/core/Asset.h"
#include "engine/core/DataAsset.h"
#include "engine/core/NotificationList.h"

/// The persistent stock of magnifier hints; every change is stored and saved at once.
class MagnifierData : public spy::DataAsset {
    SPY_TYPE(MagnifierData, spy::DataAsset)

    /// The current stock; 5 when nothing is stored yet.
    std::int32_t magnifierUses = 5;
    /// Raised after every change made through UseMagnifier or AddMagnifier.
    spy::NotificationList<> OnMagnifierUsesChanged;
    static constexpr const char* MagnifierKey = "MagnifierUses";

    /// Reads the stored stock (5 when nothing is stored); writes nothing.
    void OnEnable() override;
    /// Spends one magnifier; nothing at all with an empty stock.
    void UseMagnifier();
    /// Adds `amount` (callers pass positive amounts); the sum never wraps past the 32-bit range.
    void AddMagnifier(std::int32_t amount);

private:
    void Store();
};
