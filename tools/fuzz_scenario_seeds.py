#!/usr/bin/env python3
"""Writes the shipped scenarios, cut into pieces the scenario fuzzer runs, as its seeds
(fuzz/corpus/scenario/<scenario>-<n>.json).

The fuzzer does not run an input whose steps ask for more than 600 frames (see
fuzz/ScenarioFuzz.cpp), so each piece keeps the scenario's settings and at most 450 frames of
its steps. A piece after the first starts in the scene the scenario has reached there, as
`spyglass sim` reports it after the steps before (argument: the spyglass program, default
build/app/spyglass). Pieces whose scene takes most of a second to load in the fuzz build (the
garden's large picture) are left out. Run this after changing a shipped scenario and commit the
output."""
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX_FRAMES = 450
SLOW_SCENES = {"Garden"}


def frames(step, dt):
    kind, value = next(iter(step.items()))
    if kind == "frames":
        return value
    if kind == "seconds":
        return math.ceil(value / dt - 1e-6)
    if kind in ("tap", "wheel", "click"):
        return 2
    if kind in ("drag", "move"):
        return (value.get("frames", 10) if isinstance(value, dict) else 1) + 2
    if kind == "touches":
        return len(value)
    return 0


def scene_after(spyglass, scenario, steps):
    """The active scene after the first steps of the scenario, as the runner reports it."""
    prefix = dict(scenario, steps=steps, report=[])
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "prefix.json")
        with open(path, "w") as f:
            json.dump(prefix, f)
        run = subprocess.run([spyglass, "sim", path], capture_output=True, text=True, check=True,
                             env=dict(os.environ, SPYGLASS_CONTENT=os.path.join(os.path.dirname(spyglass), "..", "content")))
    return json.loads(run.stdout)["scene"]["name"]


def pieces(spyglass, scenario):
    dt = scenario.get("dt", 1 / 60)
    steps = scenario.get("steps", [])
    current, count, first = [], 0, 0
    for i, step in enumerate(steps):
        n = frames(step, dt)
        if current and count + n > MAX_FRAMES:
            yield first, current
            current, count, first = [], 0, i
        current.append(step)
        count += n
    if current:
        yield first, current


def main():
    spyglass = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "app", "spyglass"))
    out = os.path.join(ROOT, "fuzz", "corpus", "scenario")
    for name in sorted(os.listdir(os.path.join(ROOT, "content", "scenarios"))):
        with open(os.path.join(ROOT, "content", "scenarios", name)) as f:
            scenario = json.load(f)
        stem = os.path.splitext(name)[0]
        for old in os.listdir(out):
            if old.startswith(stem + "-") and old[len(stem) + 1:-5].isdigit():
                os.remove(os.path.join(out, old))
        for i, (first, steps) in enumerate(pieces(spyglass, scenario), 1):
            scene = scenario.get("scene", 0) if first == 0 else scene_after(spyglass, scenario, scenario["steps"][:first])
            if scene in SLOW_SCENES:
                continue
            piece = dict(scenario, scene=scene, steps=steps)
            with open(os.path.join(out, f"{stem}-{i}.json"), "w") as f:
                json.dump(piece, f, indent=1, ensure_ascii=False)
                f.write("\n")


if __name__ == "__main__":
    main()
