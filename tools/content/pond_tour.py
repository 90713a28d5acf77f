"""The shipped scenario of the Pond, the flat level made with the level editor from a picture
(tools/flat_levels/): from the title to the level select, whose last button opens it, every
target tapped, and back to the level select from its end panel."""
from .common import write

TARGETS = ["Duck", "Frog", "Boot", "Fish", "Butterfly"]


def pond_tour():
    steps = [{"frames": 5}, {"click": "Canvas/PlayButton"}, {"frames": 5}, {"screenshot": "level-selector"},
             {"click": "Canvas/Levels/PondButton"}, {"seconds": 0.5}, {"screenshot": "pond"}]
    for name in TARGETS:
        steps += [{"tap": {"object": name}}, {"seconds": 0.4}]
    steps += [{"screenshot": "pond-end"}, {"describe": ["Canvas/GameEndPanel/Time"] + TARGETS},
              {"click": "Canvas/GameEndPanel/NextButton"}, {"seconds": 0.5}]
    write("scenarios/pond.json", {
        "scene": "Cover", "seed": 3, "deviceUtc": "2026-12-23T10:00:00Z", "screen": [1280, 720], "steps": steps,
        "report": ["Canvas/Levels/PondButton"]})
