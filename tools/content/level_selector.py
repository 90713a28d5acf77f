"""LevelSelector: the framework's level select. Each button loads a level by name; one of them
opens the game's own level menu, so both level systems are reachable from the title."""
import json
import os

from .common import *  # noqa: F401,F403
from .framework import CANVAS, GOLD, ml_button, ml_label, portrait, scene_basics
from .texts import TEXTS

# (button, scene, caption in both languages, picture)
LEVELS = [
    ("WorkshopButton", "Workshop", T("selector.workshop"), "textures/icon_candle.png"),
    ("MeadowButton", "Meadow", T("selector.meadow"), "textures/flower.png"),
    ("SeasideButton", "Seaside", T("selector.seaside"), "textures/starfish.png"),
    ("ClassicButton", "Menu", T("selector.classic"), "textures/star_filled.png"),
]


def kept_buttons(levels):
    """The buttons `spyglass edit --new-flat` added for the levels it made, as the level select has
    them now: they stay as they are, and the row places them after the others."""
    try:
        with open(os.path.join(ROOT, "scenes", "LevelSelector.json"), encoding="utf-8") as f:
            current = json.load(f)
    except (OSError, ValueError):
        return []
    canvas = next((o for o in current["objects"] if o["name"] == "Canvas"), {"children": []})
    row = next((o for o in canvas.get("children", []) if o["name"] == "Levels"), {"children": []})
    # A level select written before the buttons had their row holds them on the canvas itself.
    candidates = row.get("children", []) + canvas.get("children", [])
    return [o for o in candidates if any(
        c.get("type", "").endswith("LevelButton") and c.get("LevelName") in levels for c in o.get("components", []))]


def captioned(button):
    """An editor's button with its level's captions from the table of texts, where it has them."""
    level = next(c["LevelName"] for c in button["components"] if c.get("type", "").endswith("LevelButton"))
    if f"selector.{level}" not in TEXTS:
        return button
    for child in button.get("children", []):
        for c in child.get("components", []):
            if c["type"] == "MultiLanguageTextTracker":
                c["LanguageValue"] = ml_texts(*T(f"selector.{level}"))
            elif c["type"] == "TextLabel":
                c["text"] = T(f"selector.{level}")[0]
    return button


def level_selector(editor_levels=()):
    """The level buttons flow in rows across the screen: one row of four in a wide window, two
    rows of two held upright, and further rows for levels the editor adds."""
    kids = [portrait(ml_label("Title", *T("selector.title"), pos=(0, 305), size=(900, 70), font=54, color=GOLD),
                     pos=(0, 490), size=(680, 150))]
    buttons = []
    for i, (name, scene, caption, picture) in enumerate(LEVELS):
        b = ml_button(name, *caption, (0, 0), (280, 220), font=28,
                      extra=[{"type": "Scripts.Scene.LevelSelector.LevelButton", "LevelName": scene}])
        b["children"][0]["components"][0]["anchoredPosition"] = [0, -70]
        b["children"][0]["components"][0]["sizeDelta"] = [260, 70]
        b["children"].append(image("Picture", picture, pos=(0, 30), size=(110, 110), target=False))
        buttons.append(b)
    buttons += [captioned(b) for b in kept_buttons(editor_levels)]
    kids.append({"name": "Levels", "components": [rect((0, 0.5), (0, 20), (-40, 220), anchor_max=(1, 0.5)),
                                                  {"type": "FlowLayout", "spacing": [30, 30]}],
                 "children": buttons})
    kids.append(portrait(ml_button("BackButton", *T("selector.back"), (0, -290), (260, 64)), pos=(0, -450),
                         size=(300, 80)))
    return {"objects": scene_basics([0.08, 0.13, 0.16, 1]) + [
        {"name": "View", "components": [{"type": "LevelSelectorView", "BackToTitleBtn": "Canvas/BackButton"}]},
        {"name": "Canvas", "components": list(CANVAS), "children": kids}]}
