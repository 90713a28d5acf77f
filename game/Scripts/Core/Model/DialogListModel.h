#pragma once

#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/core/UIEvent.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Scripts::Core::Model {

/// One line of a dialog sequence: who speaks, what they say, and what happens with the line.
struct DialogListModel {
    SPY_RECORD_NAMED(DialogListModel, "Scripts.Core.Model.DialogListModel")
    /// The speaker's picture.
    spy::Handle<spy::Sprite> CharacterSprite;
    /// The line, UTF-8.
    std::string Value;
    /// Raised when the line is shown.
    spy::UIEvent<> Event;
};

} // namespace Scripts::Core::Model
