/*
 * Turns pointer input into taps and taps into finds or misses, and keeps the counts and the combo
 * that follow from them. EveryFrame filters out drags, presses on UI and finished levels, then
 * casts a ray: a hidden object runs its own animation, while any other collider goes straight to
 * UpdateProgress as a miss. UpdateProgress changes the counts and sets off labels, combo bonuses,
 * feedback and the completion check. Objects must be in objectCounts through RegisterObject first,
 * because that map decides which finds count and when the level is complete.
 */
#include "game/play/HiddenObjectManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SaturatingAdd.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UIInput.h"
#include "game/play/GameFinishManager.h"
#include "game/play/HiddenObject.h"
#include "game/play/UIPanelAnimation.h"

using namespace spy;

Handle<HiddenObjectManager> HiddenObjectManager::Instance;

SPY_DEFINE_TYPE(HiddenObjectManager)
{
    t.Required<&HiddenObjectManager::gameFinishManager>("gameFinishManager");
    t.Field<&HiddenObjectManager::remainingObjectsText>("remainingObjectsText");
    t.Field<&HiddenObjectManager::comboCounterText>("comboCounterText");
    t.Field<&HiddenObjectManager::availableClicksText>("availableClicksText");
    t.Required<&HiddenObjectManager::clickData>("clickData");
    t.Field<&HiddenObjectManager::outOfClicksPanel>("outOfClicksPanel");
    t.Field<&HiddenObjectManager::clickThreshold>("clickThreshold");
    t.State<&HiddenObjectManager::initialClickPosition>("initialClickPosition");
    t.State<&HiddenObjectManager::isDragging>("isDragging");
    t.Field<&HiddenObjectManager::missFeedbackPanel>("missFeedbackPanel");
    t.Field<&HiddenObjectManager::missFeedbackFadeDuration>("missFeedbackFadeDuration");
    t.Field<&HiddenObjectManager::missFeedbackVisibleTime>("missFeedbackVisibleTime");
    t.Field<&HiddenObjectManager::missFeedbackScaleAmount>("missFeedbackScaleAmount");
    t.Field<&HiddenObjectManager::missFeedbackScaleSpeed>("missFeedbackScaleSpeed");
    t.Field<&HiddenObjectManager::foundFeedbackPanel>("foundFeedbackPanel");
    t.Field<&HiddenObjectManager::feedbackFlyDuration>("feedbackFlyDuration");
    t.Field<&HiddenObjectManager::startScaleAmount>("startScaleAmount");
    t.Field<&HiddenObjectManager::endScaleAmount>("endScaleAmount");
    t.Field<&HiddenObjectManager::targetObjectForFeedback>("targetObjectForFeedback");
    t.Field<&HiddenObjectManager::missSound>("missSound");
    t.Field<&HiddenObjectManager::audioSource>("audioSource");
    t.Field<&HiddenObjectManager::curveIntensity>("curveIntensity");
    t.State<&HiddenObjectManager::totalObjects>("totalObjects");
    t.State<&HiddenObjectManager::remainingObjects>("remainingObjects");
    t.State<&HiddenObjectManager::comboCount>("comboCount");
}

namespace {

void SetLabel(TextLabel* label, std::int64_t value)
{
    if (label) label->SetText(fmt::format("{}", value));
}

/// Where a screen point lands on the canvas that contains the panel, in the local coordinates
/// of the canvas's object, seen through the canvas's camera; false only without a canvas. When
/// the point misses the canvas's plane the feedback still runs, from the canvas's origin.
bool ToCanvasPoint(UIRect& panelRect, Vec3 screenPosition, Vec2& local)
{
    Canvas* canvas = panelRect.Owner().GetComponentInParent<Canvas>();
    if (!canvas) return false;
    local = Vec2(0.0f);
    ScreenPointToLocalPointOfObject(canvas->Owner(), Vec2(screenPosition), canvas->EventCamera(), local);
    return true;
}

} // namespace

void HiddenObjectManager::OnCreate() { ClaimSingleInstance(Instance, this); }

