"""Turns a prop's procedural materials into one texture: the base colour baked over the prop's
unwrapped surface, darkened where the prop shades itself (ambient occlusion), saved as a JPEG.
The game's renderer then draws the prop with one material and one texture."""
import math
import os

import bpy
import numpy as np


def _settings(samples):
    sc = bpy.context.scene
    sc.render.engine = 'CYCLES'
    sc.cycles.device = 'CPU'
    sc.cycles.samples = samples
    sc.cycles.use_denoising = False
    sc.cycles.seed = 7
    sc.render.bake.margin = 6
    sc.render.bake.margin_type = 'EXTEND'
    sc.render.image_settings.file_format = 'JPEG'
    sc.render.image_settings.quality = 88
    sc.render.image_settings.color_mode = 'RGB'
    sc.view_settings.view_transform = 'Standard'
    sc.view_settings.look = 'None'
    sc.view_settings.exposure = 0.0
    sc.view_settings.gamma = 1.0
    if sc.world is None:
        sc.world = bpy.data.worlds.new("World")
    return sc


def unwrap(obj, margin=0.02):
    bpy.ops.object.select_all(action='DESELECT')
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode='EDIT')
    bpy.ops.mesh.select_all(action='SELECT')
    bpy.ops.uv.smart_project(angle_limit=math.radians(60), island_margin=margin, area_weight=0.0,
                             correct_aspect=True, scale_to_bounds=False)
    bpy.ops.uv.pack_islands(rotate=True, margin=margin)
    bpy.ops.object.mode_set(mode='OBJECT')


def _target(obj, image):
    """Makes `image` the active image node of every material of `obj`: the bake writes into it."""
    for slot in obj.material_slots:
        tree = slot.material.node_tree
        node = tree.nodes.get('bake_target') or tree.nodes.new('ShaderNodeTexImage')
        node.name = 'bake_target'
        node.image = image
        tree.nodes.active = node


def _pixels(image):
    a = np.empty(image.size[0] * image.size[1] * 4, dtype=np.float32)
    image.pixels.foreach_get(a)
    return a.reshape(image.size[1], image.size[0], 4)


def bake(obj, name, out_dir, size=256, ao=0.55, ao_distance=None, ao_samples=48):
    """Bakes `obj`'s colour (and its occlusion, weighted by `ao`) into out_dir/name.jpg and gives
    it one material that shows the picture. Returns the picture's path."""
    sc = _settings(4)
    unwrap(obj)
    color = bpy.data.images.new(name + "_color", size, size, alpha=False)
    _target(obj, color)
    bpy.ops.object.select_all(action='DESELECT')
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.bake(type='DIFFUSE', pass_filter={'COLOR'}, use_clear=True, margin=6)
    rgb = _pixels(color)[..., :3]
    if ao > 0:
        occlusion = bpy.data.images.new(name + "_ao", size, size, alpha=False, float_buffer=True)
        occlusion.colorspace_settings.name = 'Non-Color'
        _target(obj, occlusion)
        lo = [min(v.co[i] for v in obj.data.vertices) for i in range(3)]
        hi = [max(v.co[i] for v in obj.data.vertices) for i in range(3)]
        extent = max(hi[i] - lo[i] for i in range(3))
        sc.world.light_settings.distance = ao_distance or extent * 0.35
        sc.cycles.samples = ao_samples
        bpy.ops.object.bake(type='AO', use_clear=True, margin=6)
        a = _pixels(occlusion)[..., :1]
        # A 3x3 blur takes the grain of the few samples out of the occlusion.
        p = np.pad(a, ((1, 1), (1, 1), (0, 0)), mode='edge')
        a = sum(p[dy:dy + a.shape[0], dx:dx + a.shape[1]] for dy in range(3) for dx in range(3)) / 9.0
        rgb = rgb * (1.0 - ao + ao * a)
    final = bpy.data.images.new(name, size, size, alpha=False)
    out = np.ones((size, size, 4), dtype=np.float32)
    out[..., :3] = np.clip(rgb, 0.0, 1.0)
    final.pixels.foreach_set(out.ravel())
    path = os.path.join(out_dir, name + ".jpg")
    final.filepath_raw = path
    final.file_format = 'JPEG'
    final.save_render(path, scene=sc)
    final.source = 'FILE'
    final.filepath = path
    final.reload()
    single(obj, name, final)
    return path


def single(obj, name, image):
    """Replaces the object's materials with one that shows `image` (base colour factor white)."""
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    tree = m.node_tree
    bsdf = tree.nodes['Principled BSDF']
    bsdf.inputs['Roughness'].default_value = 0.7
    bsdf.inputs['Specular'].default_value = 0.5
    m.use_backface_culling = True
    tex = tree.nodes.new('ShaderNodeTexImage')
    tex.image = image
    tree.links.new(tex.outputs['Color'], bsdf.inputs['Base Color'])
    obj.data.materials.clear()
    obj.data.materials.append(m)
    for p in obj.data.polygons:
        p.material_index = 0


def bake_plane(obj, name, out_dir, size):
    """Bakes a plane's base colour over its own 0..1 texture coordinates into out_dir/name.jpg,
    a picture of size (width, height)."""
    sc = _settings(4)
    w, h = size
    image = bpy.data.images.new(name + "_color", w, h, alpha=False)
    _target(obj, image)
    bpy.ops.object.select_all(action='DESELECT')
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.bake(type='DIFFUSE', pass_filter={'COLOR'}, use_clear=True, margin=2)
    path = os.path.join(out_dir, name + ".jpg")
    image.filepath_raw = path
    image.file_format = 'JPEG'
    image.save_render(path, scene=sc)
    return path
