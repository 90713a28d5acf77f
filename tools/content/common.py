"""Building blocks shared by the shipped scenes: the writer, boxes, findables, UI elements."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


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


def instance_listener(type_name, op, arg=None):
    """A listener on the live single instance of a type, wherever it lives (the persistent services)."""
    l = {"instance": type_name, "operation": op}
    if arg is not None:
        l["arg"] = arg
    return l


def stretch():
    """A rectangle that fills its parent."""
    return rect((0, 0), size=(0, 0), anchor_max=(1, 1))


def panel(name, title, size, children, animated=True):
    extra = []
    if animated:
        extra = [{"type": "AnimationPlayer", "clips": ["anim/OpenClose"], "clip": "anim/OpenClose", "playAutomatically": False},
                 {"type": "UIPanelAnimation"}]
    kids = [label("Title", title, pos=(0, size[1] / 2 - 40), size=(size[0] - 40, 50), font=32, target=False)] + children
    return image(name, "textures/panel.png", size=size, active=False, children=kids, extra=extra)


KIND_TITLES = {"Cup": "Чашки", "Book": "Книги", "Ball": "Мячи", "Candle": "Свечи",
               "Apple": "Яблоки", "Jar": "Банки", "Plate": "Тарелки", "Spoon": "Ложки"}


def level_canvas(kinds, level):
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
    from .ads import watch_ad_button
    kids.append(panel("OutOfClicksPanel", "Клики закончились!", (560, 360), [
        label("Message", "Сделайте паузу или посмотрите рекламу", pos=(0, 85), size=(500, 40), font=22, target=False),
        {"name": "Clicks", "components": [rect(pos=(0, 40), size=(300, 40))],
         "children": [label("Title", "Клики:", pos=(-40, 0), size=(120, 40), font=24, color=(0.95, 0.85, 0.55, 1),
                            target=False),
                      label("Value", "0", pos=(50, 0), size=(80, 40), font=28, target=False)]},
        watch_ad_button("AdButton", (0, -20)),
        button("OkButton", "Понятно", (0, -130), (200, 56),
               [listener("Canvas/OutOfClicksPanel", "UIPanelAnimation", "TogglePanel")])]))
    kids.append(panel("RefillPanel", "Лупы закончились!", (560, 360), [
        label("Message", "Новые лупы можно получить в награду", pos=(0, 70), size=(500, 60), font=22, target=False),
        watch_ad_button("AdButton", (0, -20)),
        button("OkButton", "Понятно", (0, -130), (200, 56),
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
                                 [instance_listener("GameAnalytics", "LevelUp", level),
                                  listener("Manager", "GameFinishManager", "LoadNextLevel")]),
                          button("MenuButton", "Меню", (-120, -140), (200, 64),
                                 [listener("Manager", "SceneLoader", "Load", "Menu")])]))
    return {"name": "Canvas", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                             "matchWidthOrHeight": 0.5}, {"type": "UIRaycaster"}], "children": kids}


# The mouse pan scales with the camera's distance: at the rooms' far zoom and 55° view this keeps
# the room under the pointer as it drags (a 150-pixel drag moves about two and a half units, where
# the default of 0.1 carried the pivot out of the room).
MOUSE_PAN_SENSITIVITY = 0.03


def level_common(kinds, level, pivot, camera_pitch, camera_yaw, distance):
    return [
        {"name": "Pivot", "position": pivot},
        {"name": "Main Camera", "rotation": [camera_pitch, camera_yaw, 0],
         "position": camera_position(pivot, camera_pitch, camera_yaw, distance),
         "components": [{"type": "Camera", "fieldOfView": 55, "backgroundColor": [0.12, 0.13, 0.18, 1]},
                        {"type": "CameraView3D", "orbitTarget": "Pivot", "initialX": camera_pitch, "initialY": camera_yaw,
                         "xMinLimit": -45, "xMaxLimit": 45, "yMinLimit": 10, "yMaxLimit": 60,
                         "zoomNear": distance * 0.55, "zoomFar": distance, "panSensitivity": MOUSE_PAN_SENSITIVITY,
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
            {"type": "SceneLoader"},
            {"type": "ClickUIManager", "clickData": "Data/ClickData",
             "clickCounterText": "Canvas/OutOfClicksPanel/Clicks/Value"}]},
        level_canvas(kinds, level),
    ]


def camera_position(pivot, pitch, yaw, distance):
    p, y = math.radians(pitch), math.radians(yaw)
    forward = (math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p))
    return [round(pivot[i] - forward[i] * distance, 4) for i in range(3)]


def surface(name, pos, size, rot, material):
    """A one-sided panel: a quad that draws and takes taps from its front only (the side its
    rotation turns the quad's -Z towards), so from behind the room inside shows through it."""
    return {"name": name, "position": pos, "rotation": rot, "scale": [size[0], size[1], 1], "components": [
        {"type": "MeshRenderer", "mesh": "builtin/Quad", "material": material},
        {"type": "MeshCollider", "mesh": "builtin/Quad", "twoSided": False}]}


def room(width, depth, height, wall="materials/Wall", ceiling="materials/Ceiling"):
    """A floor with a back wall, two side walls and a ceiling that face into the room. The camera
    orbits and glides outside them, so they are one-sided: seen from behind they neither draw nor
    take taps, and the room stays in view. The front stays open."""
    hw, hd = width / 2, depth / 2
    # The inner faces stand where 0.2-thick walls on the floor's edges would have theirs.
    inner_w, inner_d = hw - 0.1, hd - 0.1
    return [
        box("Floor", [0, -0.1, 0], [width, 0.2, depth], "materials/Floor"),
        surface("Wall Back", [0, height / 2, inner_d], [2 * inner_w, height], [0, 0, 0], wall),
        surface("Wall Left", [-inner_w, height / 2, 0], [depth, height], [0, -90, 0], wall),
        surface("Wall Right", [inner_w, height / 2, 0], [depth, height], [0, 90, 0], wall),
        surface("Ceiling", [0, height, 0], [2 * inner_w, depth], [-90, 0, 0], ceiling),
    ]


def table(name, center, width, depth, height, material="materials/Wood"):
    x, y, z = center
    parts = [box(name, [x, height, z], [width, 0.12, depth], material)]
    for i, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(box(f"{name} Leg {i + 1}", [x + dx * (width / 2 - 0.1), height / 2, z + dz * (depth / 2 - 0.1)],
                         [0.12, height, 0.12], material))
    return parts


def display_tuning(render_scale=1.0):
    """The display tuning every scene carries: its render scale and the 60 frames per second."""
    return {"name": "Display", "components": [{"type": "RenderScaleAdjuster", "renderScale": render_scale},
                                              {"type": "Framerate"}]}


def scene_light(direction, color, ambient):
    """The light of a 3D level's lit materials: the way it travels, its colour and the ambient term."""
    return {"name": "Light", "components": [{"type": "SceneLight", "direction": list(direction), "color": list(color),
                                             "ambient": list(ambient)}]}