void HiddenObjectManager::OnStart()
{
    ClickData* data = clickData.Get();
    // Without click data nothing is subscribed, and EveryFrame returns at once too, so no tap is
    // handled.
    if (!data) {
        Log::Error("ClickData не назначен в HiddenObjectManager!");
        return;
    }
    // The label is filled once by hand, because the event reports only later changes.
    UpdateAvailableClicksText();
    data->OnClicksChanged.Subscribe<&HiddenObjectManager::UpdateAvailableClicksText>(this);
    eventSystem = UIEventSystem::Current();
    graphicRaycaster = nullptr;
    // This raycaster is the fallback that IsPointerOverUIObject uses when there is no event
    // system.
    if (Canvas* canvas = World::Current().FindFirst<Canvas>()) graphicRaycaster = canvas->GetComponent<UIRaycaster>();
    if (SceneObject* miss = missFeedbackPanel.Get()) miss->SetActive(false);
    if (SceneObject* found = foundFeedbackPanel.Get()) found->SetActive(false);
}

void HiddenObjectManager::OnDestroy()
{
    // The click data is not owned by this component, so the subscription made in OnStart has to be
    // withdrawn before the component goes.
    if (ClickData* data = clickData.Get())
        data->OnClicksChanged.Unsubscribe<&HiddenObjectManager::UpdateAvailableClicksText>(this);
}

Vec3 HiddenObjectManager::PointerPosition() const { return Vec3(InputState::Current().PointerPosition(), 0.0f); }

void HiddenObjectManager::EveryFrame()
{
    ClickData* data = clickData.Get();
    if (!data) return;
    const InputState& input = InputState::Current();
    Vec3 pointer = PointerPosition();
    if (input.PointerDown()) {
        initialClickPosition = pointer;
        isDragging = false;
    }
    // The flag stays set until the next press: with a threshold of 10, moving 15 away and back
    // again still makes the gesture a drag, not a tap.
    if (input.PointerHeld() && glm::distance(pointer, initialClickPosition) > clickThreshold) isDragging = true;
    if (!input.PointerUp()) return;
    if (IsPointerOverUIObject() || isDragging) return;
    // Once the finish panel is up the level is over: taps on the scene behind it cost nothing.
    if (GameFinishManager* finish = gameFinishManager.Get(); finish && finish->IsLevelFinished()) return;
    // The budget is checked before the ray is cast, so with no clicks left even a tap on a hidden
    // object only opens the panel.
    if (data->availableClicks <= 0) {
        ShowOutOfClicksCanvas();
        return;
    }
    Camera* camera = Camera::Main();
    if (!camera) return;
    RaycastHit hit;
    // A ray that meets no collider costs nothing; a miss needs a collider without a HiddenObject.
    if (!PhysicsWorld::Current().Raycast(camera->ScreenPointToRay(Vec2(pointer)), hit, PhysicsWorld::kUnlimited,
                                         PhysicsWorld::kDefaultRaycastLayers))
        return;
    // The component is looked up on the collider's own scene object, so the two must sit together.
    // A find is not counted here: the object reports it itself.
    if (HiddenObject* found = hit.collider->Owner().GetComponent<HiddenObject>())
        StartRoutine(HandleObjectClick(found));
    else
        UpdateProgress("miss", false);
}

bool HiddenObjectManager::IsPointerOverUIObject()
{
    // A press that went down on a button belongs to the button, also when its click has just
    // hidden it (the tutorial's play button, a panel's close button): the scene never gets it.
    if (UIInput* ui = UIInput::Find(); ui && ui->PressWentDownOnUI()) return true;
    const InputState& input = InputState::Current();
    Vec2 position = input.TouchCount() > 0 ? input.GetTouch(0).position : input.MousePosition();
    // UI on any canvas blocks the tap, not only on the canvas captured on start.
    if (UIEventSystem* events = eventSystem.Get()) return events->IsPointerOverUI(position);
    UIRaycaster* raycaster = graphicRaycaster.Get();
    if (!raycaster) return false;
    // Cleared first, so that hits left from an earlier query cannot block this tap.
    m_uiHits.clear();
    raycaster->Raycast(position, m_uiHits);
    return !m_uiHits.empty();
}

