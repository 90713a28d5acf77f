#!/usr/bin/env python3
"""Writes the shipped content's scene, material and data files (content/*.json).

The scenes are built from primitives; run this after changing it and commit the output.
Sounds and textures are made at build time by GenerateAssets.cpp."""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


# ---------------------------------------------------------------------------------------------
# Shared assets

def materials():
    write("materials/Floor.json", {"type": "Material", "mainTexture": "textures/tiles.png", "mainTextureScale": [4, 4]})
    write("materials/Wall.json", {"type": "Material", "mainTexture": "textures/wallpaper.png", "mainTextureScale": [3, 2]})
    write("materials/Wood.json", {"type": "Material", "mainTexture": "textures/wood.png"})
    write("materials/Sofa.json", {"type": "Material", "color": [0.45, 0.2, 0.25, 1]})
    write("materials/Metal.json", {"type": "Material", "color": [0.75, 0.78, 0.8, 1]})
    write("materials/Counter.json", {"type": "Material", "color": [0.9, 0.9, 0.85, 1]})
    write("materials/Rug.json", {"type": "Material", "color": [0.2, 0.35, 0.55, 1]})
    # Every findable object wears this; the magnifier's blink puts it back afterwards.
    write("materials/Findable.json", {"type": "Material", "color": [0.95, 0.78, 0.35, 1]})
    write("materials/Highlight.json", {"type": "Material", "color": [1.0, 1.0, 0.3, 1], "transparent": True})
    write("Data/ClickData.json", {"type": "ClickData"})
    write("Data/MagnifierData.json", {"type": "MagnifierData"})
    write("anim/OpenClose.json", {"type": "AnimationClip", "name": "OpenClose", "curves": [
        {"path": "", "property": "localScale", "keys": [[0, [0.2, 0.2, 1]], [0.2, [1.08, 1.08, 1]], [0.3, [1, 1, 1]]]}]})


# ---------------------------------------------------------------------------------------------
# Building blocks

def box(name, pos, scale, material, rot=None, collider=True):
    comps = [{"type": "MeshRenderer", "mesh": "builtin/Cube", "material": material}]
    if collider:
        comps.append({"type": "BoxCollider"})
    o = {"name": name, "position": pos, "scale": scale, "components": comps}
    if rot:
        o["rotation"] = rot
    return o


SHAPES = {
    "Cup": ("builtin/Cylinder", {"type": "BoxCollider", "size": [1, 2, 1]}, [0.28, 0.16, 0.28]),
    "Book": ("builtin/Cube", {"type": "BoxCollider"}, [0.45, 0.1, 0.32]),
    "Ball": ("builtin/Sphere", {"type": "SphereCollider"}, [0.32, 0.32, 0.32]),
    "Candle": ("builtin/Capsule", {"type": "CapsuleCollider"}, [0.12, 0.18, 0.12]),
    "Apple": ("builtin/Sphere", {"type": "SphereCollider"}, [0.26, 0.26, 0.26]),
    "Jar": ("builtin/Cylinder", {"type": "BoxCollider", "size": [1, 2, 1]}, [0.22, 0.2, 0.22]),
    "Plate": ("builtin/Cylinder", {"type": "BoxCollider", "size": [1, 2, 1]}, [0.4, 0.03, 0.4]),
    "Spoon": ("builtin/Capsule", {"type": "CapsuleCollider", "direction": 0}, [0.08, 0.3, 0.08]),
}


def findable(name, kind, pos, rot=None):
    mesh, collider, scale = SHAPES[kind]
    o = {"name": name, "position": pos, "scale": scale, "components": [
        {"type": "MeshRenderer", "mesh": mesh, "material": "materials/Findable"},
        dict(collider),
        {"type": "HiddenObject", "objectType": kind, "uiElementName": kind + "Counter"}]}
    if rot:
        o["rotation"] = rot
    return o


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "UIRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def label(name, text, anchor=(0.5, 0.5), pos=(0, 0), size=(200, 40), font=24, color=(1, 1, 1, 1), target=True,
          align="MiddleCenter"):
    return {"name": name, "components": [rect(anchor, pos, size),
                                         {"type": "TextLabel", "text": text, "fontSize": font, "color": list(color),
                                          "raycastTarget": target, "alignment": align}]}


