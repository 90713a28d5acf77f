/*
 * Walks a fixed list of UI component types and passes each one's static type description to the
 * global type registry, keeping no state of its own.
 */
#include "engine/ui/UITypes.h"

#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRect.h"

namespace spy {

void RegisterUITypes()
{
    // The list holds addresses, so the registry receives the very objects StaticType() returns,
    // not copies. A new component type needs its header included above and an entry here, or this
    // function won't register it.
    for (const TypeInfo* type :
         {&UIRect::StaticType(), &Canvas::StaticType(), &CanvasScaler::StaticType(), &UIGraphic::StaticType(),
          &TextLabel::StaticType(), &UIImage::StaticType(), &FadeGroup::StaticType(), &UIRaycaster::StaticType(),
          &UIEventSystem::StaticType(), &Button::StaticType(), &Slider::StaticType(), &ScrollView::StaticType()})
        TypeRegistry::Register(*type);
}

} // namespace spy
