"""Meadow: a framework level on a flat picture. Four of its seven hidden things, chosen at
random, are the targets; they are listed in a vertical column, and each icon is the picture of
its target's sprite. The flat camera pans over the picture and zooms in, so a screen held
upright, which shows a slice of it, reaches every thing. The next level is the level select.

The picture and the things' cut-outs are rendered by the art pipeline (tools/art/flat.py): a
meadow under the sky with a path to the hills, a pond, an oak; each thing lies where its
tooltips say, among things like it."""
from .common import *  # noqa: F401,F403
from .art import flat_findables
from .framework import level_manager, level_ui, target

PICTURE, CUTOUTS = flat_findables("meadow")
# Half the picture's height in world units (1024 texels at 100 per unit).
HALF_HEIGHT = 5.12

# (name, English texts, Russian texts)
THINGS = [
    ("Key", ["A golden key in the grass"], ["Золотой ключ в траве"]),
    ("Shell", ["A shell far from the sea", "Up by the sky"], ["Ракушка вдали от моря", "Наверху, у неба"]),
    ("Flower", ["A pink flower", "Near the bottom"], ["Розовый цветок", "Внизу картины"]),
    ("Mushroom", ["A red mushroom, do not eat it"], ["Красный гриб, не ешьте его"]),
    ("Coin", ["A lost coin", "By the pond"], ["Потерянная монета", "У пруда"]),
    ("Feather", ["A blue feather", "It fell from a bird"], ["Синее перо", "Его уронила птица"]),
    ("Acorn", ["An acorn", "Left of the path"], ["Жёлудь", "Слева от тропинки"]),
]


def meadow():
    objects = [
        {"name": "Main Camera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographic": True, "orthographicSize": HALF_HEIGHT,
                         "backgroundColor": [0, 0, 0, 1]},
                        # The margin keeps the view bounded by the picture at full zoom-out too,
                        # so it pans from the start (the picture's centre is not the camera's pin).
                        {"type": "CameraView2D", "backgroundSprite": "Picture", "zoomMin": 2.5,
                         "zoomMax": HALF_HEIGHT, "zoomPan": 1}]},
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "ButtonSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"},
                                               {"type": "SoundVolumeTracker"}]},
        {"name": "Picture", "position": [0, 0, 1], "components": [{"type": "SpriteRenderer", "sprite": PICTURE}]},
        level_manager([t[0] for t in THINGS], "LevelSelector", vertical_first=True, random_keep=4),
        level_ui(True, ("Find the four things in the list", "Найдите четыре предмета из списка")),
    ]
    # Each thing is its cut-out, drawn over the picture exactly where the picture leaves it out.
    for name, english, russian in THINGS:
        c = CUTOUTS[name]
        objects.append({"name": name, "position": c["position"] + [0], "components": [
            {"type": "SpriteRenderer", "sprite": c["picture"], "sortingOrder": 1},
            {"type": "BoxCollider", "size": c["size"] + [0.1]},
            target(name, english, russian, "Incremental")]})
    return {"objects": objects}
