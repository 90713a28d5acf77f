"""LevelSelector: the framework's level select. Each button loads a level by name; one of them
opens the game's own level menu, so both level systems are reachable from the title."""
from .common import *  # noqa: F401,F403
from .framework import CANVAS, GOLD, ml_button, ml_label, portrait, scene_basics

# (button, scene, caption in both languages, picture)
LEVELS = [
    ("WorkshopButton", "Workshop", T("selector.workshop"), "textures/icon_candle.png"),
    ("MeadowButton", "Meadow", T("selector.meadow"), "textures/flower.png"),
    ("SeasideButton", "Seaside", T("selector.seaside"), "textures/starfish.png"),
    ("ClassicButton", "Menu", T("selector.classic"), "textures/star_filled.png"),
]


def level_selector():
    """A row of four in a wide window; held upright, two rows of two."""
    kids = [portrait(ml_label("Title", *T("selector.title"), pos=(0, 250), size=(900, 80), font=54, color=GOLD),
                     pos=(0, 400), size=(680, 150))]
    for i, (name, scene, caption, picture) in enumerate(LEVELS):
        b = ml_button(name, *caption, (-465 + i * 310, 0), (280, 220), font=28,
                      extra=[{"type": "Scripts.Scene.LevelSelector.LevelButton", "LevelName": scene}])
        b["children"][0]["components"][0]["anchoredPosition"] = [0, -70]
        b["children"][0]["components"][0]["sizeDelta"] = [260, 70]
        b["children"].append(image("Picture", picture, pos=(0, 30), size=(110, 110), target=False))
        kids.append(portrait(b, pos=(-155 + (i % 2) * 310, 130 - (i // 2) * 260)))
    kids.append(portrait(ml_button("BackButton", *T("selector.back"), (0, -250), (260, 64)), pos=(0, -420),
                         size=(300, 80)))
    return {"objects": scene_basics([0.08, 0.13, 0.16, 1]) + [
        {"name": "View", "components": [{"type": "LevelSelectorView", "BackToTitleBtn": "Canvas/BackButton"}]},
        {"name": "Canvas", "components": list(CANVAS), "children": kids}]}
