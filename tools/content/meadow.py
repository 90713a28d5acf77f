"""Meadow: a framework level on a flat picture. Four of its seven hidden things, chosen at
random, are the targets; they are listed in a vertical column, and each icon is the picture of
its target's sprite. The flat camera pans over the picture and zooms in, so a screen held
upright, which shows a slice of it, reaches every thing. The next level is the level select."""
from .common import *  # noqa: F401,F403
from .framework import level_manager, level_ui, target

# Half the picture's height in world units (1024 texels at 100 per unit).
HALF_HEIGHT = 5.12

# (name, picture, position, rotation, English texts, Russian texts)
THINGS = [
    ("Key", "textures/key.png", [-7.2, -2.3], 20, ["A golden key in the grass"], ["Золотой ключ в траве"]),
    ("Shell", "textures/shell.png", [-3.6, 2.4], -10, ["A shell far from the sea", "Up by the sky"],
     ["Ракушка вдали от моря", "Наверху, у неба"]),
    ("Flower", "textures/flower.png", [-1.2, -3.4], 0, ["A pink flower", "Near the bottom"],
     ["Розовый цветок", "Внизу картины"]),
    ("Mushroom", "textures/mushroom.png", [2.8, -1.6], 5, ["A red mushroom, do not eat it"],
     ["Красный гриб, не ешьте его"]),
    ("Coin", "textures/coin.png", [4.6, 1.0], 0, ["A lost coin", "By the pond"], ["Потерянная монета", "У пруда"]),
    ("Feather", "textures/feather.png", [0.8, 3.2], 30, ["A blue feather", "It fell from a bird"],
     ["Синее перо", "Его уронила птица"]),
    ("Acorn", "textures/acorn.png", [-5.2, 0.6], -15, ["An acorn", "Left of the path"], ["Жёлудь", "Слева от тропинки"]),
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
        {"name": "Picture", "position": [0, 0, 1], "components": [{"type": "SpriteRenderer", "sprite": "textures/garden.png"}]},
        level_manager([t[0] for t in THINGS], "LevelSelector", vertical_first=True, random_keep=4),
        level_ui(True, ("Find the four things in the list", "Найдите четыре предмета из списка")),
    ]
    for name, picture, (x, y), angle, english, russian in THINGS:
        objects.append({"name": name, "position": [x, y, 0], "rotation": [0, 0, angle], "scale": 1.3, "components": [
            {"type": "SpriteRenderer", "sprite": picture, "sortingOrder": 1},
            {"type": "BoxCollider", "size": [0.64, 0.64, 0.1]},
            target(name, english, russian, "Incremental")]})
    return {"objects": objects}