def image(name, sprite=None, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), color=(1, 1, 1, 1), target=True,
          active=True, children=None, extra=None):
    comp = {"type": "UIImage", "color": list(color), "raycastTarget": target}
    if sprite:
        comp["sprite"] = sprite
    o = {"name": name, "components": [rect(anchor, pos, size), comp] + (extra or [])}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def button(name, text, pos, size, on_click, anchor=(0.5, 0.5), sprite="textures/button.png", children=None):
    kids = [label("Label", text, size=size, font=26, target=False)] + (children or [])
    return image(name, sprite, anchor, pos, size, children=kids,
                 extra=[{"type": "Button", "onClick": on_click}])


def listener(obj, comp, op, arg=None):
    l = {"object": obj, "component": comp, "operation": op}
    if arg is not None:
        l["arg"] = arg
    return l


def panel(name, title, size, children, animated=True):
    extra = []
    if animated:
        extra = [{"type": "AnimationPlayer", "clips": ["anim/OpenClose"], "clip": "anim/OpenClose", "playAutomatically": False},
                 {"type": "UIPanelAnimation"}]
    kids = [label("Title", title, pos=(0, size[1] / 2 - 40), size=(size[0] - 40, 50), font=32, target=False)] + children
    return image(name, "textures/panel.png", size=size, active=False, children=kids, extra=extra)


KIND_TITLES = {"Cup": "Чашки", "Book": "Книги", "Ball": "Мячи", "Candle": "Свечи",
               "Apple": "Яблоки", "Jar": "Банки", "Plate": "Тарелки", "Spoon": "Ложки"}


def level_canvas(kinds):
    kids = []
    for i, kind in enumerate(kinds):
        kids.append({"name": kind + "Counter", "components": [rect((0, 1), (20 + i * 175, -20), (165, 70), (0, 1))],
                     "children": [label("Value", "0/0", pos=(0, -12), size=(165, 40), font=30),
                                  label("Title", KIND_TITLES[kind], pos=(0, 20), size=(165, 26), font=18,
                                        color=(0.95, 0.85, 0.55, 1))]})
    stats = [("Remaining", "Осталось", "RemainingText"), ("Combo", "Комбо", "ComboText"), ("Clicks", "Клики", "ClicksText")]
    for i, (name, title, value) in enumerate(stats):
        kids.append({"name": name, "components": [rect((1, 1), (-20, -20 - i * 62), (200, 56), (1, 1))],
                     "children": [label("Title", title, pos=(-40, 0), size=(120, 40), font=20, color=(0.95, 0.85, 0.55, 1)),
                                  label(value, "0", pos=(60, 0), size=(80, 40), font=30)]})
    kids.append(image("MagnifierButton", "textures/magnifier.png", (1, 0), (-80, 80), (110, 110),
                      children=[label("Count", "5", pos=(36, -36), size=(50, 36), font=26, target=False)],
                      extra=[{"type": "Button", "onClick": [listener("Canvas/MagnifierButton", "MagnifierController", "OnMagnifierClick")]},
                             {"type": "MagnifierController", "mainCamera": "Main Camera", "highlightMaterial": "materials/Highlight",
                              "originalMaterial": "materials/Findable", "cameraView": "Main Camera",
                              "magnifierData": "Data/MagnifierData", "magnifierCounterText": "Canvas/MagnifierButton/Count",
                              "refillCanvas": "Canvas/RefillPanel"}]))
    kids.append(image("ZoomButton", "textures/button.png", (1, 0), (-210, 80), (110, 110),
                      children=[label("ZoomIn", "+", size=(110, 110), font=64, target=False),
                                label("ZoomOut", "−", size=(110, 110), font=64, target=False)],
                      extra=[{"type": "Button", "onClick": [listener("Main Camera", "CameraView3D", "ToggleZoomButton")]}]))
    kids.append(image("FoundPanel", "textures/star_filled.png", size=(70, 70), target=False))
    kids.append(image("MissPanel", "textures/miss.png", size=(90, 90), target=False))
    kids.append(panel("OutOfClicksPanel", "Клики закончились!", (520, 280), [
        label("Message", "Сделайте паузу или посмотрите рекламу", pos=(0, 10), size=(460, 60), font=22, target=False),
        button("OkButton", "Понятно", (0, -85), (200, 64),
               [listener("Canvas/OutOfClicksPanel", "UIPanelAnimation", "TogglePanel")])]))
    kids.append(panel("RefillPanel", "Лупы закончились!", (520, 280), [
        label("Message", "Новые лупы можно получить в награду", pos=(0, 10), size=(460, 60), font=22, target=False),
        button("OkButton", "Понятно", (0, -85), (200, 64),
               [listener("Canvas/RefillPanel", "UIPanelAnimation", "TogglePanel")])]))
    stars = [image(f"Star{i + 1}", "textures/star_empty.png", pos=(-110 + i * 110, 20), size=(90, 90), target=False)
             for i in range(3)]
    kids.append(image("FinishPanel", "textures/panel.png", size=(640, 420), active=False,
                      extra=[{"type": "AudioSource", "clip": "sounds/victory.wav"}],
                      children=[label("Title", "Уровень пройден!", pos=(0, 160), size=(560, 56), font=36, target=False),
                                label("TimeTitle", "Время", pos=(-60, 95), size=(140, 40), font=24, target=False,
                                      color=(0.95, 0.85, 0.55, 1)),
                                label("TimeText", "00:00", pos=(60, 95), size=(140, 40), font=30, target=False)]
                      + stars + [
                          button("NextButton", "Дальше", (120, -140), (200, 64),
                                 [listener("Manager", "GameFinishManager", "LoadNextLevel")]),
                          button("MenuButton", "Меню", (-120, -140), (200, 64),
                                 [listener("Manager", "SceneLoader", "Load", "Menu")])]))
    return {"name": "Canvas", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                             "matchWidthOrHeight": 0.5}, {"type": "UIRaycaster"}], "children": kids}


