#include "app/watch/ReloadBanner.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIClip.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

namespace spy::watch {

namespace {

/// Plate height and text size in canvas units, at the game's reference resolution.
constexpr float kPlateHeight = 30.0f;
constexpr int kFontSize = 18;
/// Wider than any screen, so the text never wraps onto a second line the plate cannot show.
constexpr float kTextWidth = 20000.0f;
/// Error lines can quote a whole file path and more; past this many bytes nothing would show.
constexpr std::size_t kMostBytes = 600;

} // namespace

ReloadBanner::ReloadBanner(World& world, std::string_view objectName) : m_world(world), m_objectName(objectName) {}

void ReloadBanner::Build()
{
    // No UIRaycaster on the canvas: taps pass through to the game below.
    SceneObject* root = SceneObject::Create(m_objectName);
    m_world.KeepAcrossSceneLoads(*root);
    root->AddComponent<UIRect>();
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    // Sized like the game's own HUD, so the line reads the same on a phone and a large window.
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = UIScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vec2(1280.0f, 720.0f);
    scaler->matchWidthOrHeight = 0.5f;

    SceneObject* plate = SceneObject::Create("Plate", root);
    auto* plateRect = plate->AddComponent<UIRect>();
    plateRect->SetAnchors(Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f));
    plateRect->SetPivot(Vec2(0.5f, 1.0f));
    plateRect->SetSizeDelta(Vec2(0.0f, kPlateHeight));
    plateRect->SetAnchoredPosition(Vec2(0.0f));
    auto* image = plate->AddComponent<UIImage>();
    image->color = Vec4(0.12f, 0.03f, 0.03f, 0.9f);
    image->raycastTarget = false;
    plate->AddComponent<UIClip>();

    SceneObject* line = SceneObject::Create("Text", plate);
    auto* lineRect = line->AddComponent<UIRect>();
    lineRect->SetAnchors(Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f));
    lineRect->SetPivot(Vec2(0.0f, 0.5f));
    lineRect->SetSizeDelta(Vec2(kTextWidth, 0.0f));
    lineRect->SetAnchoredPosition(Vec2(10.0f, 0.0f));
    auto* label = line->AddComponent<TextLabel>();
    label->fontSize = kFontSize;
    label->alignment = TextAlignment::MiddleLeft;
    label->color = Vec4(1.0f, 0.86f, 0.8f, 1.0f);
    label->raycastTarget = false;

    m_root = root;
    m_label = label;
}

void ReloadBanner::Show(std::string_view line)
{
    if (!m_root || !m_label) Build();
    std::string text(line.substr(0, line.find('\n')));
    if (text.size() > kMostBytes) {
        // Cut on a character boundary: a UTF-8 continuation byte never starts the cut-off part.
        std::size_t cut = kMostBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        text += "…";
    }
    m_label->SetText(std::move(text));
    m_root->SetActive(true);
}

void ReloadBanner::Hide()
{
    if (m_root) m_root->SetActive(false);
}

bool ReloadBanner::IsShown() const { return m_root && m_root->IsActiveInHierarchy(); }

std::string ReloadBanner::Text() const { return m_label ? m_label->Text() : std::string(); }

} // namespace spy::watch
