#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRect.h"
#include "game/play/ClickData.h"

class GameFinishManager;
class HiddenObject;

/// The search controller of a level: collects the findable objects, turns taps into hits and
/// misses, spends clicks on misses, pays combos back, keeps the level's counters, gives the
/// hit and miss feedback and ends the level when every object is found. One per level scene.
class HiddenObjectManager : public spy::Component {
    SPY_TYPE(HiddenObjectManager, spy::Component)

    /// One kind's count.
    struct ObjectTypeInfo {
        std::int32_t found = 0;
        std::int32_t total = 0;
        std::vector<spy::Handle<HiddenObject>> objects;
        spy::Handle<spy::SceneObject> uiElement;
    };

    /// The live search controller, or none.
    static spy::Handle<HiddenObjectManager> Instance;

    spy::Handle<GameFinishManager> gameFinishManager;
    spy::Handle<spy::TextLabel> remainingObjectsText;
    spy::Handle<spy::TextLabel> comboCounterText;
    spy::Handle<spy::TextLabel> availableClicksText;
    spy::Handle<ClickData> clickData;
    spy::Handle<spy::SceneObject> outOfClicksPanel;
    /// Largest pointer movement in screen pixels during a press that still counts as a tap.
    float clickThreshold = 10.0f;

    spy::Handle<spy::SceneObject> missFeedbackPanel;
    /// Length of each fade of the miss flash, on the fade clock (game time × missFeedbackScaleSpeed).
    float missFeedbackFadeDuration = 0.3f;
    /// Seconds the miss panel stays fully shown.
    float missFeedbackVisibleTime = 0.5f;
    float missFeedbackScaleAmount = 1.3f;
    float missFeedbackScaleSpeed = 4.0f;
    spy::Handle<spy::SceneObject> foundFeedbackPanel;
    /// Seconds of the found panel's flight.
    float feedbackFlyDuration = 0.6f;
    float startScaleAmount = 1.0f;
    float endScaleAmount = 2.0f;
    spy::Handle<spy::SceneObject> targetObjectForFeedback;
    spy::Handle<spy::AudioClip> missSound;
    spy::Handle<spy::AudioSource> audioSource;
    /// Upward bulge of the flight curve, in units of the found panel's parent rectangle.
    float curveIntensity = 100.0f;

    /// Called by each findable object on its start.
    void RegisterObject(HiddenObject* obj, std::string objectType);
    /// A finished found animation reports (its kind, true); a miss is ("miss", false).
    void UpdateProgress(std::string objectType, bool hit);
    /// Closes the out-of-clicks panel if it is open (with its animation, if it has one).
    void CloseOutOfClicksCanvas();

protected:
    void OnCreate() override;
    void OnStart() override;
    void EveryFrame() override;
    void OnDestroy() override;

private:
    void CheckComboMilestone();
    void CheckLevelCompletion();
    void MissSteps();
    void UpdateCounterText(const std::string& objectType);
    void UpdateRemainingObjectsText();
    void UpdateComboCounterText();
    void UpdateAvailableClicksText();
    bool IsPointerOverUIObject();
    spy::FrameRoutine HandleObjectClick(HiddenObject* hitObject);

    void ShowFoundFeedback(spy::Vec3 screenPosition);
    void ShowMissFeedback(spy::Vec3 screenPosition);
    void ShowOutOfClicksCanvas();
    spy::FrameRoutine FadeAndScaleFeedback(spy::UIRect* panelRect);
    spy::FrameRoutine FlyAndScaleToTarget(spy::UIRect* panelRect, spy::Vec2 startPosition);
    spy::Vec3 PointerPosition() const;

    spy::Vec3 initialClickPosition{0.0f};
    bool isDragging = false;
    spy::Handle<spy::UIRaycaster> graphicRaycaster;
    spy::Handle<spy::UIEventSystem> eventSystem;
    std::map<std::string, ObjectTypeInfo> objectCounts;
    std::int32_t totalObjects = 0;
    std::int32_t remainingObjects = 0;
    std::int32_t comboCount = 0;
    std::vector<spy::UIHit> m_uiHits;
};
