#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/Scripts/Core/Model/MultiLanguageModel.h"

namespace Scripts::Core::Model {

/// One language's picture of a multi-language image.
struct MultiLanguageImageModel : MultiLanguageModel {
    SPY_RECORD_NAMED(MultiLanguageImageModel, "Scripts.Core.Model.MultiLanguageImageModel")
    /// The picture; none shows the image without one.
    spy::Handle<spy::Sprite> Value;
};

} // namespace Scripts::Core::Model
