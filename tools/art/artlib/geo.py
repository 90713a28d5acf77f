"""Meshes for props, built from numbers: turned profiles, bevelled boxes, tubes along paths.

Units are the game's world units (a table top stands about 1 above the floor). Blender is Z-up;
the glTF export turns that into the game's Y-up. A prop's front faces Blender's +Y, which is the
game's -Z: towards a room camera that looks along +Z."""
import math

import bmesh
import bpy
from mathutils import Matrix, Vector


def reset():
    """An empty scene: no objects, and no meshes, materials or images left over from the last prop."""
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o, do_unlink=True)
    for block in (bpy.data.meshes, bpy.data.materials, bpy.data.images, bpy.data.curves, bpy.data.node_groups):
        for item in list(block):
            block.remove(item)


def _object(name, bm, material, smooth):
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    if material is not None:
        mesh.materials.append(material)
    for p in mesh.polygons:
        p.use_smooth = smooth
    mesh.use_auto_smooth = True
    mesh.auto_smooth_angle = math.radians(40)
    return obj


def lathe(name, profile, material=None, segments=32, smooth=True, angle=360.0, phase=0.0):
    """A surface of revolution about Z through the (radius, z) points of `profile`, in order.
    A point of radius 0 closes the surface there (a pole); the caller lists the inside of a cup
    as more points after the rim, so one profile makes walls with thickness."""
    bm = bmesh.new()
    rings = []
    full = abs(angle - 360.0) < 1e-6
    steps = segments if full else segments + 1
    for r, z in profile:
        if r <= 1e-6:
            rings.append([bm.verts.new((0.0, 0.0, z))])
            continue
        ring = []
        for i in range(steps):
            a = math.radians(phase + angle * i / segments)
            ring.append(bm.verts.new((r * math.cos(a), r * math.sin(a), z)))
        rings.append(ring)
    for a, b in zip(rings, rings[1:]):
        if len(a) == 1 and len(b) == 1:
            continue
        n = max(len(a), len(b))
        count = n if full else n - 1
        for i in range(count):
            j = (i + 1) % n
            if len(a) == 1:
                bm.faces.new((a[0], b[i], b[j]))
            elif len(b) == 1:
                bm.faces.new((a[j], a[i], b[0]))
            else:
                bm.faces.new((a[i], a[j], b[j], b[i]))
    bm.normal_update()
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    return _object(name, bm, material, smooth)


