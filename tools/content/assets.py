"""Shared assets: materials, the stock data assets, the panel clip."""
from .common import write
from .services import cloud_settings


def materials():
    write("materials/Floor.json", {"type": "Material", "mainTexture": "textures/tiles.png", "mainTextureScale": [4, 4]})
    write("materials/Wall.json", {"type": "Material", "mainTexture": "textures/wallpaper.png", "mainTextureScale": [3, 2]})
    write("materials/Ceiling.json", {"type": "Material", "color": [0.93, 0.92, 0.88, 1]})
    write("materials/Wood.json", {"type": "Material", "mainTexture": "textures/wood.png"})
    write("materials/Sofa.json", {"type": "Material", "color": [0.45, 0.2, 0.25, 1]})
    write("materials/Metal.json", {"type": "Material", "color": [0.75, 0.78, 0.8, 1]})
    # The kitchen's walls: tiles of a pale green, apart from the cream counter that stands against them.
    write("materials/KitchenWall.json", {"type": "Material", "color": [0.66, 0.78, 0.7, 1]})
    write("materials/Counter.json", {"type": "Material", "color": [0.9, 0.9, 0.85, 1]})
    write("materials/Rug.json", {"type": "Material", "color": [0.2, 0.35, 0.55, 1]})
    # Every findable object wears this; the magnifier's blink puts it back afterwards.
    write("materials/Findable.json", {"type": "Material", "color": [0.95, 0.78, 0.35, 1]})
    # The magnifier's blink: a colour found nowhere else in the rooms, unlit so it shows at full
    # strength in any light; the blink animates its alpha, so it is drawn blended.
    write("materials/Highlight.json", {"type": "Material", "shader": "Unlit", "color": [1.0, 0.1, 0.8, 1],
                                       "transparent": True})
    write("materials/Grass.json", {"type": "Material", "color": [0.35, 0.55, 0.28, 1]})
    write("materials/Lawn.json", {"type": "Material", "color": [0.3, 0.62, 0.3, 1]})
    write("materials/Leaves.json", {"type": "Material", "color": [0.2, 0.5, 0.22, 1]})
    write("materials/Asphalt.json", {"type": "Material", "mainTexture": "textures/asphalt.png", "mainTextureScale": [8, 2]})
    write("materials/Crossing.json", {"type": "Material", "color": [0.92, 0.92, 0.88, 1]})
    # The water and the signs are shared: scrolls take their own copies, signs pick layers.
    write("materials/Water.json", {"type": "Material", "mainTexture": "textures/water.png", "mainTextureScale": [8, 1]})
    write("materials/Signs.json", {"type": "Material", "shader": "Unlit", "mainTexture": "textures/signs.png"})
    write("Data/ClickData.json", {"type": "ClickData"})
    write("Data/MagnifierData.json", {"type": "MagnifierData"})
    write("anim/OpenClose.json", {"type": "AnimationClip", "name": "OpenClose", "curves": [
        {"path": "", "property": "localScale", "keys": [[0, [0.2, 0.2, 1]], [0.2, [1.08, 1.08, 1]], [0.3, [1, 1, 1]]]}]})

    # The day tiles of the daily reward: a day still ahead, today's reward just paid, collected.
    write("anim/reward/Idle.json", {"type": "AnimationClip", "name": "Idle", "curves": [
        {"path": "", "property": "color", "keys": [[0, [0.55, 0.57, 0.65, 1]]]},
        {"path": "", "property": "localScale", "keys": [[0, 1]]},
        {"path": "Check", "property": "active", "keys": [[0, False]]}]})
    write("anim/reward/Claim.json", {"type": "AnimationClip", "name": "Claim", "loop": True, "length": 1.2, "curves": [
        {"path": "", "property": "color", "keys": [[0, [1.0, 0.85, 0.3, 1]], [0.6, [1.0, 0.95, 0.6, 1]], [1.2, [1.0, 0.85, 0.3, 1]]]},
        {"path": "", "property": "localScale", "keys": [[0, 1], [0.6, 1.12], [1.2, 1]]},
        {"path": "Check", "property": "active", "keys": [[0, False]]}]})
    write("anim/reward/Claimed.json", {"type": "AnimationClip", "name": "Claimed", "curves": [
        {"path": "", "property": "color", "keys": [[0, [0.4, 0.75, 0.45, 1]]]},
        {"path": "", "property": "localScale", "keys": [[0, 1]]},
        {"path": "Check", "property": "active", "keys": [[0, True]]}]})
    write("Settings/Cloud.json", cloud_settings())
    tutorial_hints()


def tutorial_hints():
    """The hint clips of the tutorial's panels: fingertip markers showing the gesture."""
    def move(path, start, end):
        return {"path": path, "property": "localPosition",
                "keys": [[0, [start[0], start[1], 0]], [0.25, [start[0], start[1], 0]], [1.25, [end[0], end[1], 0]],
                         [1.6, [end[0], end[1], 0]]]}

    def fade(path):
        return {"path": path, "property": "color.a", "keys": [[0, 0], [0.25, 0.9], [1.3, 0.9], [1.6, 0]]}

    write("anim/tutorial/Pan.json", {"type": "AnimationClip", "name": "Pan", "curves": [
        move("Hand", (-220, -40), (220, -40)), fade("Hand")]})
    write("anim/tutorial/Orbit.json", {"type": "AnimationClip", "name": "Orbit", "curves": [
        move("Hand", (-250, -10), (150, 50)), move("Hand2", (-150, -70), (250, -10)), fade("Hand"), fade("Hand2")]})
    pulse = {"path": "Hand", "property": "localScale",
             "keys": [[0, [1, 1, 1]], [0.25, [0.6, 0.6, 1]], [0.5, [1, 1, 1]], [0.75, [0.6, 0.6, 1]], [1.0, [1, 1, 1]]]}
    write("anim/tutorial/Zoom.json", {"type": "AnimationClip", "name": "Zoom", "curves": [pulse]})


def framework():
    """The level framework's settings asset, its target icon and its small animations."""
    from .framework import LANGUAGES, icon_blueprint
    write("QuarrowSetting/DefaultQuarrowSetting.json", {
        "type": "QuarrowSetting", "DefaultBackgroundMusic": 0.5, "DefaultSoundFxMusic": 0.5, "DefaultLanguagesIndex": 0,
        "LanguagesKey": LANGUAGES})
    write("blueprints/TargetIcon.json", icon_blueprint())
    write("anim/Pop.json", {"type": "AnimationClip", "curves": [
        {"path": "", "property": "localScale", "keys": [[0, [0.3, 0.3, 1]], [0.15, [1.08, 1.08, 1]], [0.25, [1, 1, 1]]]}]})
    write("anim/ListShow.json", {"type": "AnimationClip", "curves": [
        {"path": "Viewport", "property": "localScale", "keys": [[0, [0, 0, 1]], [0.25, [1, 1, 1]]]}]})
    write("anim/ListHide.json", {"type": "AnimationClip", "curves": [
        {"path": "Viewport", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.25, [0, 0, 1]]]}]})
