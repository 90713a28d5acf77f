"""Makes the rooms' and grounds' surface pictures: floors, walls and ground baked from procedural
materials over a plane of the surface's real size, saved as content/art/surfaces/NAME.jpg. A
surface's picture covers it once (a floor quad's 0..1 texture coordinates), so nothing repeats;
`tile` pictures are made to repeat (their patterns have whole periods across the picture) for
surfaces drawn with a texture scale.

    blender -b --factory-startup --python tools/art/surfaces.py -- [--only NAME ...]"""
import math
import os
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from artlib import bake, geo, shade  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "content", "art", "surfaces"))


def planks(light, dark, width=0.32, length=2.4):
    """Floorboards running along x, staggered, each a little different in tone, with grain."""
    def build(k):
        o = k.coord('Object')
        boards = k.brick(o, light, dark, '#2a1a0e', scale=1.0, mortar_size=0.006, offset=0.37, width=length,
                         height=width)
        streak = k.noise(k.mapping(o, scale=(1.0, 22.0, 22.0)), scale=2.0, detail=6.0, roughness=0.55, distortion=1.2)
        return k.mix(k.mix(boards, '#000000', 0.3), k.mix(boards, '#ffffff', 0.08), streak)
    return build


def wallpaper(base, stripe, dot):
    """Broad stripes (a period of half a unit) with a small motif between them."""
    def build(k):
        o = k.coord('Object')
        s = k.wave(o, scale=0.63, distortion=0.0, detail=0.0, direction='X', profile='SIN')
        c = k.mix(base, stripe, k.math(k.math(s, 0.5, 'SUBTRACT'), 8.0, 'MULTIPLY', clamp=True))
        d = k.voronoi(o, scale=2.0, out='Distance', randomness=0.0)
        c = k.mix(c, dot, k.math(k.math(0.09, d, 'SUBTRACT'), 40.0, 'MULTIPLY', clamp=True))
        n = k.noise(o, scale=1.5, detail=3.0)
        return k.mix(k.mix(c, '#000000', 0.1), c, n)
    return build


def tiles(a, b, grout, size=0.4, checker=True):
    def build(k):
        o = k.coord('Object')
        if checker:
            c = k.checker(o, a, b, scale=1.0 / size)
            grid = k.brick(o, '#ffffff', '#ffffff', '#000000', scale=1.0, mortar_size=0.012, offset=0.0, width=size,
                           height=size)
            c = k.mix(grout, c, k.xyz(grid, 'X'))
        else:
            c = k.brick(o, a, b, grout, scale=1.0, mortar_size=0.01, offset=0.0, width=size, height=size)
        n = k.noise(o, scale=3.0, detail=4.0)
        return k.mix(k.mix(c, '#000000', 0.1), c, n)
    return build


def bricks(a, b, mortar):
    def build(k):
        o = k.coord('Object')
        c = k.brick(o, a, b, mortar, scale=1.0, mortar_size=0.02, offset=0.5, width=0.5, height=0.22)
        n = k.noise(o, scale=12.0, detail=5.0)
        return k.mix(k.mix(c, '#000000', 0.2), c, n)
    return build


def concrete(color):
    def build(k):
        o = k.coord('Object')
        n = k.noise(o, scale=2.0, detail=8.0, roughness=0.6)
        stains = k.noise(o, scale=0.6, detail=2.0)
        c = k.ramp(n, [(0.3, shade.mix_rgb(color, '#000000', 0.25)), (0.7, shade.mix_rgb(color, '#ffffff', 0.1))])
        return k.mix(c, k.mix(c, '#3a3020', 0.4), k.math(k.math(stains, 0.6, 'SUBTRACT'), 4.0, 'MULTIPLY', clamp=True))
    return build


def plaster(color):
    def build(k):
        o = k.coord('Object')
        n = k.noise(o, scale=3.0, detail=6.0)
        return k.mix(k.mix(color, '#000000', 0.08), k.mix(color, '#ffffff', 0.06), n)
    return build


def grass(light, dark):
    def build(k):
        o = k.coord('Object')
        n = k.noise(o, scale=1.2, detail=6.0)
        fine = k.noise(o, scale=40.0, detail=2.0)
        c = k.ramp(n, [(0.35, dark), (0.65, light)])
        return k.mix(k.mix(c, '#000000', 0.2), c, fine)
    return build


