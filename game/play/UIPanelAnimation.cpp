/*
 * Plays one clip forwards to open a panel or backwards to close it, then settles the state in a
 * delayed finish step. OpenPanel and ClosePanel both cancel pending finishes, start the clip and
 * schedule the matching finish for its end; without a clip they finish at once. Only the finish
 * steps write isOpen and the shared currentlyOpenPanel, so both lag behind the motion.
 */
#include "game/play/UIPanelAnimation.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

using namespace spy;

Handle<UIPanelAnimation> UIPanelAnimation::currentlyOpenPanel;

SPY_DEFINE_TYPE(UIPanelAnimation)
{
    t.Field<&UIPanelAnimation::anim>("anim");
    t.Field<&UIPanelAnimation::animationClipName>("animationClipName");
    t.Field<&UIPanelAnimation::animationSpeed>("animationSpeed");
    t.Field<&UIPanelAnimation::disableOnClose>("disableOnClose");
    t.State<&UIPanelAnimation::isOpen>("isOpen");
    t.Operation<&UIPanelAnimation::TogglePanel>("TogglePanel");
    t.Operation<&UIPanelAnimation::OpenPanel>("OpenPanel");
    t.Operation<&UIPanelAnimation::ClosePanel>("ClosePanel");
    // OpenPanel and ClosePanel schedule the two finish steps by these names, so the strings here
    // and there must stay equal.
    t.Operation<&UIPanelAnimation::FinishOpening>("FinishOpening");
    t.Operation<&UIPanelAnimation::FinishClosing>("FinishClosing");
}

void UIPanelAnimation::OnCreate()
{
    if (!anim) anim = GetComponent<AnimationPlayer>();
    if (!anim) Log::Error("UIPanelAnimation: AnimationPlayer не найден на объекте " + Owner().Name());
}

float UIPanelAnimation::Speed()
{
    if (animationSpeed > 0.0f) return animationSpeed;
    // A zero speed would divide the finish delay by zero and a negative one would run the
    // clip the wrong way.
    if (!m_warnedSpeed) {
        m_warnedSpeed = true;
        Log::Warning("UIPanelAnimation on " + Owner().Name() + ": animationSpeed must be positive; using 1");
    }
    return 1.0f;
}

// A clip of length 0 still counts as a clip; only a negative result means there is none.
float UIPanelAnimation::ClipLength() const
{
    AnimationPlayer* player = anim.Get();
    AnimationState* state = player ? player->State(animationClipName) : nullptr;
    return state ? state->length : -1.0f;
}

void UIPanelAnimation::OpenPanel()
{
    UIPanelAnimation* open = currentlyOpenPanel.Get();
    if (open && open != this) open->ClosePanel();
    Owner().SetActive(true);
    // A stale finish of an earlier open or close must not hide or mark this opening.
    CancelCalls("FinishOpening");
    CancelCalls("FinishClosing");
    float length = ClipLength();
    if (length < 0.0f) {
        FinishOpening();
        return;
    }
    PlayAnimation(1.0f);
    // The delay follows the playback rate: a 0.5 second clip at speed 2 finishes after 0.25
    // seconds.
    CallLater("FinishOpening", length / Speed());
}

void UIPanelAnimation::ClosePanel()
{
    CancelCalls("FinishOpening");
    CancelCalls("FinishClosing");
    float length = ClipLength();
    if (length < 0.0f) {
        FinishClosing();
        return;
    }
    PlayAnimation(-1.0f);
    CallLater("FinishClosing", length / Speed());
}

void UIPanelAnimation::PlayAnimation(float speed)
{
    AnimationPlayer* player = anim.Get();
    AnimationState* state = player ? player->State(animationClipName) : nullptr;
    if (!state) return;
    state->speed = Speed() * speed;
    // Backward play has to start at the clip's end, since from time 0 a negative speed would have
    // nothing left to play.
    state->time = speed > 0.0f ? 0.0f : state->length;
    player->Play(animationClipName);
}

void UIPanelAnimation::FinishOpening()
{
    isOpen = true;
    currentlyOpenPanel = this;
}

void UIPanelAnimation::FinishClosing()
{
    isOpen = false;
    if (disableOnClose) Owner().SetActive(false);
    // When another panel's opening has replaced this one, its FinishOpening may already have run.
    // Clearing without this check would then forget the panel that is really open.
    if (currentlyOpenPanel.Get() == this) currentlyOpenPanel = nullptr;
}

void UIPanelAnimation::TogglePanel()
{
    if (isOpen)
        ClosePanel();
    else
        OpenPanel();
}

void UIPanelAnimation::ClosePanelOf(SceneObject* panel)
{
    if (!panel || !panel->IsActiveInHierarchy()) return;
    if (UIPanelAnimation* animation = panel->GetComponent<UIPanelAnimation>())
        animation->ClosePanel();
    else
        panel->SetActive(false);
}