def box(name, size, center=(0, 0, 0), material=None, bevel=0.0, segments=2, rotation=(0, 0, 0)):
    """A box of `size` (x, y, z) around `center`, its edges rounded by `bevel`."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bmesh.ops.scale(bm, vec=Vector(size), verts=bm.verts)
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=bm.edges[:] + bm.verts[:], offset=min(bevel, min(size) * 0.45), segments=segments,
                        profile=0.5, affect='EDGES')
    rot = Matrix.Rotation(math.radians(rotation[2]), 4, 'Z') @ Matrix.Rotation(math.radians(rotation[1]), 4, 'Y') @ \
        Matrix.Rotation(math.radians(rotation[0]), 4, 'X')
    bmesh.ops.transform(bm, matrix=Matrix.Translation(Vector(center)) @ rot, verts=bm.verts)
    return _object(name, bm, material, smooth=bevel > 0)


def cylinder(name, radius, height, base=(0, 0, 0), material=None, segments=24, bevel=0.0, axis='Z'):
    """A closed cylinder standing on `base` (along `axis`), its rims rounded by `bevel`."""
    b = min(bevel, radius * 0.4, height * 0.4)
    if b > 0:
        profile = [(0, 0), (radius - b, 0), (radius - b * 0.3, b * 0.3), (radius, b), (radius, height - b),
                   (radius - b * 0.3, height - b * 0.3), (radius - b, height), (0, height)]
    else:
        profile = [(0, 0), (radius, 0), (radius, height), (0, height)]
    obj = lathe(name, profile, material, segments, smooth=True)
    if b <= 0:
        obj.data.auto_smooth_angle = math.radians(30)
    place(obj, base, axis)
    return obj


def place(obj, base, axis='Z', rotation=None):
    """Turns a mesh made along Z to lie along `axis` ('X' or 'Y'), then moves it to `base`."""
    m = Matrix.Identity(4)
    if axis == 'X':
        m = Matrix.Rotation(math.radians(90), 4, 'Y')
    elif axis == 'Y':
        m = Matrix.Rotation(math.radians(-90), 4, 'X')
    if rotation is not None:
        m = Matrix.Rotation(math.radians(rotation[2]), 4, 'Z') @ Matrix.Rotation(math.radians(rotation[1]), 4, 'Y') @ \
            Matrix.Rotation(math.radians(rotation[0]), 4, 'X') @ m
    obj.data.transform(Matrix.Translation(Vector(base)) @ m)
    return obj


def sphere(name, radius, center=(0, 0, 0), material=None, segments=24, rings=12, scale=(1, 1, 1)):
    """A UV sphere, squashed or stretched by `scale`."""
    profile = []
    for i in range(rings + 1):
        a = math.pi * i / rings
        profile.append((radius * math.sin(a), -radius * math.cos(a)))
    obj = lathe(name, profile, material, segments)
    obj.data.transform(Matrix.Translation(Vector(center)) @ Matrix.Diagonal(Vector(tuple(scale) + (1,))))
    return obj


def tube(name, points, radius, material=None, segments=10, closed=False, caps=True, radii=None):
    """A tube of circular section along a polyline (a handle, a stem, a cable)."""
    bm = bmesh.new()
    pts = [Vector(p) for p in points]
    n = len(pts)
    rings = []
    # Frames carried along the path (parallel transport), so the section never twists.
    u = None
    for i, p in enumerate(pts):
        if closed:
            t = (pts[(i + 1) % n] - pts[(i - 1) % n])
        else:
            t = (pts[min(i + 1, n - 1)] - pts[max(i - 1, 0)])
        t.normalize()
        if u is None:
            up = Vector((0, 0, 1)) if abs(t.z) < 0.9 else Vector((1, 0, 0))
            u = t.cross(up).normalized()
        else:
            u = (u - t * u.dot(t)).normalized()
        v = t.cross(u).normalized()
        r = radii[i] if radii else radius
        ring = [bm.verts.new(p + (u * math.cos(2 * math.pi * k / segments) + v * math.sin(2 * math.pi * k / segments)) * r)
                for k in range(segments)]
        rings.append(ring)
    pairs = list(zip(rings, rings[1:])) + ([(rings[-1], rings[0])] if closed else [])
    for a, b in pairs:
        for k in range(segments):
            j = (k + 1) % segments
            bm.faces.new((a[k], a[j], b[j], b[k]))
    if caps and not closed:
        bm.faces.new(rings[0][::-1])
        bm.faces.new(rings[-1])
    bm.normal_update()
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    return _object(name, bm, material, smooth=True)


def arc(center, radius, start, end, steps, plane='XZ'):
    """Points on a circular arc (degrees), in the XZ plane by default (a cup's handle)."""
    out = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        c, s = math.cos(a) * radius, math.sin(a) * radius
        if plane == 'XZ':
            out.append((center[0] + c, center[1], center[2] + s))
        elif plane == 'YZ':
            out.append((center[0], center[1] + c, center[2] + s))
        else:
            out.append((center[0] + c, center[1] + s, center[2]))
    return out


def polygon_prism(name, outline, height, base_z=0.0, material=None, smooth=False):
    """An outline (x, y points, counter-clockwise) extruded up by `height`: a flat cut-out shape."""
    bm = bmesh.new()
    low = [bm.verts.new((x, y, base_z)) for x, y in outline]
    high = [bm.verts.new((x, y, base_z + height)) for x, y in outline]
    bm.faces.new(low[::-1])
    bm.faces.new(high)
    n = len(outline)
    for i in range(n):
        j = (i + 1) % n
        bm.faces.new((low[i], low[j], high[j], high[i]))
    bm.normal_update()
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    return _object(name, bm, material, smooth)


def transform(obj, translate=(0, 0, 0), rotate=(0, 0, 0), scale=(1, 1, 1)):
    """Bakes a transform into the mesh (props are exported with identity object transforms)."""
    m = Matrix.Translation(Vector(translate)) @ Matrix.Rotation(math.radians(rotate[2]), 4, 'Z') @ \
        Matrix.Rotation(math.radians(rotate[1]), 4, 'Y') @ Matrix.Rotation(math.radians(rotate[0]), 4, 'X') @ \
        Matrix.Diagonal(Vector(tuple(scale) + (1,)))
    obj.data.transform(m)
    return obj


def copy(obj, name=None):
    """A copy with its own mesh, to be moved on its own."""
    c = obj.copy()
    c.data = obj.data.copy()
    c.name = name or obj.name + ".copy"
    bpy.context.scene.collection.objects.link(c)
    return c


def join(objects, name, centre=False):
    """One object of all `objects` (their materials become its slots), its origin at the middle of
    its footprint on the ground (x, y centre, lowest z), or with `centre` at the middle of its
    bounds (where a tap or the magnifier's glide aims at a small thing)."""
    objects = [o for o in objects if o is not None]
    bpy.ops.object.select_all(action='DESELECT')
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    if len(objects) > 1:
        bpy.ops.object.join()
    obj = bpy.context.view_layer.objects.active
    obj.name = name
    obj.data.name = name
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    lo, hi = bounds(obj)
    shift = (-(lo[0] + hi[0]) / 2, -(lo[1] + hi[1]) / 2, -(lo[2] + hi[2]) / 2 if centre else -lo[2])
    obj.data.transform(Matrix.Translation(Vector(shift)))
    # The caller moves what it measured in the parts' space (shelf heights) by the same amount.
    obj["shift"] = shift
    obj.location = (0, 0, 0)
    # Material slots that no face uses would still be exported.
    used = {p.material_index for p in obj.data.polygons}
    for i in reversed(range(len(obj.data.materials))):
        if i not in used:
            obj.active_material_index = i
            bpy.ops.object.material_slot_remove()
    return obj


def bounds(obj):
    """(min, max) corners of the object's mesh in its own space."""
    xs = [v.co for v in obj.data.vertices]
    lo = [min(v[i] for v in xs) for i in range(3)]
    hi = [max(v[i] for v in xs) for i in range(3)]
    return lo, hi


def bounds_world(obj):
    """(min, max) corners of an object's mesh after its own transform."""
    xs = [obj.matrix_world @ v.co for v in obj.data.vertices]
    lo = [min(v[i] for v in xs) for i in range(3)]
    hi = [max(v[i] for v in xs) for i in range(3)]
    return lo, hi