def asphalt():
    def build(k):
        o = k.coord('Object')
        fine = k.noise(o, scale=60.0, detail=2.0)
        patch = k.noise(o, scale=0.5, detail=3.0)
        c = k.ramp(fine, [(0.3, '#2a2a2c'), (0.7, '#4a4a4c')])
        return k.mix(c, k.mix(c, '#000000', 0.3), k.math(k.math(patch, 0.55, 'SUBTRACT'), 6.0, 'MULTIPLY', clamp=True))
    return build


def pavement():
    def build(k):
        o = k.coord('Object')
        c = k.brick(o, '#a8a49a', '#8e8a80', '#5a5650', scale=1.0, mortar_size=0.015, offset=0.5, width=0.9,
                    height=0.6)
        n = k.noise(o, scale=8.0, detail=5.0)
        return k.mix(k.mix(c, '#000000', 0.15), c, n)
    return build


def water():
    def build(k):
        o = k.coord('Object')
        w = k.wave(k.mapping(o, scale=(1.0, 3.0, 1.0)), scale=2.0, distortion=6.0, detail=3.0, direction='Y')
        return k.ramp(w, [(0.2, '#1f4a6a'), (0.8, '#4a8aa8')])
    return build


# name: (width, depth in world units, picture size in texels, builder)
SURFACES = {
    "study_floor": (12.0, 10.0, (1024, 1024), planks('#8a5a32', '#6a4024')),
    "study_wall": (11.8, 6.0, (1024, 512), wallpaper('#5f7a5a', '#546f50', '#c8b87a')),
    "study_side_wall": (10.0, 6.0, (1024, 512), wallpaper('#5f7a5a', '#546f50', '#c8b87a')),
    "kitchen_floor": (11.0, 9.0, (1024, 1024), tiles('#b4643c', '#e6dcc8', '#5a4a3a', size=0.55)),
    "kitchen_wall": (10.8, 6.2, (1024, 512), tiles('#e8e4da', '#dcd6c8', '#b0a898', size=0.25, checker=False)),
    "kitchen_side_wall": (9.0, 6.2, (1024, 512), tiles('#e8e4da', '#dcd6c8', '#b0a898', size=0.25, checker=False)),
    "workshop_floor": (12.0, 10.0, (1024, 1024), concrete('#8a8478')),
    "workshop_wall": (11.8, 6.0, (1024, 512), bricks('#8a4a32', '#6a3a2a', '#b0a890')),
    "workshop_side_wall": (10.0, 6.0, (1024, 512), bricks('#8a4a32', '#6a3a2a', '#b0a890')),
    "plaster": (4.0, 4.0, (256, 256), plaster('#ece6d8')),
    "street_grass": (70.0, 46.0, (1024, 1024), grass('#6a9a3a', '#3f6a2a')),
    "street_asphalt": (16.0, 4.0, (512, 128), asphalt()),
    "street_pavement": (8.0, 8.0, (512, 512), pavement()),
    "street_water": (14.0, 1.0, (512, 64), water()),
}


def make(name, width, depth, size, builder):
    geo.reset()
    bpy.ops.mesh.primitive_plane_add(size=1.0)
    plane = bpy.context.active_object
    plane.name = name
    # The pattern is measured in world units: scale the plane to the surface, apply the scale.
    plane.scale = (width, depth, 1.0)
    bpy.ops.object.transform_apply(scale=True)
    plane.data.materials.append(shade.material(name, build=builder))
    # The plane's own 0..1 coordinates, so the picture covers the surface once.
    return bake.bake_plane(plane, name, OUT, size)


def main(argv):
    only = argv[argv.index("--only") + 1:] if "--only" in argv else []
    os.makedirs(OUT, exist_ok=True)
    for name, (w, d, size, builder) in SURFACES.items():
        if only and name not in only:
            continue
        print(f"surfaces.py: {name}", flush=True)
        make(name, w, d, size, builder)
    return 0


if __name__ == "__main__":
    code = main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
    sys.stdout.flush()
    os._exit(code)
