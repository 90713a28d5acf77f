"""Building blocks shared by the shipped scenes: the writer, boxes, findables, UI elements."""
import json
import math
import os

from .texts import ENGLISH, RUSSIAN, pair

T = pair

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


# The first line of a file `spyglass edit` saved: such a file is the editor's, and is not written here.
EDITOR_MARK = "// Saved by spyglass edit"


def edited(path):
    """Whether the content file was saved by the level editor (it starts with its mark)."""
    try:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            return f.readline().startswith(EDITOR_MARK)
    except OSError:
        return False


def write(path, data):
    full = os.path.join(ROOT, path)
    if edited(path):
        print(f"content/{path}: saved by spyglass edit, left as it is")
        return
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


# Every canvas of the game scales with the screen so that its shorter side is 720 units, upright
# or on its side: a phone held upright has a canvas 720 wide and 1280 to 1560 high, a desktop
# window 1280 wide and 720 high. What is laid out for the canvas's shape fits any screen of it.
SCALER = {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [720, 720],
          "screenMatchMode": "Expand"}
SHORT_SIDE = 720


def scaler():
    return dict(SCALER)


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "UIRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def ml_texts(english, russian):
    """A multi-language text: one record per language of the settings."""
    return [{"LanguageKey": ENGLISH, "Value": english}, {"LanguageKey": RUSSIAN, "Value": russian}]


def label(name, text, anchor=(0.5, 0.5), pos=(0, 0), size=(200, 40), font=24, color=(1, 1, 1, 1), target=True,
          align="MiddleCenter"):
    """A text label. `text` is a plain text, or (English, Russian) for a label that follows the
    language (it shows the English text until it starts)."""
    multi = isinstance(text, tuple)
    comps = [rect(anchor, pos, size),
             {"type": "TextLabel", "text": text[0] if multi else text, "fontSize": font, "color": list(color),
              "raycastTarget": target, "alignment": align}]
    if multi:
        comps.append({"type": "MultiLanguageTextTracker", "LanguageValue": ml_texts(*text)})
    return {"name": name, "components": comps}


def ml_label(name, english, russian, **kw):
    """A label that shows the current language's text."""
    return label(name, (english, russian), **kw)


def language_field(component, field, key_or_pair, *args):
    """Puts the current language's text into a text field of another component on the same
    object, before that component's own hooks read it: put it ahead of the component."""
    texts = pair(key_or_pair, *args) if isinstance(key_or_pair, str) else key_or_pair
    return {"type": "MultiLanguageFieldTracker", "Component": component, "Field": field, "LanguageValue": ml_texts(*texts)}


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


def button(name, text, pos, size, on_click, anchor=(0.5, 0.5), sprite="textures/button.png", children=None, font=26):
    """A button with its label; `text` as for label()."""
    kids = [label("Label", text, size=size, font=font, target=False)] + (children or [])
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


def portrait(o, anchor=None, pos=None, size=None, pivot=None, anchor_max=None):
    """Gives UI element `o` another rectangle while its canvas is taller than wide; what is not
    given stays as in the element's own rectangle (a changed anchor also sets anchor_max)."""
    own = next(c for c in o["components"] if c["type"] == "UIRect")
    if anchor is not None and anchor_max is None:
        anchor_max = anchor
    o["components"].append({
        "type": "PortraitRect",
        "anchorMin": list(anchor if anchor is not None else own["anchorMin"]),
        "anchorMax": list(anchor_max if anchor_max is not None else own["anchorMax"]),
        "anchoredPosition": list(pos if pos is not None else own["anchoredPosition"]),
        "sizeDelta": list(size if size is not None else own["sizeDelta"]),
        "pivot": list(pivot if pivot is not None else own["pivot"])})
    return o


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


def kind_title(kind):
    """The title of a kind's counter, in both languages."""
    return T("kind." + kind)


# The gold of titles over the dark panels and plates.
GOLD_TEXT = (0.95, 0.85, 0.55, 1)


# The mouse pan scales with the camera's distance: at the rooms' far zoom and 55° view this keeps
# the room under the pointer as it drags (a 150-pixel drag moves about two and a half units, where
# the default of 0.1 carried the pivot out of the room).
MOUSE_PAN_SENSITIVITY = 0.03


