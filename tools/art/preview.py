"""A contact sheet of exported props, rendered by Cycles from the front and a little above, as a
room camera sees them: for looking at a prop while its script changes.

    blender -b --factory-startup --python tools/art/preview.py -- OUT.png NAME [NAME ...]

Each NAME is a prop of content/art/props/ (or a family's prefix, e.g. "cup" for every cup).
Writes only OUT.png."""
import math
import os
import sys

import bpy
import numpy

# Debian's Blender 3.4 glTF importer still names numpy.bool, which numpy 1.24 removed.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

HERE = os.path.dirname(os.path.abspath(__file__))
PROPS = os.path.normpath(os.path.join(HERE, "..", "..", "content", "art", "props"))


def main(argv):
    if len(argv) < 2:
        print("usage: preview.py -- OUT.png NAME [NAME ...]", file=sys.stderr)
        return 2
    out, wanted = argv[0], argv[1:]
    files = sorted(f[:-5] for f in os.listdir(PROPS) if f.endswith(".gltf"))
    names = [f for f in files if any(f == w or f.startswith(w + "_") for w in wanted)]
    if not names:
        print("preview.py: no such props: " + " ".join(wanted), file=sys.stderr)
        return 2
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o, do_unlink=True)
    cols = math.ceil(math.sqrt(len(names) * 16 / 9))
    placed, step = [], 0.0
    sizes = []
    for name in names:
        before = set(bpy.data.objects)
        bpy.ops.import_scene.gltf(filepath=os.path.join(PROPS, name + ".gltf"))
        objs = [o for o in bpy.data.objects if o not in before]
        lo = [min(min((o.matrix_world @ v.co)[i] for v in o.data.vertices) for o in objs if o.type == 'MESH')
              for i in range(3)]
        hi = [max(max((o.matrix_world @ v.co)[i] for v in o.data.vertices) for o in objs if o.type == 'MESH')
              for i in range(3)]
        placed.append(objs)
        sizes.append((lo, hi))
    # Every prop is scaled to fill its cell, so a spoon shows as well as a shelf.
    step = 1.25
    for i, objs in enumerate(placed):
        lo, hi = sizes[i]
        k = 1.0 / max(hi[0] - lo[0], hi[1] - lo[1], (hi[2] - lo[2]) * 1.1, 1e-6)
        x, y = (i % cols) * step, -(i // cols) * step * 0.9
        for o in objs:
            if o.parent is None:
                o.scale = [v * k for v in o.scale]
                o.location = (x - (lo[0] + hi[0]) / 2 * k, -(lo[1] + hi[1]) / 2 * k, y - lo[2] * k)
    rows = math.ceil(len(names) / cols)
    sc = bpy.context.scene
    sc.render.engine = 'CYCLES'
    sc.cycles.samples = 32
    sc.cycles.use_denoising = False
    sc.render.resolution_x, sc.render.resolution_y = 1280, 720
    sc.view_settings.view_transform = 'Standard'
    cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
    sc.collection.objects.link(cam)
    cam.data.type = 'ORTHO'
    cam.data.ortho_scale = max(cols * step, rows * step * 0.9 * 16 / 9) * 1.05
    cx, cz = (cols - 1) * step / 2, -(rows - 1) * step * 0.9 / 2 + step * 0.3
    # From the front, as the game's room camera sees a prop: Blender's +Y is the game's -Z.
    cam.location = (cx, 20 * math.cos(math.radians(20)), cz + 20 * math.sin(math.radians(20)))
    cam.rotation_euler = (math.radians(70), 0, math.radians(180))
    sc.camera = cam
    sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", 'SUN'))
    sun.data.energy = 3.0
    sun.rotation_euler = (math.radians(-40), math.radians(-20), math.radians(-30))
    sc.collection.objects.link(sun)
    world = bpy.data.worlds.new("w")
    world.color = (0.35, 0.35, 0.38)
    sc.world = world
    sc.render.filepath = out
    bpy.ops.render.render(write_still=True)
    return 0


if __name__ == "__main__":
    code = main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
    sys.stdout.flush()
    os._exit(code)
