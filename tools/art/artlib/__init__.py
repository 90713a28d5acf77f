"""The art pipeline's library: run inside Blender (blender -b --python ...), never by plain Python.

geo     meshes made from profiles, boxes and curves, joined into one object per prop
shade   procedural materials (node trees) that the bake turns into one texture per prop
bake    unwrap, bake colour and ambient occlusion into a JPEG, one material per prop
export  the glTF export and the catalogue entry of a prop
render  Cycles renders of the flat levels' pictures and their findables' cut-outs
"""
