#!/usr/bin/env python3
"""Writes the shipped content's scene, material, data and scenario files (content/*.json).

Each scene has its own module in tools/content/; the scene list below gives the build order
(the position of a name is its build index). Run this after changing a module and commit the
output. Sounds and textures are made at build time by GenerateAssets.cpp; the street's glTF models
are small and written here (content/models/). It also writes docs/texts.md, the table of the
labels' texts in both languages (tools/content/texts.py)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from content import (ads, art, assets, cover, daily_reward, demo, first_run, flat_template,  # noqa: E402
                     framework_tour, garden, kitchen, level_selector, meadow, menu, models, pause_tour, pond_tour,
                     recorded_session, seaside, street, study, workshop)
from content import texts  # noqa: E402
from content.common import ROOT, edited, write  # noqa: E402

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
             seaside.scenario, pause_tour.pause_tour, pond_tour.pond_tour, recorded_session.recorded_session]


def editor_levels():
    """The levels `spyglass edit --new-flat` made: appended to the scene list after the ones above,
    their scene files saved by the editor. They keep their places, and their level-select buttons."""
    try:
        with open(os.path.join(ROOT, "scenes.json"), encoding="utf-8") as f:
            current = json.load(f)["scenes"]
    except (OSError, ValueError, KeyError):
        return []
    ours = {name for name, _ in SCENES}
    return [name for name in current if name not in ours and edited(f"scenes/{name}.json")]


def main():
    assets.materials()
    art.materials()
    assets.framework()
    seaside.clips()
    models.models()
    write("ads/HouseAd.json", ads.house_ad())
    for build in SCENARIOS:
        build()
    write("scenes/templates/FlatLevel.json", flat_template.flat_template())
    made = editor_levels()
    write("scenes.json", {"scenes": [name for name, _ in SCENES] + made})
    for name, build in SCENES:
        write(f"scenes/{name}.json", level_selector.level_selector(made) if name == "LevelSelector" else build())
    docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "texts.md")
    with open(docs, "w", encoding="utf-8") as f:
        f.write(texts.docs())


if __name__ == "__main__":
    sys.exit(main())
