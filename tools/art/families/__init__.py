"""The prop families. Each module lists its props in PROPS: name -> {"build": function(rng) giving
the prop's parts (or the parts and extra catalogue values, such as the surfaces things stand
on), "family": its kind of thing, "texture": the baked picture's size, "tags"}."""
from . import books, furniture, small, street, tableware, workshop

CATALOGUE = {}
for module in (tableware, books, furniture, small, workshop, street):
    CATALOGUE.update(module.PROPS)
