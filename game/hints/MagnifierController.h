#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/hints/MagnifierData.h"

/// The magnifier button of a 3D level: spends a magnifier to glide the orbit camera to the
/// nearest unfound object and make it blink, or opens the refill panel with an empty stock.
class MagnifierController : public spy::Component {
    SPY_TYPE(MagnifierController, spy::Component)

    spy::Handle<spy::Camera> mainCamera;
    /// Worn while blinking; its "_BaseColor" alpha is animated on a copy per blink.
    spy::Handle<spy::Material> highlightMaterial;
    /// Given after its blink to a highlighted object that wore no material; an object that wore
    /// one gets it back. Required all the same: without it no object blinks.
    spy::Handle<spy::Material> originalMaterial;
    /// Seconds of the blink.
    float highlightDuration = 1.0f;
    spy::Handle<Scripts::Core::Main::System::CameraView3D> cameraView;
    /// Seconds to wait after the first move when no unfound object was in view.
    float moveDelay = 1.0f;
    spy::Handle<MagnifierData> magnifierData;
    spy::Handle<spy::TextLabel> magnifierCounterText;
    spy::Handle<spy::SceneObject> refillCanvas;

    /// The button's press.
    void OnMagnifierClick();
    void UpdateMagnifierCounterUI();
    void ShowRefillCanvas();
    /// Closes the refill panel if it is open (with its animation, if it has one).
    void CloseRefillCanvas();
    /// The scene object of the unfound findable object nearest to the camera among those
    /// whose position is in view, or none.
    spy::SceneObject* FindClosestObjectInView();

protected:
    void OnStart() override;

    /// Turns the orbit camera's goal so that, once it has glided onto `obj`, the object is on the
    /// screen, clear of the UI, and nothing stands between the camera and it: the angles and zoom
    /// of the moment if they give that view, else the nearest angles within the camera's limits
    /// (at this zoom, then the other) that do. False, changing nothing, when no sampled view does.
    bool ChooseClearView(spy::SceneObject& obj);

private:
    /// What a blinking object wore before: its shared material and its own copy, if it had one
    /// (held here while a blink's copy is worn), until the blink that is worn last ends. Blinks
    /// that overlap on one object share the record, so the last to end gives back what the
    /// object wore before the first; one interrupted keeps it for the next.
    struct Worn {
        spy::Handle<spy::Renderer> renderer;
        spy::Handle<spy::Material> shared;
        std::unique_ptr<spy::Material> own;
        /// The copy of the highlight material the latest blink put on.
        spy::Handle<spy::Material> blink;
    };
    Worn* WornBy(const spy::Renderer& renderer);
    /// The record of what `renderer` wears now, taken unless it is still wearing a blink.
    void RememberWorn(spy::Renderer& renderer);
    /// Gives back what the object wore, when `blink` is what it wears now.
    void GiveBackWorn(spy::Renderer& renderer, const spy::Material* blink);

    spy::SceneObject* FindClosestObject(bool inViewOnly);
    /// Whether the camera, posed at `position` and `rotation`, shows `obj` with the way to it clear.
    bool SeesClearly(spy::Camera& camera, spy::Vec3 position, spy::Quat rotation, spy::SceneObject& obj);
    spy::FrameRoutine FindAndHighlightObject();
    spy::FrameRoutine MoveCameraToObject(spy::Vec3 targetPosition);
    spy::FrameRoutine HighlightObject(spy::SceneObject* obj);

    std::vector<Worn> wornBefore;
};
