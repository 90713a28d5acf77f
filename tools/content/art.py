"""The art pipeline's props and surfaces in scenes: what tools/art/ made (content/art/props.json,
content/art/props/*, content/art/surfaces/*) placed as objects, with a material per prop that
shows the prop's baked picture, and a box collider from its bounds.

A prop is one object: a MeshRenderer drawing the model's mesh with the prop's material, and a
BoxCollider around it, so a tap on it is a miss and it hides what stands behind it. A findable
is the same object with its HiddenObject (or a framework target) beside them, so it looks
exactly like the props of its kind around it, and the magnifier's blink finds its renderer."""
import json
import math
import os

from .common import ROOT, write

CATALOGUE_FILE = os.path.join(ROOT, "art", "props.json")


def _load():
    with open(CATALOGUE_FILE, encoding="utf-8") as f:
        return json.load(f)["props"]


CATALOGUE = _load()


def materials():
    """A material per prop (its baked picture) and per surface picture."""
    for name, entry in CATALOGUE.items():
        write(f"materials/art/{name}.json", {"type": "Material", "mainTexture": entry["texture"]})
    for f in sorted(os.listdir(os.path.join(ROOT, "art", "surfaces"))):
        if f.endswith(".jpg"):
            write(f"materials/art/surface_{f[:-4]}.json", {"type": "Material", "mainTexture": f"art/surfaces/{f}"})


def surface(name):
    return f"materials/art/surface_{name}"


def size(model, scale=1.0):
    """(x, y, z) extent of a model at a scale."""
    e = CATALOGUE[model]
    return [round((e["max"][i] - e["min"][i]) * _s(scale)[i], 4) for i in range(3)]


def top(model, scale=1.0):
    """The height of a model's top above its base."""
    return (CATALOGUE[model]["max"][1] - CATALOGUE[model]["min"][1]) * _s(scale)[1]


def _s(scale):
    return list(scale) if isinstance(scale, (list, tuple)) else [scale] * 3


def rotate(yaw, x, z):
    """A point of an object's own (x, z) plane in world axes, for the object turned by `yaw`
    degrees about Y (left-handed: +Z turns towards +X)."""
    a = math.radians(yaw)
    return (x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a))


def on(model, at, yaw=0.0, scale=1.0, surface_index=0, u=0.5, v=0.5):
    """The world point on a surface of a prop placed with its base at `at` (a shelf of a
    bookshelf, a table's top): u runs across the surface along the prop's x, v along its z,
    each 0..1."""
    s = CATALOGUE[model]["surfaces"][surface_index]
    sc = _s(scale)
    at = [at[0], at[1] - CATALOGUE[model]["min"][1] * sc[1], at[2]]
    x = (s["min"][0] + (s["max"][0] - s["min"][0]) * u) * sc[0]
    z = (s["min"][1] + (s["max"][1] - s["min"][1]) * v) * sc[2]
    dx, dz = rotate(yaw, x, z)
    return [round(at[0] + dx, 4), round(at[1] + s["y"] * sc[1], 4), round(at[2] + dz, 4)]


def prop(name, model, pos, yaw=0.0, scale=1.0, collider=True, tilt=None, components=None, active=True):
    """A prop standing with its base at `pos` (its origin, the middle of a small thing, goes
    above that). `tilt` (x, z degrees) leans it; `components` are added after the collider."""
    e = CATALOGUE[model]
    pos = [pos[0], pos[1] - e["min"][1] * _s(scale)[1], pos[2]]
    comps = [{"type": "MeshRenderer", "mesh": e["model"], "material": f"materials/art/{model}"}]
    if collider and e.get("collider") == "mesh":
        comps.append({"type": "MeshCollider", "mesh": e["model"], "twoSided": True})
    elif collider and "colliders" in e:
        comps += [{"type": "BoxCollider", "center": b["center"], "size": b["size"]} for b in e["colliders"]]
    elif collider:
        centre = [round((e["min"][i] + e["max"][i]) / 2, 4) for i in range(3)]
        extent = [round(max(e["max"][i] - e["min"][i], 0.02), 4) for i in range(3)]
        comps.append({"type": "BoxCollider", "center": centre, "size": extent})
    o = {"name": name, "position": [round(v, 4) for v in pos], "components": comps + (components or [])}
    rot = [tilt[0] if tilt else 0, yaw, tilt[1] if tilt else 0]
    if any(rot):
        o["rotation"] = [round(r, 3) for r in rot]
    if scale != 1.0:
        o["scale"] = scale if not isinstance(scale, (list, tuple)) else list(scale)
    if not active:
        o["active"] = False
    return o


def findable(name, model, pos, kind, yaw=0.0, scale=1.0, tilt=None):
    """A findable of the game's own play system: the prop with its HiddenObject, counted under
    `kind` on the counter named kind + "Counter"."""
    return prop(name, model, pos, yaw, scale, tilt=tilt, components=[
        {"type": "HiddenObject", "objectType": kind, "uiElementName": kind + "Counter"}])


def models_used(objects):
    """The models a list of scene objects draws (for tests and size figures)."""
    out = set()
    for o in objects:
        for c in o.get("components", []):
            if c.get("type") == "MeshRenderer" and str(c.get("mesh", "")).startswith("art/"):
                out.add(c["mesh"])
        out |= models_used(o.get("children", []))
    return out


def flat_findables(level, centre=(0.0, 0.0), per_unit=100.0):
    """What tools/art/flat.py rendered for a flat level: its picture, and for each findable its
    cut-out with the middle and size of its rectangle in world units, for a picture whose middle
    stands at `centre` (`per_unit` of its pixels to a unit)."""
    with open(os.path.join(ROOT, "art", f"{level}.findables.json"), encoding="utf-8") as f:
        record = json.load(f)
    w, h = record["size"]
    out = {}
    for name, r in record["findables"].items():
        x = centre[0] + (r["x"] + r["w"] / 2 - w / 2) / per_unit
        y = centre[1] + (h / 2 - (r["y"] + r["h"] / 2)) / per_unit
        out[name] = {"picture": r["picture"], "position": [round(x, 4), round(y, 4)],
                     "size": [round(r["w"] / per_unit, 4), round(r["h"] / per_unit, 4)]}
    return record["picture"], out
