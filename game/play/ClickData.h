#pragma once

#include <cstdint>

#include "engine/core/Asset.h"
#include "engine/core/DataAsset.h"
#include "engine/core/NotificationList.h"

/// The persistent click budget: spent by misses, paid back by combos, rewards and adverts.
/// Every change is stored and saved at once and announced through OnClicksChanged.
class ClickData : public spy::DataAsset {
    SPY_TYPE(ClickData, spy::DataAsset)

    /// The current budget, 0 or more after any change; 10 for a new player.
    std::int32_t availableClicks = 10;
    /// Raised after every change, also when the value stays the same.
    spy::NotificationList<> OnClicksChanged;
    static constexpr const char* ClicksKey = "AvailableClicks";

    /// Reads the stored budget (10 when nothing is stored yet); writes nothing.
    void OnEnable() override;

    void SetClicks(std::int32_t value);
    std::int32_t GetClicks() const { return availableClicks; }
    void DecreaseClicks() { ChangeClicks(-1); }
    /// Adds `amount`, which may be negative.
    void IncreaseClicks(std::int32_t amount) { ChangeClicks(amount); }
    /// Adds a signed amount; the budget never goes below 0 or wraps past the 32-bit range.
    void ChangeClicks(std::int32_t amount);

private:
    void Store(std::int32_t value);
};
