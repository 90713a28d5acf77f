"""Level 1: the study, a 3D room."""
from .common import *  # noqa: F401,F403
from .tutorial import tutorial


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
        findable("Ball 1", "Ball", [0.4, 0.16, 0.3]),
        findable("Ball 2", "Ball", [-4.6, 1.36, 1.0]),
        findable("Ball 3", "Ball", [4.3, 0.96, 2.4]),
        findable("Candle 1", "Candle", [0.1, 1.24, 1.2]),
        findable("Candle 2", "Candle", [-2.0, 2.23, 4.5]),
        findable("Candle 3", "Candle", [4.6, 0.18, -0.8]),
    ]
    # The tutorial comes after the level's canvas, so the level's own canvas stays the first one.
    # The camera looks into the room along +Z: the light falls from above and behind it.
    lighting = [display_tuning(), scene_light([0.3, -1.0, 0.6], [0.9, 0.9, 0.9], [0.1, 0.1, 0.1])]
    return {"objects": level_common(kinds, 1, [0, 1.0, 1.2], 28, 0, 10.5,
                                       bounds=lambda start: room_bounds(12, 10, 6, start)) + lighting + scenery + objects + [tutorial()]}