def camera_bounds(low, high, start, margin=0.5):
    """The orbit camera's box (cameraBoundsMin, cameraBoundsMax): the space from `low` to `high`
    (a room's floor, walls and ceiling, or a street's ground and sky), `margin` inside it so the
    near plane never cuts a wall, widened to take in the start position `start` (a diorama's camera
    looks in through its open side from the space in front of it)."""
    lo = [min(low[i] + margin, start[i] - 0.05) for i in range(3)]
    hi = [max(high[i] - margin, start[i] + 0.05) for i in range(3)]
    return {"cameraBoundsMin": [round(v, 3) for v in lo], "cameraBoundsMax": [round(v, 3) for v in hi]}


def room_bounds(width, depth, height, start):
    """camera_bounds of a room() of that size: inside its walls and under its ceiling."""
    hw, hd = width / 2 - 0.1, depth / 2 - 0.1
    return camera_bounds([-hw, 0, -depth / 2], [hw, height, hd], start)


def level_common(kinds, level, pivot, camera_pitch, camera_yaw, distance, bounds=None):
    """A level's pivot, orbit camera and play objects. `bounds(start)` gives the camera's box for
    its start position (room_bounds, camera_bounds); none leaves it unbounded."""
    from .hud import play_objects
    start = camera_position(pivot, camera_pitch, camera_yaw, distance)
    view = {"type": "CameraView3D", "orbitTarget": "Pivot", "initialX": camera_pitch, "initialY": camera_yaw,
            "xMinLimit": -45, "xMaxLimit": 45, "yMinLimit": 10, "yMaxLimit": 60,
            "zoomNear": distance * 0.55, "zoomFar": distance, "panSensitivity": MOUSE_PAN_SENSITIVITY,
            "zoomButtonNearObject": "Canvas/ZoomButton/ZoomOut", "zoomButtonFarObject": "Canvas/ZoomButton/ZoomIn"}
    if bounds:
        view.update(bounds(start))
    return [
        {"name": "Pivot", "position": pivot},
        {"name": "Main Camera", "rotation": [camera_pitch, camera_yaw, 0], "position": start,
         "components": [{"type": "Camera", "fieldOfView": 55, "backgroundColor": [0.12, 0.13, 0.18, 1]}, view]},
    ] + play_objects(kinds, level)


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


def room(width, depth, height, wall="materials/Wall", ceiling="materials/Ceiling", floor="materials/Floor",
         side_wall=None):
    """A floor with a back wall, two side walls and a ceiling that face into the room. The camera
    orbits and glides outside them, so they are one-sided: seen from behind they neither draw nor
    take taps, and the room stays in view. The front stays open."""
    hw, hd = width / 2, depth / 2
    # The inner faces stand where 0.2-thick walls on the floor's edges would have theirs.
    inner_w, inner_d = hw - 0.1, hd - 0.1
    return [
        box("Floor", [0, -0.1, 0], [width, 0.2, depth], floor),
        surface("Wall Back", [0, height / 2, inner_d], [2 * inner_w, height], [0, 0, 0], wall),
        surface("Wall Left", [-inner_w, height / 2, 0], [depth, height], [0, -90, 0], side_wall or wall),
        surface("Wall Right", [inner_w, height / 2, 0], [depth, height], [0, 90, 0], side_wall or wall),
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


def scene_light(direction, color, ambient, shadows=True):
    """The light of a 3D level's lit materials: the way it travels, its colour and the ambient term.

    The colour and the ambient are linear light (the renderer lights in linear terms and shows the
    sum as sRGB): an ambient of 0.1 leaves a surface turned away from the light at about a third of
    its colour's brightness, and ambient + colour of 1 shows a surface facing the light in its own colour.
    With `shadows` the light casts soft shadows of the opaque meshes (the renderer's default)."""
    light = {"type": "SceneLight", "direction": list(direction), "color": list(color), "ambient": list(ambient)}
    if not shadows:
        light["shadows"] = False
    return {"name": "Light", "components": [light]}
