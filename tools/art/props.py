"""Makes the props: every model of the catalogue, each from its function in tools/art/families/,
baked and exported as content/art/props/NAME.gltf (+ .bin, .jpg), and the catalogue
content/art/props.json that the scene generators in tools/content/ read.

    blender -b --factory-startup --python tools/art/props.py -- [--only NAME ...] [--list]

With --only, only the named props are made again and the catalogue keeps the others' entries."""
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from artlib import bake, export, geo  # noqa: E402
from families import CATALOGUE  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "content", "art", "props"))
CATALOGUE_FILE = os.path.join(os.path.dirname(OUT), "props.json")


def make(name, spec):
    build, family, size, tags = spec["build"], spec["family"], spec.get("texture", 256), spec.get("tags", ())
    geo.reset()
    # Each prop has its own seed, from its name, so making one alone gives the same model.
    rng = random.Random(sum(ord(c) * (i + 1) for i, c in enumerate(name)))
    made = build(rng)
    parts, info = made if isinstance(made, tuple) else (made, {})
    # Furniture takes taps and hides things with the boxes of its parts, so what stands on a
    # shelf or under a table is not inside one box round the whole piece.
    boxes = []
    if "surfaces" in info or spec.get("colliders") == "parts":
        for p in parts:
            lo, hi = geo.bounds_world(p)
            if max(hi[i] - lo[i] for i in range(3)) < 0.06:
                continue
            boxes.append((lo, hi))
    # Things that hold other things keep their origin on the floor; small things are centred.
    obj = geo.join(parts, name, centre="surfaces" not in info and spec.get("origin") != "base")
    sx, sy, sz = obj["shift"]
    del obj["shift"]
    bake.bake(obj, name, OUT, size=size, ao=spec.get("ao", 0.55))
    export.export(obj, name, OUT)
    entry = export.entry(obj, name, family, tags)
    if spec.get("collider") == "mesh":
        # A container: things stand inside it, so taps and sight meet its walls, not a box.
        entry["collider"] = "mesh"
    elif boxes:
        entry["colliders"] = [export.game_box(lo, hi, (sx, sy, sz)) for lo, hi in boxes]
    # Surfaces were measured before the origin moved to the footprint's middle: in the game's
    # coordinates Blender's shift (x, y, z) is (-x, z, -y).
    for s in info.get("surfaces", []):
        s["y"] = round(s["y"] + sz, 4)
        s["min"] = [round(s["min"][0] - sx, 4), round(s["min"][1] - sy, 4)]
        s["max"] = [round(s["max"][0] - sx, 4), round(s["max"][1] - sy, 4)]
    entry.update(info)
    return entry


def main(argv):
    only = []
    if "--only" in argv:
        only = argv[argv.index("--only") + 1:]
    if "--list" in argv:
        for name, spec in CATALOGUE.items():
            print(f"{name}\t{spec['family']}")
        return 0
    unknown = [n for n in only if n not in CATALOGUE]
    if unknown:
        print("props.py: no prop named " + ", ".join(unknown), file=sys.stderr)
        return 2
    os.makedirs(OUT, exist_ok=True)
    entries = {}
    if only and os.path.exists(CATALOGUE_FILE):
        with open(CATALOGUE_FILE, encoding="utf-8") as f:
            entries = json.load(f)["props"]
    for name, spec in CATALOGUE.items():
        if only and name not in only:
            continue
        print(f"props.py: {name}", flush=True)
        entries[name] = make(name, spec)
    entries = {n: entries[n] for n in CATALOGUE if n in entries}
    with open(CATALOGUE_FILE, "w", encoding="utf-8") as f:
        json.dump({"props": entries}, f, indent=1, sort_keys=False)
        f.write("\n")
    return 0


if __name__ == "__main__":
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    code = main(argv)
    sys.stdout.flush()
    os._exit(code)
