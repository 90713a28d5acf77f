#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace spy {

/// Content loaded once per run and shared by every scene that references it: data assets,
/// clips, materials, sprites, blueprints. Assets live until the world ends.
class Asset : public Object {
    SPY_TYPE(Asset, Object)
    static constexpr TypeCategory kCategory = TypeCategory::Asset;

    /// The content path it was loaded from ("Data/ClickData", "sounds/find.wav"), or empty.
    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

protected:
    Asset() = default;

private:
    std::string m_path;
};

} // namespace spy
