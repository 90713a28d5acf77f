"""Garden: a flat picture level of the game's own play system."""
from .common import *  # noqa: F401,F403


def garden():
    """A flat picture level: a garden seen through an orthographic camera, with keys hidden in it."""
    keys = [(-7.5, -2.2), (-2.0, 1.4), (3.1, -3.6), (6.6, 0.6), (8.9, -1.2)]
    objects = [
        {"name": "Main Camera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 5.12, "backgroundColor": [0, 0, 0, 1]}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "Picture", "position": [0, 0, 1], "components": [{"type": "SpriteRenderer", "sprite": "textures/garden.png"},
                                                                  {"type": "BoxCollider", "size": [20.48, 10.24, 0.1]}]},
        {"name": "SoundManager", "components": [{"type": "SoundManager"}, {"type": "AudioSource", "clip": "sounds/find.wav"}]},
        {"name": "Manager", "components": [
            {"type": "HiddenObjectManager", "clickData": "Data/ClickData", "gameFinishManager": "Manager",
             "remainingObjectsText": "Canvas/Remaining", "availableClicksText": "Canvas/Clicks",
             "missFeedbackPanel": "Canvas/MissPanel", "missSound": "sounds/miss.wav", "audioSource": "Manager"},
            {"type": "GameFinishManager", "timeThresholds": [45, 90, 150]},
            {"type": "AudioSource"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UIRaycaster"}], "children": [
            {"name": "KeyCounter", "components": [rect((0, 1), (20, -20), (200, 60), (0, 1))],
             "children": [label("Value", "0/0", size=(200, 40), font=30), label("Title", "Ключи", pos=(0, 30), size=(200, 26),
                                                                               font=18, color=(0.95, 0.85, 0.55, 1))]},
            label("Remaining", "0", (1, 1), (-60, -40), (100, 40), font=30),
            label("Clicks", "10", (1, 1), (-60, -90), (100, 40), font=30),
            image("MissPanel", "textures/miss.png", size=(90, 90), target=False)]},
    ]
    for i, (x, y) in enumerate(keys):
        objects.append({"name": f"Key {i + 1}", "position": [x, y, 0], "rotation": [0, 0, 25 * (i - 2)], "scale": 1.5,
                        "components": [{"type": "SpriteRenderer", "sprite": "textures/key.png", "sortingOrder": 1},
                                       {"type": "BoxCollider", "size": [0.64, 0.32, 0.1]},
                                       {"type": "HiddenObject", "objectType": "Key", "uiElementName": "KeyCounter"}]})
    objects.append(display_tuning())
    return {"objects": objects}
