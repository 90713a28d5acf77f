/*
 * Finds a text field of a sibling component by its type and field names, and overwrites it with
 * the entry for a language key. OnCreate does this once with the current language; between
 * OnEnable and OnDisable the same method listens for language changes. The lookup is repeated at
 * each write, so no pointer to the component is kept.
 */
#include "game/Scripts/Core/Main/Utility/Tracker/MultiLanguageFieldTracker.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::Utility::Tracker {

using Model::GlobalSetting;

SPY_DEFINE_TYPE(MultiLanguageFieldTracker)
{
    t.Field<&MultiLanguageFieldTracker::Component>("Component");
    t.Field<&MultiLanguageFieldTracker::Field>("Field");
    t.Field<&MultiLanguageFieldTracker::LanguageValue>("LanguageValue");
}

void MultiLanguageFieldTracker::OnCreate()
{
    // The player's stored language, whichever object of the scene is made first.
    GlobalSetting::InitializeSetting();
    OverwriteFieldData(GlobalSetting::CurrentLanguage);
}

void MultiLanguageFieldTracker::OnEnable()
{
    // Must name the same method and object as the call in OnDisable, which takes this subscription
    // off again.
    GlobalSetting::LanguageChangeAction.Subscribe<&MultiLanguageFieldTracker::OverwriteFieldData>(this);
}

void MultiLanguageFieldTracker::OnDisable()
{
    GlobalSetting::LanguageChangeAction.Unsubscribe<&MultiLanguageFieldTracker::OverwriteFieldData>(this);
}

std::string* MultiLanguageFieldTracker::TargetField(spy::Component*& target)
{
    // One flag covers both kinds of failure and is not cleared here, so after the first error
    // later failures return nullptr silently.
    auto fail = [&](const std::string& why) -> std::string* {
        if (!m_reported) spy::Log::Error(fmt::format("MultiLanguageFieldTracker on \"{}\": {}", Owner().Path(), why));
        m_reported = true;
        return nullptr;
    };
    const spy::TypeInfo* type = spy::TypeRegistry::Find(Component);
    target = type ? Owner().GetComponent(*type) : nullptr;
    if (!target) return fail(fmt::format("no component \"{}\" on the object", Component));
    const spy::FieldInfo* field = target->GetType().FindField(Field);
    // The string check is what makes the cast below valid; a state member is refused even if it
    // holds text.
    if (!field || field->state || field->type->kind != spy::FieldKind::String)
        return fail(fmt::format("\"{}\" has no text field \"{}\"", Component, Field));
    return static_cast<std::string*>(field->address(static_cast<spy::Object*>(target)));
}

void MultiLanguageFieldTracker::OverwriteFieldData(const std::string& languageKey)
{
    const std::string* text = Model::FindText(LanguageValue, languageKey);
    // A language without an entry leaves the field with its previous text, and unlike a failed
    // lookup it is logged every time.
    if (!text) {
        spy::Log::Error(Owner().Name() + " not contain" + languageKey);
        return;
    }
    spy::Component* target = nullptr;
    std::string* field = TargetField(target);
    if (!field) return;
    *field = *text;
    // A label's renderers cache its text by version.
    if (auto* label = dynamic_cast<spy::TextLabel*>(target)) label->MarkChanged();
}

} // namespace Scripts::Core::Main::Utility::Tracker