def level_common(kinds, pivot, camera_pitch, camera_yaw, distance):
    return [
        {"name": "Pivot", "position": pivot},
        {"name": "Main Camera", "rotation": [camera_pitch, camera_yaw, 0],
         "position": camera_position(pivot, camera_pitch, camera_yaw, distance),
         "components": [{"type": "Camera", "fieldOfView": 55, "backgroundColor": [0.12, 0.13, 0.18, 1]},
                        {"type": "CameraView3D", "orbitTarget": "Pivot", "initialX": camera_pitch, "initialY": camera_yaw,
                         "xMinLimit": -45, "xMaxLimit": 45, "yMinLimit": 10, "yMaxLimit": 60,
                         "zoomNear": distance * 0.55, "zoomFar": distance,
                         "zoomButtonNearObject": "Canvas/ZoomButton/ZoomOut", "zoomButtonFarObject": "Canvas/ZoomButton/ZoomIn"}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "SoundManager", "components": [{"type": "SoundManager"}, {"type": "AudioSource", "clip": "sounds/find.wav"}]},
        {"name": "Manager", "components": [
            {"type": "HiddenObjectManager", "clickData": "Data/ClickData", "gameFinishManager": "Manager",
             "remainingObjectsText": "Canvas/Remaining/RemainingText", "comboCounterText": "Canvas/Combo/ComboText",
             "availableClicksText": "Canvas/Clicks/ClicksText", "outOfClicksPanel": "Canvas/OutOfClicksPanel",
             "missFeedbackPanel": "Canvas/MissPanel", "foundFeedbackPanel": "Canvas/FoundPanel",
             "targetObjectForFeedback": "Canvas/Remaining", "missSound": "sounds/miss.wav", "audioSource": "Manager"},
            {"type": "GameFinishManager", "gameFinishCanvas": "Canvas/FinishPanel", "timeText": "Canvas/FinishPanel/TimeText",
             "stars": ["Canvas/FinishPanel/Star1", "Canvas/FinishPanel/Star2", "Canvas/FinishPanel/Star3"],
             "timeThresholds": [60, 120, 180], "starSprites": ["textures/star_empty.png", "textures/star_filled.png"],
             "victorySound": "Canvas/FinishPanel"},
            {"type": "AudioSource"},
            {"type": "SceneLoader"}]},
        level_canvas(kinds),
    ]


def camera_position(pivot, pitch, yaw, distance):
    import math
    p, y = math.radians(pitch), math.radians(yaw)
    forward = (math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p))
    return [round(pivot[i] - forward[i] * distance, 4) for i in range(3)]


