"""Garden: a flat picture level of the game's own play system. The picture and the keys'
cut-outs are rendered by the art pipeline (tools/art/flat.py): a garden seen from above, its
keys among yellow leaves, by the bench, in a flower bed, by the watering can, on the pond's
stones."""
from .common import *  # noqa: F401,F403
from .art import flat_findables
from .hud import play_objects

# Half the picture's size in world units (2048 x 1024 texels at 100 per unit).
HALF_WIDTH, HALF_HEIGHT = 10.24, 5.12
# Every key lies within the middle 16.6 units, so a 16:9 window shows them all at the start (its
# view is 18.2 wide), the flat camera's pan reaching the rest in a narrower one.
PICTURE, KEYS = flat_findables("garden")


def garden():
    """A flat picture level: a garden seen through an orthographic camera, with keys hidden in it.
    The flat camera pans over the picture and zooms in; it never shows beyond the picture's edge
    (its margin keeps the bounding on at full zoom-out too). No magnifier: its hint glides the
    orbit camera, which a flat level has not."""
    objects = [
        {"name": "Main Camera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographic": True, "orthographicSize": HALF_HEIGHT,
                         "backgroundColor": [0, 0, 0, 1]},
                        {"type": "Scripts.Core.Main.System.CameraView2D", "backgroundSprite": "Picture",
                         "zoomMin": 2.5, "zoomMax": HALF_HEIGHT, "zoomPan": 1}]},
        {"name": "Picture", "position": [0, 0, 1], "components": [{"type": "SpriteRenderer", "sprite": PICTURE},
                                                                  {"type": "BoxCollider", "size": [2 * HALF_WIDTH, 2 * HALF_HEIGHT, 0.1]}]},
    ] + play_objects(["Key"], 3, orbit=False)
    for o in objects:
        if o["name"] == "Manager":
            for c in o["components"]:
                if c["type"] == "GameFinishManager":
                    c["timeThresholds"] = [45, 90, 150]
    # Each key is its cut-out, drawn over the picture exactly where the picture leaves it out.
    for name, k in KEYS.items():
        objects.append({"name": name, "position": k["position"] + [0],
                        "components": [{"type": "SpriteRenderer", "sprite": k["picture"], "sortingOrder": 1},
                                       {"type": "BoxCollider", "size": k["size"] + [0.1]},
                                       {"type": "HiddenObject", "objectType": "Key", "uiElementName": "KeyCounter"}]})
    objects.append(display_tuning())
    return {"objects": objects}
