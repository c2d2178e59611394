#!/usr/bin/python3
"""Writes the DXF drawings of the DXF import tests with ezdxf (R12), and for
the drawing of insertions the coordinates that ezdxf itself gives the
inserted entities (Insert.virtual_entities, nested inserts expanded).  The
drawing of curves (R2000: light polylines and polylines with bulges, and
entities that the import does not convert) comes with the lines and arcs
that ezdxf makes of each polyline (virtual_entities).  The drawings of
object coordinates (entities turned over by a mirror, extrusion (0, 0, -1),
or tilted), array insertions and paper space come with where ezdxf's own
ocs().to_wcs and multi_insert put them; the drawing of hatches with the
lines and arcs of each boundary path.

    /usr/bin/python3 tests/infolayers/dxf/make_dxf_fixtures.py tests/data/infolayers/dxf

The files are stored, so that the tests run without ezdxf.
"""
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec3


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
        copies = entity.multi_insert() if entity.mcount > 1 else [entity]
        for copy in copies:
            for inner in copy.virtual_entities():
                yield from expected_lines(inner)
        return
    if kind == "CIRCLE" and not entity.dxf.extrusion.isclose((0, 0, 1)) and \
            not entity.dxf.extrusion.isclose((0, 0, -1)):
        # A tilted circle is an ellipse in the plane: its points at the
        # steps of 18 degrees in its own coordinates, and the first again.
        ocs, c, r = entity.ocs(), entity.dxf.center, entity.dxf.radius
        points = [ocs.to_wcs(c + (r * math.cos(math.radians(18 * i)), r * math.sin(math.radians(18 * i)), 0))
                  for i in list(range(20)) + [0]]
        yield "POLYGON " + " ".join(number(v) for p in points for v in (p.x, p.y))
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
        # The insertion point and the direction of the text in world
        # coordinates.
        ocs = entity.ocs()
        p = ocs.to_wcs(entity.dxf.insert)
        d = ocs.to_wcs(Vec3.from_deg_angle(entity.dxf.rotation))
        angle = math.degrees(math.atan2(d.y, d.x)) % 360.0
        yield "TEXT " + " ".join(number(v) for v in (p.x, p.y, angle, entity.dxf.height))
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


def objects(path):
    """Entities in object coordinates: turned over (extrusion (0, 0, -1),
    as a CAD program's mirror writes them) and tilted, an insertion turned
    over, array insertions (2 rows of 3 columns; one of them turned and
    turned over), and a LINE and a CIRCLE in paper space."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    down = {"extrusion": (0, 0, -1)}
    msp.add_arc((-40, 0), 5, 30, 120, dxfattribs=down)
    msp.add_circle((-10, 5, 2), 3, dxfattribs=down)
    msp.add_arc((7, -3), 2, 300, 45, dxfattribs=down)
    msp.add_text("Down", dxfattribs=dict(down, insert=(4, 5), height=1.5, rotation=20))
    msp.add_circle((1, 2), 4, dxfattribs={"extrusion": (0, 1, 1)})
    block = doc.blocks.new("MARK", base_point=(1, 0))
    block.add_line((1, 0), (3, 1))
    block.add_arc((2, 0), 1, 0, 90)
    block.add_circle((1, 1), 0.5)
    msp.add_blockref("MARK", (10, 10), dxfattribs=dict(down, rotation=30, xscale=2, yscale=2))
    grid = msp.add_blockref("MARK", (0, 20), dxfattribs={"rotation": 0})
    grid.grid(size=(2, 3), spacing=(4, 5))
    turned = msp.add_blockref("MARK", (-20, -20), dxfattribs=dict(down, rotation=30, xscale=1.5, yscale=1.5))
    turned.grid(size=(2, 3), spacing=(6, 7))
    paper = doc.layout("Layout1")
    paper.add_line((0, 0), (100, 100))
    paper.add_circle((50, 50), 10)
    doc.saveas(path)
    return doc


def object_curves(path):
    """Light and older polylines turned over, with curved sides and an
    elevation."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    down = {"extrusion": (0, 0, -1), "elevation": 1.5}
    msp.add_lwpolyline([(0, 0, 0), (10, 0, 1), (10, 10, -0.5), (0, 10, 0)], format="xyb", close=True,
                       dxfattribs=down)
    msp.add_lwpolyline([(20, 0, 0.3), (30, 5, 0), (25, 12, 0)], format="xyb", dxfattribs=down)
    msp.add_polyline2d([(40, 0, 0.4142135623730951), (50, 0, 0), (50, 5, -2)], format="xyb",
                       dxfattribs={"extrusion": (0, 0, -1)})
    doc.saveas(path)
    return doc