FrameRoutine HiddenObjectManager::HandleObjectClick(HiddenObject* hitObject)
{
    // The object may be destroyed while its animation runs, so it is resolved again through the
    // handle after the wait. It is hidden here only if it is still visible by then.
    Handle<HiddenObject> target(hitObject);
    co_await StartRoutine(hitObject->AnimateObjectAndHide());
    if (HiddenObject* o = target.Get(); o && o->IsVisible()) o->Owner().SetActive(false);
}

void HiddenObjectManager::UpdateProgress(std::string objectType, bool hit)
{
    // The "miss" that EveryFrame passes is normally no registered kind and takes the last branch.
    // Any other unregistered name changes nothing.
    auto it = objectCounts.find(objectType);
    if (it != objectCounts.end()) {
        if (hit) {
            it->second.found = SaturatingAdd(it->second.found, 1);
            remainingObjects = SaturatingAdd(remainingObjects, -1);
            comboCount = SaturatingAdd(comboCount, 1);
            UpdateComboCounterText();
            // The combo has to be raised before this call, since the milestone is judged on the
            // count that includes the current find.
            CheckComboMilestone();
            ShowFoundFeedback(PointerPosition());
        } else {
            MissSteps();
        }
        UpdateCounterText(objectType);
        UpdateRemainingObjectsText();
        // Completion is checked last, so the counters already show the final find when the finish
        // panel opens.
        CheckLevelCompletion();
    } else if (objectType == "miss") {
        MissSteps();
    }
}

void HiddenObjectManager::MissSteps()
{
    // The combo is lost even without click data; only the cost and the feedback depend on it.
    comboCount = 0;
    UpdateComboCounterText();
    ClickData* data = clickData.Get();
    if (!data) return;
    // ChangeClicks raises OnClicksChanged, and that rewrites the clicks label, so this method does
    // not do it.
    data->ChangeClicks(-1);
    // One of the two reactions follows, judged on the budget after the cost: going from 2 to 1
    // shows the miss feedback, going from 1 to 0 opens the out-of-clicks panel.
    if (data->availableClicks > 0) ShowMissFeedback(PointerPosition());
    if (data->availableClicks <= 0) ShowOutOfClicksCanvas();
}

void HiddenObjectManager::CheckComboMilestone()
{
    const std::int32_t c = comboCount;
    std::int32_t bonus = 0;
    // The largest step is tested first because its multiples also match smaller ones: 20 earns 10
    // and not 2 or 1, and 30 fails the test for 20 but passes the one for 15 and earns 5. A combo
    // of 0 would pass the first test, so this must run only after a find has raised the count.
    if (c % 20 == 0)
        bonus = 10;
    else if (c % 15 == 0)
        bonus = 5;
    else if (c % 10 == 0)
        bonus = 2;
    else if (c % 5 == 0)
        bonus = 1;
    if (bonus > 0)
        if (ClickData* data = clickData.Get()) data->ChangeClicks(bonus);
}

void HiddenObjectManager::CheckLevelCompletion()
{
    // A single kind with objects left keeps the level open. An empty map would pass as complete,
    // but UpdateProgress gets here only after finding a registered kind in it.
    for (const auto& [kind, record] : objectCounts)
        if (record.found < record.total) return;
    if (GameFinishManager* finish = gameFinishManager.Get()) finish->EndLevel();
}

void HiddenObjectManager::RegisterObject(HiddenObject* obj, std::string objectType)
{
    if (!obj) return;
    auto it = objectCounts.find(objectType);
    if (it != objectCounts.end()) {
        it->second.total = SaturatingAdd(it->second.total, 1);
        it->second.objects.emplace_back(obj);
    } else {
        // The first object of a kind chooses the counter element for all of them; the
        // uiElementName of later ones is not read.
        ObjectTypeInfo record;
        record.total = 1;
        record.objects.emplace_back(obj);
        record.uiElement = World::Current().FindObject(obj->uiElementName);
        objectCounts.emplace(objectType, std::move(record));
    }
    totalObjects = SaturatingAdd(totalObjects, 1);
    // Registration is expected to be over before the first find, since this sets the remaining
    // count back to the full total.
    remainingObjects = totalObjects;
    UpdateCounterText(objectType);
    UpdateRemainingObjectsText();
}

