"""Workshop: a framework level in a 3D room. Its targets are listed in a horizontal row of icons
with tooltips; the next level is the meadow."""
from .common import *  # noqa: F401,F403
from .framework import level_manager, level_ui, target

PIVOT = [0, 1.0, 1.2]

# (name, kind, position, icon, tooltip rule, English texts, Russian texts)
TARGETS = [
    ("Cup", "Cup", [-0.9, 1.22, 1.0], "textures/icon_cup.png", "Incremental",
     ["A cup, still warm", "It stands on the table", "Next to the candle"],
     ["Чашка, ещё тёплая", "Она стоит на столе", "Рядом со свечой"]),
    ("Book", "Book", [-3.7, 3.21, 4.5], "textures/icon_book.png", "Single",
     ["An old book on the top shelf"], ["Старая книга на верхней полке"]),
    ("Ball", "Ball", [4.3, 0.96, 2.4], "textures/icon_ball.png", "Random",
     ["A bouncy ball", "Look on the sofa", "Round and striped"],
     ["Прыгучий мяч", "Загляните на диван", "Круглый и полосатый"]),
    ("Candle", "Candle", [0.1, 1.24, 1.2], "textures/icon_candle.png", "Incremental",
     ["A candle", "Light for long evenings"], ["Свеча", "Свет для долгих вечеров"]),
    ("Apple", "Apple", [-4.6, 1.36, 1.0], "textures/icon_apple.png", "Single",
     ["A ripe apple on the cabinet"], ["Спелое яблоко на шкафчике"]),
]


def workshop():
    pitch, yaw, distance = 28, 0, 10.5
    scenery = room(12, 10, 6) + table("Table", [0, 0, 1.2], 3.2, 1.6, 1.0) + [
        box("Shelf Low", [-3, 2.0, 4.6], [3.6, 0.1, 0.6], "materials/Wood"),
        box("Shelf High", [-3, 3.1, 4.6], [3.6, 0.1, 0.6], "materials/Wood"),
        box("Sofa Seat", [3.4, 0.4, 2.6], [3.0, 0.8, 1.2], "materials/Sofa"),
        box("Sofa Back", [3.4, 1.1, 3.2], [3.0, 1.0, 0.3], "materials/Sofa"),
        box("Rug", [0, 0.01, -0.6], [4.5, 0.02, 2.5], "materials/Rug"),
        box("Cabinet", [-4.6, 0.6, 1.0], [1.2, 1.2, 0.8], "materials/Wood"),
    ]
    objects = []
    for name, kind, pos, icon, rule, english, russian in TARGETS:
        mesh, collider, scale = SHAPES[kind]
        objects.append({"name": name, "position": pos, "scale": scale, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "material": "materials/Findable"}, dict(collider),
            target(name, english, russian, rule, sprite=icon)]})
    camera = {"name": "Main Camera", "rotation": [pitch, yaw, 0], "position": camera_position(PIVOT, pitch, yaw, distance),
              "components": [{"type": "Camera", "fieldOfView": 55, "backgroundColor": [0.12, 0.13, 0.18, 1]},
                             {"type": "CameraView3D", "orbitTarget": "Pivot", "initialX": pitch, "initialY": yaw,
                              "xMinLimit": -45, "xMaxLimit": 45, "yMinLimit": 10, "yMaxLimit": 60,
                              "zoomNear": distance * 0.55, "zoomFar": distance,
                              **room_bounds(12, 10, 6, camera_position(PIVOT, pitch, yaw, distance))}]}
    return {"objects": [
        {"name": "Pivot", "position": PIVOT}, camera,
        {"name": "EventSystem", "components": [{"type": "UIEventSystem"}]},
        {"name": "ButtonSound", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"},
                                               {"type": "SoundVolumeTracker"}]},
        level_manager([t[0] for t in TARGETS], "Meadow", vertical_first=False),
        level_ui(False, ("Find everything in the list", "Найдите всё из списка")),
    ] + scenery + objects}