def hatches(path):
    """Hatches: a square with a square hole (polyline paths), an edge path
    of lines and arcs both ways round with an island inside it, the same
    turned over, and paths of a spline and of an ellipse."""
    doc = ezdxf.new("R2000")
    doc.layers.add("PARK", color=3)
    msp = doc.modelspace()
    park = msp.add_hatch(color=3, dxfattribs={"layer": "PARK"})
    park.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True)
    park.paths.add_polyline_path([(40, 40, 0), (60, 40, 0.5), (60, 60, 0), (40, 60, 0)], is_closed=True)
    for extrusion, x in (((0, 0, 1), 200), ((0, 0, -1), 400)):
        hatch = msp.add_hatch(color=5, dxfattribs={"extrusion": extrusion, "elevation": (0, 0, 2.5)})
        edges = hatch.paths.add_edge_path()
        edges.add_line((x, 0), (x + 50, 0))
        edges.add_arc((x + 50, 25), 25, -90, 90, ccw=True)
        edges.add_line((x + 50, 50), (x + 30, 50))
        # Clockwise from 0 to 180 degrees: a notch into the area.
        edges.add_arc((x + 20, 50), 10, 180, 360, ccw=False)
        edges.add_line((x + 10, 50), (x, 50))
        edges.add_line((x, 50), (x, 0))
        island = hatch.paths.add_polyline_path([(x + 20, 10), (x + 40, 10), (x + 30, 30)], is_closed=True)
        del island
    curved = msp.add_hatch(color=1)
    edges = curved.paths.add_edge_path()
    edges.add_spline(fit_points=[(0, 200), (10, 210), (20, 200), (0, 200)])
    oval = msp.add_hatch(color=2)
    edges = oval.paths.add_edge_path()
    edges.add_ellipse((50, 200), major_axis=(10, 0), ratio=0.5)
    doc.saveas(path)
    return doc


def hatch_expected(doc, out):
    """Per readable path of each hatch: PATH, the number of its pieces and
    whether it is a hole, then its pieces as polyline_pieces writes them."""
    scratch = ezdxf.new("R2000").modelspace()
    for hatch in doc.modelspace().query("HATCH"):
        ocs = hatch.ocs()
        elevation = hatch.dxf.elevation.z
        readable = [p for p in hatch.paths if type(p).__name__ == "PolylinePath" or
                    all(type(e).__name__ in ("LineEdge", "ArcEdge") for e in p.edges)]
        for index, path in enumerate(readable):
            pieces = []
            if type(path).__name__ == "PolylinePath":
                line = scratch.add_lwpolyline([(v[0], v[1], v[2]) for v in path.vertices], format="xyb",
                                              close=True, dxfattribs={"extrusion": hatch.dxf.extrusion,
                                                                      "elevation": elevation})
                pieces = list(polyline_pieces(line))
            else:
                for edge in path.edges:
                    if type(edge).__name__ == "LineEdge":
                        s = ocs.to_wcs(Vec3(edge.start[0], edge.start[1], elevation))
                        e = ocs.to_wcs(Vec3(edge.end[0], edge.end[1], elevation))
                        pieces.append("LINE " + " ".join(number(v) for v in (s.x, s.y, e.x, e.y)))
                    else:
                        c = ocs.to_wcs(Vec3(edge.center[0], edge.center[1], elevation))
                        s = ocs.to_wcs(Vec3(edge.start_point[0], edge.start_point[1], elevation))
                        e = ocs.to_wcs(Vec3(edge.end_point[0], edge.end_point[1], elevation))
                        sweep = (edge.end_angle - edge.start_angle) % 360.0
                        pieces.append("ARC " + " ".join(number(v) for v in
                                                        (c.x, c.y, edge.radius, s.x, s.y, e.x, e.y, sweep)))
            # The park's second path and each edge path's island are holes.
            hole = 1 if index == 1 else 0
            out.write("PATH %d %d\n" % (len(pieces), hole))
            for piece in pieces:
                out.write(piece + "\n")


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


def write_entities(doc, out):
    for entity in doc.modelspace():
        for line in expected_lines(entity):
            out.write(line + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/infolayers/dxf"
    os.makedirs(folder, exist_ok=True)
    kinds(os.path.join(folder, "kinds.dxf"))
    # Each drawing with the file of where ezdxf puts what it holds.
    for name, make, expected in (("inserts", inserts, write_entities), ("curves", curves, curves_expected),
                                 ("objects", objects, write_entities),
                                 ("object-curves", object_curves, curves_expected),
                                 ("hatches", hatches, hatch_expected)):
        doc = make(os.path.join(folder, name + ".dxf"))
        with open(os.path.join(folder, name + ".expected"), "w") as out:
            expected(doc, out)


if __name__ == "__main__":
    main()