def room(width, depth, height, wall="materials/Wall"):
    hw, hd = width / 2, depth / 2
    return [
        box("Floor", [0, -0.1, 0], [width, 0.2, depth], "materials/Floor"),
        box("Wall Back", [0, height / 2, hd], [width, height, 0.2], wall),
        box("Wall Left", [-hw, height / 2, 0], [0.2, height, depth], wall),
        box("Wall Right", [hw, height / 2, 0], [0.2, height, depth], wall),
    ]


def table(name, center, width, depth, height, material="materials/Wood"):
    x, y, z = center
    parts = [box(name, [x, height, z], [width, 0.12, depth], material)]
    for i, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(box(f"{name} Leg {i + 1}", [x + dx * (width / 2 - 0.1), height / 2, z + dz * (depth / 2 - 0.1)],
                         [0.12, height, 0.12], material))
    return parts


# ---------------------------------------------------------------------------------------------
# Scenes

def study():
    kinds = ["Cup", "Book", "Ball", "Candle"]
    scenery = room(12, 10, 6) + table("Table", [0, 0, 1.2], 3.2, 1.6, 1.0) + [
        box("Shelf Low", [-3, 2.0, 4.6], [3.6, 0.1, 0.6], "materials/Wood"),
        box("Shelf High", [-3, 3.1, 4.6], [3.6, 0.1, 0.6], "materials/Wood"),
        box("Sofa Seat", [3.4, 0.4, 2.6], [3.0, 0.8, 1.2], "materials/Sofa"),
        box("Sofa Back", [3.4, 1.1, 3.2], [3.0, 1.0, 0.3], "materials/Sofa"),
        box("Rug", [0, 0.01, -0.6], [4.5, 0.02, 2.5], "materials/Rug"),
        box("Cabinet", [-4.6, 0.6, 1.0], [1.2, 1.2, 0.8], "materials/Wood"),
    ]
    objects = [
        findable("Cup 1", "Cup", [-0.9, 1.22, 1.0]),
        findable("Cup 2", "Cup", [1.0, 1.22, 1.5]),
        findable("Cup 3", "Cup", [-2.4, 2.21, 4.5]),
        findable("Book 1", "Book", [-1.8, 0.07, -1.2], [0, 30, 0]),
        findable("Book 2", "Book", [2.9, 0.86, 2.4], [0, -15, 0]),
        findable("Book 3", "Book", [-3.7, 3.21, 4.5]),
        findable("Ball 1", "Ball", [0.4, 0.16, 1.4]),
        findable("Ball 2", "Ball", [-4.6, 1.36, 1.0]),
        findable("Ball 3", "Ball", [4.3, 0.96, 2.4]),
        findable("Candle 1", "Candle", [0.1, 1.24, 1.2]),
        findable("Candle 2", "Candle", [-2.0, 2.23, 4.5]),
        findable("Candle 3", "Candle", [4.6, 0.18, -0.8]),
    ]
    return {"objects": level_common(kinds, [0, 1.0, 1.2], 28, 0, 10.5) + scenery + objects}


