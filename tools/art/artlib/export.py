"""The glTF export of a prop and its entry in the catalogue that the scene generators read."""
import os

import bpy
import numpy as np


def export(obj, name, out_dir):
    """Writes out_dir/name.gltf with name.bin beside it; the texture the bake saved
    (out_dir/name.jpg) is the one the file names, so the game's material and the model share it."""
    bpy.ops.object.select_all(action='DESELECT')
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    path = os.path.join(out_dir, name + ".gltf")
    bpy.ops.export_scene.gltf(
        filepath=path, export_format='GLTF_SEPARATE', use_selection=True, export_apply=True,
        export_texcoords=True, export_normals=True, export_tangents=False, export_materials='EXPORT',
        export_colors=False, export_cameras=False, export_lights=False, export_yup=True,
        export_image_format='AUTO', export_texture_dir='', export_extras=False, export_animations=False,
        export_skins=False, export_morph=False, export_copyright="Spyglass")
    return path


def entry(obj, name, family, tags=()):
    """The catalogue record of an exported prop, in the game's coordinates: Blender's (x, y, z) is
    glTF's (x, z, -y), and the game mirrors glTF's x, so a Blender point is (-x, z, -y) there."""
    co = np.array([v.co[:] for v in obj.data.vertices])
    game = np.stack([-co[:, 0], co[:, 2], -co[:, 1]], axis=1)
    lo, hi = game.min(axis=0), game.max(axis=0)
    return {"family": family, "model": f"art/props/{name}.gltf", "texture": f"art/props/{name}.jpg",
            "min": [round(float(v), 4) for v in lo], "max": [round(float(v), 4) for v in hi],
            "triangles": sum(len(p.vertices) - 2 for p in obj.data.polygons), "tags": list(tags)}


def game_box(lo, hi, shift):
    """A Blender box (corners before the origin moved by `shift`) as a game collider: centre and
    size, with Blender's (x, y, z) the game's (-x, z, -y)."""
    lo = [lo[i] + shift[i] for i in range(3)]
    hi = [hi[i] + shift[i] for i in range(3)]
    g_lo = [-hi[0], lo[2], -hi[1]]
    g_hi = [-lo[0], hi[2], -lo[1]]
    return {"center": [round((g_lo[i] + g_hi[i]) / 2, 4) for i in range(3)],
            "size": [round(max(g_hi[i] - g_lo[i], 0.02), 4) for i in range(3)]}
