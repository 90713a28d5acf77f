"""Level 2: the kitchen, a 3D room."""
from .common import *  # noqa: F401,F403


def kitchen():
    kinds = ["Apple", "Jar", "Plate", "Spoon"]
    scenery = room(11, 9, 6.2, "materials/KitchenWall") + table("Kitchen Table", [0.5, 0, 0.4], 2.6, 1.5, 0.95) + [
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
    # The camera looks into the room along +Z: the light falls from above and behind it.
    lighting = [display_tuning(), scene_light([0.3, -1.0, 0.6], [0.9, 0.9, 0.9], [0.1, 0.1, 0.1])]
    return {"objects": level_common(kinds, 2, [0, 1.0, 1.0], 30, 0, 10,
                                       bounds=lambda start: room_bounds(11, 9, 6.2, start)) + lighting + scenery + objects}