def kitchen():
    kinds = ["Apple", "Jar", "Plate", "Spoon"]
    scenery = room(11, 9, 5.5, "materials/Counter") + table("Kitchen Table", [0.5, 0, 0.4], 2.6, 1.5, 0.95) + [
        box("Counter", [-2.5, 0.5, 3.9], [5.5, 1.0, 1.0], "materials/Counter"),
        box("Counter Top", [-2.5, 1.03, 3.9], [5.6, 0.06, 1.1], "materials/Wood"),
        box("Fridge", [4.3, 1.2, 3.6], [1.5, 2.4, 1.2], "materials/Metal"),
        box("Wall Cupboard", [-2.5, 3.2, 4.1], [4.0, 1.0, 0.7], "materials/Wood"),
        box("Stool", [-1.4, 0.3, -0.8], [0.6, 0.6, 0.6], "materials/Wood"),
    ]
    objects = [
        findable("Apple 1", "Apple", [0.0, 1.14, 0.3]),
        findable("Apple 2", "Apple", [-3.5, 1.19, 3.8]),
        findable("Apple 3", "Apple", [-1.4, 0.73, -0.8]),
        findable("Jar 1", "Jar", [-1.2, 1.26, 3.8]),
        findable("Jar 2", "Jar", [1.3, 1.21, 0.7]),
        findable("Jar 3", "Jar", [4.2, 0.2, 1.5]),
        findable("Plate 1", "Plate", [0.9, 1.04, 0.0]),
        findable("Plate 2", "Plate", [-4.2, 1.09, 3.8]),
        findable("Plate 3", "Plate", [-0.3, 1.04, 0.8]),
        findable("Spoon 1", "Spoon", [-2.5, 1.09, 3.6], [0, 20, 0]),
        findable("Spoon 2", "Spoon", [2.2, 0.08, -1.4], [0, -30, 0]),
        findable("Spoon 3", "Spoon", [-4.8, 0.08, 0.5], [0, 60, 0]),
    ]
    return {"objects": level_common(kinds, [0, 1.0, 1.0], 30, 0, 10) + scenery + objects}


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
    return {"objects": objects}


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


def demo():
    def tap(o):
        return {"tap": {"object": o}}

    def wait(s):
        return {"seconds": s}

    level1 = ["Cup 1", "Cup 2", "Book 1", "Ball 1", "Candle 1", "Cup 3", "Book 2", "Book 3", "Ball 2", "Ball 3", "Candle 2"]
    level2 = ["Apple 1", "Apple 2", "Apple 3", "Jar 1", "Jar 2", "Jar 3", "Plate 1", "Plate 2", "Plate 3",
              "Spoon 1", "Spoon 2", "Spoon 3"]
    steps = [{"frames": 5}, {"screenshot": "menu"}, {"click": "Level1Button"}, {"frames": 5}, {"screenshot": "level1-start"},
             tap("Wall Back"), {"frames": 4}, {"screenshot": "miss-flash"}, wait(0.8)]
    for o in level1[:5]:  # five hits in a row: the combo milestone pays a click back
        steps += [tap(o), wait(0.3)]
    steps += [{"frames": 6}, {"screenshot": "found-in-flight"}, wait(0.6)]
    steps += [{"click": "ZoomButton"}, wait(1.0), {"click": "ZoomButton"}, wait(1.0)]
    for o in level1[5:]:
        steps += [tap(o), wait(0.3)]
    # Pan the last object out of view, so the magnifier first searches beyond the view.
    for _ in range(2):
        steps += [{"drag": {"from": [300, 360], "to": [1200, 360], "frames": 15, "touch": True}}, wait(0.4)]
    steps += [{"click": "MagnifierButton"}, wait(3.5), tap("Candle 3"), wait(1.5), {"screenshot": "level1-finish"},
              {"click": "NextButton"}, {"frames": 5}]
    for o in level2:
        steps += [tap(o), wait(0.35)]
    steps += [wait(1.5), {"screenshot": "level2-finish"}, {"click": "NextButton"}, {"frames": 5}, {"screenshot": "garden"}]
    for i in range(1, 6):
        steps += [tap(f"Key {i}"), wait(0.3)]
    steps += [wait(1.0)]
    write("scenarios/demo.json", {
        "scene": "Menu", "seed": 1, "deviceUtc": "2026-12-23T10:00:00Z", "screen": [1280, 720], "steps": steps,
        "report": ["Canvas/FinishPanel/TimeText", "Manager", "Canvas/Clicks/ClicksText", "Canvas/MagnifierButton/Count"]})


def main():
    materials()
    demo()
    write("scenes.json", {"scenes": ["Menu", "Level1", "Level2", "Garden"]})
    write("scenes/Garden.json", garden())
    write("scenes/Menu.json", menu())
    write("scenes/Level1.json", study())
    write("scenes/Level2.json", kitchen())


if __name__ == "__main__":
    sys.exit(main())
