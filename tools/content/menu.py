"""The level menu of the game's own play system."""
from .common import *  # noqa: F401,F403


def menu():
    def level_button(index, x):
        stars = []
        for i in range(3):
            stars.append(image(f"Empty{i + 1}", "textures/star_empty.png", pos=(-60 + i * 60, -50), size=(50, 50), target=False))
            stars.append(image(f"Filled{i + 1}", "textures/star_filled.png", pos=(-60 + i * 60, -50), size=(50, 50),
                               target=False, active=False))
        lock = image("Lock", "textures/lock.png", size=(280, 200), color=(1, 1, 1, 0.92),
                     extra=[{"type": "Button", "interactable": False}])
        name = f"Level{index}Button"
        b = image(name, "textures/button.png", pos=(x, 0), size=(280, 200),
                  children=[label("Label", f"Уровень {index}", pos=(0, 40), size=(260, 50), font=32, target=False)] + stars + [lock],
                  extra=[{"type": "Button", "onClick": [listener("Menu", "SceneLoader", "LoadIndex", index)]},
                         {"type": "LevelButton", "levelIndex": index,
                          "emptyStars": [f"Canvas/{name}/Empty{i + 1}" for i in range(3)],
                          "filledStars": [f"Canvas/{name}/Filled{i + 1}" for i in range(3)],
                          "lockedOverlay": f"Canvas/{name}/Lock"}])
        return b
    canvas = {"name": "Canvas", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                             "matchWidthOrHeight": 0.5}, {"type": "UIRaycaster"},
        {"type": "LevelMenuManager", "levelButtons": ["Canvas/Level1Button", "Canvas/Level2Button"]}],
        "children": [label("Title", "Spyglass", pos=(0, 230), size=(800, 100), font=72, color=(0.95, 0.85, 0.55, 1)),
                     label("Subtitle", "Найдите все спрятанные предметы", pos=(0, 160), size=(800, 50), font=28),
                     level_button(1, -180), level_button(2, 180),
                     button("TitleButton", "На титул", (130, -50), (220, 60),
                            [listener("Menu", "SceneLoader", "Load", "Cover")], anchor=(0, 1)),
                     {"name": "Stock", "components": [rect((0.5, 0), (0, 60), (700, 50))],
                      "children": [label("ClicksTitle", "Клики:", pos=(-240, 0), size=(140, 44), font=24, color=(0.95, 0.85, 0.55, 1)),
                                   label("Clicks", "10", pos=(-140, 0), size=(80, 44), font=28),
                                   label("MagnifiersTitle", "Лупы:", pos=(80, 0), size=(140, 44), font=24, color=(0.95, 0.85, 0.55, 1)),
                                   label("Magnifiers", "5", pos=(170, 0), size=(80, 44), font=28)]}]}
    return {"objects": [
        {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "backgroundColor": [0.1, 0.12, 0.2, 1]}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "Menu", "components": [{"type": "SceneLoader"},
                                        {"type": "ClickUIManager", "clickData": "Data/ClickData", "clickCounterText": "Canvas/Stock/Clicks"},
                                        {"type": "MagnifierUIManager", "magnifierData": "Data/MagnifierData",
                                         "magnifierCounterText": "Canvas/Stock/Magnifiers"}]},
        canvas]}
