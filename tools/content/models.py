"""The street's glTF models (cars, a trailer, a traffic light), written as small .glb files.

Each model is a hierarchy of nodes as a modelling tool would export it: a body with its parts
and wheels as child nodes, facing +Z (glTF's forward), materials with base colour factors, the
glass blended, the lamps unlit (KHR_materials_unlit) and the bodies shaded by vertex colours.
The origin of a car or trailer is 0.5 above the ground, at the height of its look-out and hitch.
Colours are chosen here as sRGB, like every other colour of the content, and written linear, as glTF
stores colour factors and vertex colours."""
import json
import math
import os
import struct

from .common import ROOT


def linear(colour):
    """An sRGB colour (alpha kept) as the linear values glTF stores."""
    def channel(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return [round(channel(c), 6) for c in colour[:3]] + list(colour[3:])


class Glb:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "tools/content/models.py"},
                    "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [],
                    "accessors": [], "bufferViews": [], "buffers": []}

    def _view(self, data, target):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["bufferViews"].append({"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data),
                                        "target": target})
        self.bin += data
        return len(self.doc["bufferViews"]) - 1

    def _floats(self, rows, kind):
        flat = [x for r in rows for x in r]
        view = self._view(struct.pack(f"<{len(flat)}f", *flat), 34962)
        acc = {"bufferView": view, "componentType": 5126, "count": len(rows), "type": kind}
        if kind == "VEC3":
            acc["min"] = [min(r[i] for r in rows) for i in range(3)]
            acc["max"] = [max(r[i] for r in rows) for i in range(3)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def _indices(self, idx):
        view = self._view(struct.pack(f"<{len(idx)}H", *idx), 34963)
        self.doc["accessors"].append({"bufferView": view, "componentType": 5123, "count": len(idx), "type": "SCALAR"})
        return len(self.doc["accessors"]) - 1

    def material(self, name, color, blend=False, unlit=False):
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": linear(color), "metallicFactor": 0.0,
                                                    "roughnessFactor": 0.8}}
        if blend:
            m["alphaMode"] = "BLEND"
        if unlit:
            m["extensions"] = {"KHR_materials_unlit": {}}
            self.doc.setdefault("extensionsUsed", [])
            if "KHR_materials_unlit" not in self.doc["extensionsUsed"]:
                self.doc["extensionsUsed"].append("KHR_materials_unlit")
        self.doc["materials"].append(m)
        return len(self.doc["materials"]) - 1

    def mesh(self, name, parts):
        """parts: list of (positions, normals, indices, material, colours or None)."""
        prims = []
        for pos, nrm, idx, mat, col in parts:
            attrs = {"POSITION": self._floats(pos, "VEC3"), "NORMAL": self._floats(nrm, "VEC3")}
            if col:
                attrs["COLOR_0"] = self._floats([linear(c) for c in col], "VEC4")
            prims.append({"attributes": attrs, "indices": self._indices(idx), "material": mat})
        self.doc["meshes"].append({"name": name, "primitives": prims})
        return len(self.doc["meshes"]) - 1

    def node(self, name, mesh=None, translation=None, rotation=None, children=None, root=False):
        n = {"name": name}
        if mesh is not None:
            n["mesh"] = mesh
        if translation:
            n["translation"] = list(translation)
        if rotation:
            n["rotation"] = list(rotation)
        if children:
            n["children"] = children
        self.doc["nodes"].append(n)
        i = len(self.doc["nodes"]) - 1
        if root:
            self.doc["scenes"][0]["nodes"].append(i)
        return i

    def write(self, path):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.doc, separators=(",", ":")).encode()
        while len(text) % 4:
            text += b" "
        out = struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + 8 + len(self.bin))
        out += struct.pack("<II", len(text), 0x4E4F534A) + text
        out += struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin)
        full = os.path.join(ROOT, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(out)


def box(size, center=(0, 0, 0), shade=None):
    """A box in glTF's right-handed space with counter-clockwise faces seen from outside; `shade`
    gives a vertex colour per corner."""
    sx, sy, sz = (s / 2 for s in size)
    cx, cy, cz = center
    pos, nrm, idx, col = [], [], [], []
    for n in [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]:
        up = (0, 0, 1) if n[1] else (0, 1, 0)
        # right = up × n, so right × up = n: corners in (right, up) order turn counter-clockwise.
        right = (up[1] * n[2] - up[2] * n[1], up[2] * n[0] - up[0] * n[2], up[0] * n[1] - up[1] * n[0])
        base = len(pos)
        for a, b in [(-1, -1), (1, -1), (1, 1), (-1, 1)]:
            p = [n[i] + right[i] * a + up[i] * b for i in range(3)]
            p = [cx + p[0] * sx, cy + p[1] * sy, cz + p[2] * sz]
            pos.append(p)
            nrm.append(list(n))
            if shade:
                col.append(shade(p))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nrm, idx, col or None


def part(shape, material):
    pos, nrm, idx, col = shape
    return pos, nrm, idx, material, col


def wheel(radius, width, segments=16):
    """A cylinder along X."""
    pos, nrm, idx = [], [], []
    hw = width / 2
    for i in range(segments):
        a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
        p = [(0, math.cos(a) * radius, math.sin(a) * radius) for a in (a0, a1)]
        n = [(0, math.cos(a), math.sin(a)) for a in (a0, a1)]
        base = len(pos)
        pos += [[-hw, p[0][1], p[0][2]], [hw, p[0][1], p[0][2]], [hw, p[1][1], p[1][2]], [-hw, p[1][1], p[1][2]]]
        nrm += [list(n[0]), list(n[0]), list(n[1]), list(n[1])]
        idx += [base, base + 2, base + 1, base, base + 3, base + 2]
        for side in (-1, 1):
            base = len(pos)
            pos += [[side * hw, 0, 0], [side * hw, p[0][1], p[0][2]], [side * hw, p[1][1], p[1][2]]]
            nrm += [[side, 0, 0]] * 3
            idx += [base, base + 2, base + 1] if side < 0 else [base, base + 1, base + 2]
    return pos, nrm, idx, None


def car(path, colour):
    g = Glb()
    paint = g.material("Paint", (1, 1, 1, 1))
    glass = g.material("Glass", (0.6, 0.8, 0.95, 0.55), blend=True)
    tyre = g.material("Tyre", (0.08, 0.08, 0.08, 1))
    lamp = g.material("Headlamp", (1, 0.95, 0.6, 1), unlit=True)
    rear = g.material("Taillamp", (0.9, 0.1, 0.1, 1), unlit=True)

    def shade(p):  # darker towards the sills
        k = 0.65 + 0.35 * min(1.0, max(0.0, (p[1] + 0.25) / 0.7))
        return [colour[0] * k, colour[1] * k, colour[2] * k, 1.0]

    body = g.mesh("Body", [part(box((1.8, 0.7, 3.9), (0, 0.1, 0), shade), paint)])
    cabin = g.mesh("Cabin", [part(box((1.6, 0.5, 2.0), (0, 0.7, -0.3)), glass)])
    lamps = g.mesh("Lamps", [part(box((0.4, 0.18, 0.06), (-0.6, 0.2, 1.96)), lamp),
                             part(box((0.4, 0.18, 0.06), (0.6, 0.2, 1.96)), lamp),
                             part(box((1.5, 0.15, 0.06), (0, 0.25, -1.96)), rear)])
    w = g.mesh("Wheel", [part(wheel(0.4, 0.3), tyre)])
    wheels = [g.node(f"Wheel {name}", w, (x, -0.1, z)) for name, x, z in
              [("FL", 0.85, 1.25), ("FR", -0.85, 1.25), ("RL", 0.85, -1.25), ("RR", -0.85, -1.25)]]
    cab = g.node("Cabin", cabin)
    lights = g.node("Lamps", lamps)
    g.node("Body", body, children=[cab, lights] + wheels, root=True)
    g.write(path)


def trailer(path):
    g = Glb()
    wood = g.material("Boards", (0.55, 0.38, 0.2, 1))
    steel = g.material("Steel", (0.5, 0.52, 0.55, 1))
    tyre = g.material("Tyre", (0.08, 0.08, 0.08, 1))
    bed = g.mesh("Bed", [part(box((1.7, 0.5, 2.6), (0, 0.1, 0)), wood)])
    bar = g.mesh("Drawbar", [part(box((0.12, 0.12, 1.0), (0, 0, 1.8)), steel)])
    w = g.mesh("Wheel", [part(wheel(0.35, 0.25), tyre)])
    wheels = [g.node(f"Wheel {n}", w, (x, -0.15, 0)) for n, x in [("L", 0.95), ("R", -0.95)]]
    g.node("Trailer", bed, children=[g.node("Drawbar", bar)] + wheels, root=True)
    g.write(path)


def traffic_light(path):
    g = Glb()
    pole_paint = g.material("Pole", (0.25, 0.27, 0.3, 1))
    red = g.material("Red", (1, 0.15, 0.1, 1), unlit=True)
    green = g.material("Green", (0.2, 1, 0.3, 1), unlit=True)
    pole = g.mesh("Pole", [part(box((0.18, 3.0, 0.18), (0, 1.5, 0)), pole_paint)])
    head = g.mesh("Head", [part(box((0.5, 1.1, 0.4), (0, 0, 0)), pole_paint)])
    red_lamp = g.mesh("RedLamp", [part(box((0.34, 0.34, 0.5), (0, 0, 0)), red)])
    green_lamp = g.mesh("GreenLamp", [part(box((0.34, 0.34, 0.5), (0, 0, 0)), green)])
    lamps = [g.node("Red", red_lamp, (0, 0.25, 0)), g.node("Green", green_lamp, (0, -0.25, 0))]
    g.node("Pole", pole, children=[g.node("Head", head, (0, 3.2, 0), children=lamps)], root=True)
    g.write(path)


CAR_COLOURS = {"red": (0.85, 0.15, 0.12), "blue": (0.15, 0.3, 0.85), "yellow": (0.95, 0.78, 0.15),
               "white": (0.92, 0.92, 0.9)}


def models():
    for name, colour in CAR_COLOURS.items():
        car(f"models/car_{name}.glb", colour)
    trailer("models/trailer.glb")
    traffic_light("models/traffic_light.glb")
