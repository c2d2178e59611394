#!/usr/bin/python3
"""Writes the DXF drawings of the DXF import tests with ezdxf (R12), and for
the drawing of insertions the coordinates that ezdxf itself gives the
inserted entities (Insert.virtual_entities, nested inserts expanded).  The
drawing of curves (R2000: light polylines and polylines with bulges, and
entities that the import does not convert) comes with the lines and arcs
that ezdxf makes of each polyline (virtual_entities).

    /usr/bin/python3 tests/infolayers/dxf/make_dxf_fixtures.py tests/data/infolayers/dxf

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


def curves(path):
    """Light polylines and polylines with curved sides (bulges), one inside
    a mirrored and turned block, and entities of kinds that the import
    does not convert."""
    doc = ezdxf.new("R2000")
    doc.layers.add("ROAD", color=1)
    doc.layers.add("LAKE", color=5)
    msp = doc.modelspace()
    # A half circle on a 10-unit side, a quarter turned the other way.
    msp.add_lwpolyline([(0, 0, 0), (10, 0, 1), (10, 10, -0.5), (0, 10, 0)], format="xyb",
                       dxfattribs={"layer": "ROAD"})
    # Closed, with its elevation and a constant width; the closing side
    # curved.
    msp.add_lwpolyline([(20, 0, 0), (30, 0, 0), (30, 10, 0.25)], format="xyb", close=True,
                       dxfattribs={"layer": "LAKE", "elevation": 2.5, "const_width": 0.3})
    # The older polyline with the same kind of sides.
    msp.add_polyline2d([(40, 0, 0.4142135623730951), (50, 0, 0), (50, 5, -2)], format="xyb",
                       dxfattribs={"layer": "ROAD"})
    block = doc.blocks.new("BEND", base_point=(1, 1))
    block.add_lwpolyline([(1, 1, 0), (4, 1, 0.6), (4, 4, 0)], format="xyb")
    msp.add_blockref("BEND", (60, 10), dxfattribs={"xscale": -2, "yscale": 2, "rotation": 30,
                                                   "layer": "LAKE"})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 20), (5, 20), (5, 25)], is_closed=True)
    msp.add_spline([(0, 30), (5, 35), (10, 30), (15, 35)])
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(10, 20), (15, 20), (15, 25)], is_closed=True)
    msp.add_ellipse((30, 30), major_axis=(5, 0), ratio=0.5)
    msp.add_3dface([(40, 30, 0), (45, 30, 0), (45, 35, 0)])
    msp.add_mtext("Lake shore", dxfattribs={"insert": (50, 30)})
    doc.saveas(path)
    return doc


def polyline_pieces(entity):
    """The lines and arcs of a polyline in world coordinates, one line
    each: LINE x0 y0 x1 y1, or ARC cx cy r x0 y0 x1 y1 sweep with its end
    points in the arc's own counter-clockwise order."""
    for piece in entity.virtual_entities():
        kind = piece.dxftype()
        if kind == "LINE":
            s, e = piece.dxf.start, piece.dxf.end
            yield "LINE " + " ".join(number(v) for v in (s.x, s.y, e.x, e.y))
        elif kind == "ARC":
            c = piece.ocs().to_wcs(piece.dxf.center)
            s, e = piece.start_point, piece.end_point
            sweep = (piece.dxf.end_angle - piece.dxf.start_angle) % 360.0
            yield "ARC " + " ".join(number(v) for v in (c.x, c.y, piece.dxf.radius, s.x, s.y, e.x, e.y, sweep))
        else:
            raise SystemExit("unexpected piece " + kind)


def curves_expected(doc, out):
    for entity in doc.modelspace():
        polylines = []
        if entity.dxftype() in ("LWPOLYLINE", "POLYLINE"):
            polylines = [entity]
        elif entity.dxftype() == "INSERT":
            polylines = [e for e in entity.virtual_entities() if e.dxftype() in ("LWPOLYLINE", "POLYLINE")]
        for polyline in polylines:
            pieces = list(polyline_pieces(polyline))
            out.write("POLYLINE %d\n" % len(pieces))
            for piece in pieces:
                out.write(piece + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/infolayers/dxf"
    os.makedirs(folder, exist_ok=True)
    kinds(os.path.join(folder, "kinds.dxf"))
    doc = inserts(os.path.join(folder, "inserts.dxf"))
    with open(os.path.join(folder, "inserts.expected"), "w") as out:
        for entity in doc.modelspace():
            for line in expected_lines(entity):
                out.write(line + "\n")
    doc = curves(os.path.join(folder, "curves.dxf"))
    with open(os.path.join(folder, "curves.expected"), "w") as out:
        curves_expected(doc, out)


if __name__ == "__main__":
    main()
