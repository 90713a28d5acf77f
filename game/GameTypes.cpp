/*
 * Hands the type descriptions of the game's components and data types to the engine's type
 * registry, in one pass over a fixed list. The pass runs once per process, however often the
 * function is called.
 */
#include "game/GameTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/hints/MagnifierController.h"
#include "game/hints/MagnifierData.h"
#include "game/hints/MagnifierUIManager.h"
#include "game/play/ClickData.h"
#include "game/play/ClickUIManager.h"
#include "game/play/GameFinishManager.h"
#include "game/play/HiddenObject.h"
#include "game/play/HiddenObjectManager.h"
#include "game/play/LevelButton.h"
#include "game/play/LevelMenuManager.h"
#include "game/play/SoundManager.h"
#include "game/play/UIPanelAnimation.h"
#include "game/reward/DailyRewardManager.h"
#include "game/reward/FirebaseTimeManager.h"
#include "game/reward/WorldTimeAPI.h"
#include "game/services/Analytics/GameAnalytics.h"

void RegisterGameTypes()
{
    // The flag is set before the loop, so a later call returns at once and no type is handed over
    // twice. It is a plain bool without locking, so calls must not overlap on several threads.
    static bool done = false;
    if (done) return;
    done = true;
    // The list holds pointers, which spares copying the descriptions into the initializer list. A
    // new type has to be added here for this pass to include it.
    for (const spy::TypeInfo* t : {
             &ClickData::StaticType(),
             &ClickUIManager::StaticType(),
             &HiddenObject::StaticType(),
             &SoundManager::StaticType(),
             &HiddenObjectManager::StaticType(),
             &UIPanelAnimation::StaticType(),
             &GameFinishManager::StaticType(),
             &LevelButton::StaticType(),
             &LevelMenuManager::StaticType(),
             &Scripts::Core::Main::System::CameraView3D::StaticType(),
             &MagnifierData::StaticType(),
             &MagnifierUIManager::StaticType(),
             &MagnifierController::StaticType(),
             &Analytics::GameAnalytics::StaticType(),
             &FirebaseTimeManager::StaticType(),
             &WorldTimeAPI::StaticType(),
             &DailyRewardManager::StaticType(),
         })
        spy::TypeRegistry::Register(*t);
}