void HiddenObjectManager::UpdateCounterText(const std::string& objectType)
{
    auto it = objectCounts.find(objectType);
    if (it == objectCounts.end()) return;
    SceneObject* element = it->second.uiElement.Get();
    // The counter element is optional: finds are still counted when no scene object had the given
    // name.
    if (!element) return;
    if (TextLabel* label = element->GetComponentInChildren<TextLabel>())
        label->SetText(fmt::format("{}/{}", it->second.found, it->second.total));
}

void HiddenObjectManager::UpdateRemainingObjectsText() { SetLabel(remainingObjectsText.Get(), remainingObjects); }

void HiddenObjectManager::UpdateComboCounterText() { SetLabel(comboCounterText.Get(), comboCount); }

void HiddenObjectManager::UpdateAvailableClicksText()
{
    if (ClickData* data = clickData.Get()) SetLabel(availableClicksText.Get(), data->availableClicks);
}

void HiddenObjectManager::ShowMissFeedback(Vec3 screenPosition)
{
    ClickData* data = clickData.Get();
    SceneObject* panel = missFeedbackPanel.Get();
    if (!data || data->availableClicks <= 0 || !panel) return;
    AudioClip* clip = missSound.Get();
    // The sound comes before the placement checks, so a miss is still heard when the panel has no
    // rectangle or no canvas.
    if (AudioSource* source = audioSource.Get(); clip && source) source->PlayOneShot(clip);
    UIRect* rect = panel->GetComponent<UIRect>();
    Vec2 local;
    if (!rect || !ToCanvasPoint(*rect, screenPosition, local)) return;
    rect->SetAnchoredPosition(local);
    StartRoutine(FadeAndScaleFeedback(rect));
}

FrameRoutine HiddenObjectManager::FadeAndScaleFeedback(UIRect* panelRect)
{
    // The coroutine runs on over many frames, so it holds handles; apply skips whatever has been
    // destroyed in the meantime.
    Handle<SceneObject> panel(&panelRect->Owner());
    panel->SetActive(true);
    FadeGroup* group = panel->GetComponent<FadeGroup>();
    if (!group) group = panel->AddComponent<FadeGroup>();
    Handle<FadeGroup> fade(group);
    auto apply = [&](float alpha, float scale) {
        if (FadeGroup* g = fade.Get()) g->alpha = alpha;
        if (SceneObject* p = panel.Get()) p->SetLocalScale(Vec3(scale));
    };
    // Set in the same step that activates the panel, so it does not appear at full size before the
    // fade begins.
    apply(0.0f, 0.0f);
    const float speed = missFeedbackScaleSpeed;
    float t = 0.0f;
    // A fade clock that does not run forward would never end, so such a flash skips its fades.
    if (speed > 0.0f) {
        // The speed scales the fade clock: a duration of 0.5 at speed 2 takes about 0.25 s. A
        // duration of 0 or less skips the loop, which also keeps the division from meeting zero.
        while (t < missFeedbackFadeDuration) {
            float k = std::clamp(t / missFeedbackFadeDuration, 0.0f, 1.0f);
            apply(k, missFeedbackScaleAmount * k);
            t += Time().DeltaTime() * speed;
            co_await NextFrame{};
        }
    }
    // This pause is in plain seconds; the speed does not shorten it.
    co_await WaitSeconds{missFeedbackVisibleTime};
    t = 0.0f;
    if (speed > 0.0f) {
        while (t < missFeedbackFadeDuration) {
            // The same ramp runs backwards here: k = 0.25 gives an alpha of 0.75 and three
            // quarters of the full scale.
            float k = std::clamp(t / missFeedbackFadeDuration, 0.0f, 1.0f);
            apply(1.0f - k, missFeedbackScaleAmount * (1.0f - k));
            t += Time().DeltaTime() * speed;
            co_await NextFrame{};
        }
    }
    apply(0.0f, 0.0f);
    if (SceneObject* miss = missFeedbackPanel.Get()) miss->SetActive(false);
}

