#!/usr/bin/env python3
"""Writes the shipped content's scene, material, data and scenario files (content/*.json).

Each scene has its own module in tools/content/; the scene list below gives the build order
(the position of a name is its build index). Run this after changing a module and commit the
output. Sounds and textures are made at build time by GenerateAssets.cpp; the street's glTF models
are small and written here (content/models/)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from content import (ads, art, assets, cover, daily_reward, demo, first_run, framework_tour, garden, kitchen,  # noqa: E402
                     level_selector, meadow, menu, models, pause_tour, seaside, street, study, workshop)
from content.common import write  # noqa: E402

# (scene name, module function that builds it), in build-index order: the title scene first, the
# game's own levels from build index 1 on (each level's next is the one after it), then the game's
# level menu and the level framework's level select and levels, which are loaded by name.
SCENES = [
    ("Cover", cover.cover),
    ("Level1", study.study),
    ("Level2", kitchen.kitchen),
    ("Garden", garden.garden),
    ("Street", street.street),
    ("Menu", menu.menu),
    ("LevelSelector", level_selector.level_selector),
    ("Workshop", workshop.workshop),
    ("Meadow", meadow.meadow),
    ("Seaside", seaside.seaside),
]

# Scenarios shipped with the content.
SCENARIOS = [demo.demo, daily_reward.daily_reward, first_run.first_run, street.scenario, framework_tour.framework_tour,
             seaside.scenario, pause_tour.pause_tour]


def main():
    assets.materials()
    art.materials()
    assets.framework()
    seaside.clips()
    models.models()
    write("ads/HouseAd.json", ads.house_ad())
    for build in SCENARIOS:
        build()
    write("scenes.json", {"scenes": [name for name, _ in SCENES]})
    for name, build in SCENES:
        write(f"scenes/{name}.json", build())


if __name__ == "__main__":
    sys.exit(main())
