"""LevelSelector: the framework's level select. Each button loads a level by name; one of them
opens the game's own level menu, so both level systems are reachable from the title."""
import json
import os

from .common import *  # noqa: F401,F403
from .framework import CANVAS, GOLD, ml_button, ml_label, scene_basics

# (button, scene, caption in both languages, picture)
LEVELS = [
    ("WorkshopButton", "Workshop", T("selector.workshop"), "textures/icon_candle.png"),
    ("MeadowButton", "Meadow", T("selector.meadow"), "textures/flower.png"),
    ("SeasideButton", "Seaside", T("selector.seaside"), "textures/starfish.png"),
    ("ClassicButton", "Menu", T("selector.classic"), "textures/star_filled.png"),
]


def kept_buttons(levels):
    """The buttons `spyglass edit --new-flat` added for the levels it made, as the level select has
    them now: the editor placed them, and they stay as they are."""
    try:
        with open(os.path.join(ROOT, "scenes", "LevelSelector.json"), encoding="utf-8") as f:
            current = json.load(f)
    except (OSError, ValueError):
        return []
    canvas = next((o for o in current["objects"] if o["name"] == "Canvas"), {"children": []})
    return [o for o in canvas.get("children", []) if any(
        c.get("type", "").endswith("LevelButton") and c.get("LevelName") in levels for c in o.get("components", []))]


def level_selector(editor_levels=()):
    kids = [ml_label("Title", *T("selector.title"), pos=(0, 250), size=(900, 80), font=54, color=GOLD)]
    for i, (name, scene, caption, picture) in enumerate(LEVELS):
        b = ml_button(name, *caption, (-465 + i * 310, 0), (280, 220), font=28,
                      extra=[{"type": "Scripts.Scene.LevelSelector.LevelButton", "LevelName": scene}])
        b["children"][0]["components"][0]["anchoredPosition"] = [0, -70]
        b["children"].append(image("Picture", picture, pos=(0, 30), size=(110, 110), target=False))
        kids.append(b)
    kids += kept_buttons(editor_levels)
    kids.append(ml_button("BackButton", *T("selector.back"), (0, -250), (260, 64)))
    return {"objects": scene_basics([0.08, 0.13, 0.16, 1]) + [
        {"name": "View", "components": [{"type": "LevelSelectorView", "BackToTitleBtn": "Canvas/BackButton"}]},
        {"name": "Canvas", "components": list(CANVAS), "children": kids}]}
