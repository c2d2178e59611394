#!/usr/bin/python3
"""Writes the DXF drawings of the DXF import tests with ezdxf (R12), and for
the drawing of insertions the coordinates that ezdxf itself gives the
inserted entities (Insert.virtual_entities, nested inserts expanded).

    /usr/bin/python3 tests/export/dxf/make_dxf_fixtures.py tests/data/export/dxf

The files are stored, so that the tests run without ezdxf.
"""
import math
import os
import sys

import ezdxf


def kinds(path):
    """One entity of every converted kind, on layers of their own colours."""
    doc = ezdxf.new("R12")
    doc.layers.add("Walls", color=3)
    doc.layers.add("Wells", color=250)
    msp = doc.modelspace()
    msp.add_line((0, 0, 1), (10, 5, 2), dxfattribs={"layer": "Walls"})
    msp.add_line((1.25, -3), (4, 4), dxfattribs={"color": 7})
    msp.add_point((3, 4, 5), dxfattribs={"layer": "Wells"})
    msp.add_circle((5, 5), 2.5, dxfattribs={"color": 1})
    msp.add_arc((0, 0), 4, 350, 10, dxfattribs={"layer": "Walls"})
    msp.add_arc((2, 2), 1, 0, 90)
    msp.add_text("Lake", dxfattribs={"insert": (7, 8), "height": 2, "rotation": 30, "color": 5})
    msp.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3)], close=True, dxfattribs={"layer": "Walls"})
    msp.add_polyline2d([(0, 0), (1, 1), (1, 1), (2, 0)], dxfattribs={"color": 2})
    block = doc.blocks.new("Tree", base_point=(1, 1))
    block.add_line((1, 1), (1, 3))
    block.add_circle((1, 3), 0.5)
    msp.add_blockref("Tree", (20, 20), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90})
    doc.saveas(path)


def inserts(path):
    """Insertions: rotation and scale, base points, non-uniform scales,
    mirrors and nesting, with circles, arcs and texts in the blocks."""
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    b1 = doc.blocks.new("B1", base_point=(0, 0))
    b1.add_point((1, 0))
    b1.add_line((1, 0), (2, 0.5))
    b2 = doc.blocks.new("B2", base_point=(1, 1, 0))
    b2.add_line((1, 1), (3, 1))
    b2.add_point((1, 1))
    shapes = doc.blocks.new("SHAPES", base_point=(0.5, -0.5))
    shapes.add_circle((1, 1), 1.5)
    shapes.add_arc((2, 0), 2, 30, 120)
    shapes.add_text("T", dxfattribs={"insert": (1, 2), "height": 0.5, "rotation": 10})
    arcs = doc.blocks.new("ARCS", base_point=(0, 0))
    arcs.add_arc((1, 0), 1, 20, 100)
    arcs.add_circle((0, 2), 0.75)
    arcs.add_line((0, 0), (1, 2))
    outer = doc.blocks.new("OUTER", base_point=(0.25, 0))
    outer.add_blockref("B1", (1, 1), dxfattribs={"xscale": 0.5, "yscale": 0.5, "rotation": 45})
    outer.add_line((0, 0), (1, 0))
    outer.add_blockref("SHAPES", (-1, 2), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 20})
    outer2 = doc.blocks.new("OUTER2", base_point=(0, 0))
    outer2.add_blockref("OUTER", (3, -2), dxfattribs={"xscale": 2, "yscale": 2, "rotation": -30})

    msp.add_blockref("B1", (5, 5), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90})
    msp.add_blockref("B2", (10, 0))
    msp.add_blockref("B1", (-3, 4), dxfattribs={"xscale": 2, "yscale": 3, "rotation": 30})
    msp.add_blockref("SHAPES", (8, -6), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45})
    msp.add_blockref("ARCS", (0, 10), dxfattribs={"xscale": -1, "yscale": 1, "rotation": 15})
    msp.add_blockref("ARCS", (4, 10), dxfattribs={"xscale": 1.5, "yscale": -1.5, "rotation": 0})
    msp.add_blockref("OUTER", (20, 20), dxfattribs={"xscale": 3, "yscale": 3, "rotation": 60})
    msp.add_blockref("OUTER2", (-10, -10), dxfattribs={"xscale": 0.5, "yscale": 0.5, "rotation": 200})
    doc.saveas(path)
    return doc


def number(value):
    return repr(float(value))


def expected_lines(entity):
    """The primitives that an entity becomes, in world coordinates."""
    kind = entity.dxftype()
    if kind == "INSERT":
        for inner in entity.virtual_entities():
            yield from expected_lines(inner)
        return
    if kind == "LINE":
        s, e = entity.dxf.start, entity.dxf.end
        yield "LINE " + " ".join(number(v) for v in (s.x, s.y, s.z, e.x, e.y, e.z))
    elif kind == "POINT":
        p = entity.dxf.location
        yield "POINT " + " ".join(number(v) for v in (p.x, p.y, p.z))
    elif kind == "CIRCLE":
        c = entity.ocs().to_wcs(entity.dxf.center)
        yield "CIRCLE " + " ".join(number(v) for v in (c.x, c.y, c.z, entity.dxf.radius))
    elif kind == "ARC":
        c = entity.ocs().to_wcs(entity.dxf.center)
        s, e = entity.start_point, entity.end_point
        # An arc turned over (its extrusion downwards) runs the other way
        # round in world coordinates.
        if entity.dxf.extrusion.z < 0:
            s, e = e, s
        yield "ARC " + " ".join(number(v) for v in (c.x, c.y, c.z, entity.dxf.radius, s.x, s.y, e.x, e.y))
    elif kind == "TEXT":
        p = entity.dxf.insert
        yield "TEXT " + " ".join(number(v) for v in (p.x, p.y, entity.dxf.rotation % 360.0, entity.dxf.height))
    else:
        raise SystemExit("unexpected entity " + kind)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/export/dxf"
    os.makedirs(folder, exist_ok=True)
    kinds(os.path.join(folder, "kinds.dxf"))
    doc = inserts(os.path.join(folder, "inserts.dxf"))
    with open(os.path.join(folder, "inserts.expected"), "w") as out:
        for entity in doc.modelspace():
            for line in expected_lines(entity):
                out.write(line + "\n")


if __name__ == "__main__":
    main()