void HiddenObjectManager::ShowFoundFeedback(Vec3 screenPosition)
{
    SceneObject* panel = foundFeedbackPanel.Get();
    if (!panel) return;
    UIRect* rect = panel->GetComponent<UIRect>();
    Vec2 p;
    if (!rect || !ToCanvasPoint(*rect, screenPosition, p)) return;
    rect->SetAnchoredPosition(p);
    // The scale is set before activation, so the panel first shows at its starting size and not at
    // the size the last flight left.
    panel->SetLocalScale(Vec3(startScaleAmount));
    panel->SetActive(true);
    StartRoutine(FlyAndScaleToTarget(rect, p));
}

FrameRoutine HiddenObjectManager::FlyAndScaleToTarget(UIRect* panelRect, Vec2 start)
{
    SceneObject* targetObject = targetObjectForFeedback.Get();
    UIRect* targetRect = targetObject ? targetObject->GetComponent<UIRect>() : nullptr;
    if (!targetRect) co_return;
    Handle<UIRect> rect(panelRect);
    // The target's position is passed on as a screen point without a camera and converted to the
    // local space of the panel's parent. Without a parent rectangle, or when the conversion fails,
    // the unconverted position is used.
    Vec2 end(targetRect->Owner().Position());
    if (UIRect* parent = panelRect->ParentRect()) {
        Vec2 local;
        if (ScreenPointToLocalPointInRectangle(*parent, end, nullptr, local)) end = local;
    }
    // The control point of a quadratic Bezier curve, shifted from the midpoint by curveIntensity
    // in y. From (0, 0) to (200, 0) with an intensity of 100 it is (100, 100), and the path passes
    // through (100, 50) halfway.
    const Vec2 control = (start + end) * 0.5f + Vec2(0.0f, curveIntensity);
    float elapsed = 0.0f;
    while (elapsed < feedbackFlyDuration) {
        float t = std::clamp(elapsed / feedbackFlyDuration, 0.0f, 1.0f);
        // Smoothstep easing starts and ends the flight gently: t = 0.25 gives u of about 0.16,
        // while 0.5 stays 0.5. Position and scale share u, so they arrive together.
        float u = 3.0f * t * t - 2.0f * t * t * t;
        Vec2 position = (1.0f - u) * (1.0f - u) * start + 2.0f * u * (1.0f - u) * control + u * u * end;
        if (UIRect* r = rect.Get()) {
            r->SetAnchoredPosition(position);
            r->Owner().SetLocalScale(Vec3(startScaleAmount + (endScaleAmount - startScaleAmount) * u));
        }
        elapsed += Time().DeltaTime();
        co_await NextFrame{};
    }
    // The last pass of the loop falls short of u = 1, so the exact end values are set here. A
    // duration of 0 comes straight to this point.
    if (UIRect* r = rect.Get()) {
        r->SetAnchoredPosition(end);
        r->Owner().SetLocalScale(Vec3(endScaleAmount));
    }
    if (SceneObject* found = foundFeedbackPanel.Get()) found->SetActive(false);
}

void HiddenObjectManager::ShowOutOfClicksCanvas()
{
    Log::Info("Клики закончились!");
    SceneObject* panel = outOfClicksPanel.Get();
    if (!panel) return;
    // A panel with its own opening animation is opened through it; one without is simply
    // activated.
    if (UIPanelAnimation* animation = panel->GetComponent<UIPanelAnimation>())
        animation->OpenPanel();
    else
        panel->SetActive(true);
}

void HiddenObjectManager::CloseOutOfClicksCanvas() { UIPanelAnimation::ClosePanelOf(outOfClicksPanel.Get()); }
