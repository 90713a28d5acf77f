/*
 * Replaces the text and advances the version only when the string differs, so repeating the same
 * text leaves renderers' caches valid.
 */
#include "engine/ui/TextLabel.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(TextLabel)
{
    t.Field<&TextLabel::text>("text");
    t.Field<&TextLabel::fontSize>("fontSize");
    t.Field<&TextLabel::alignment>("alignment");
    t.Operation<&TextLabel::SetText>("SetText");
}

void TextLabel::SetText(std::string value)
{
    if (value == text) return;
    text = std::move(value);
    ++m_version;
}

} // namespace spy
