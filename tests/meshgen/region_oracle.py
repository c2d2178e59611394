"""The faces of an arrangement of contours by shapely, compared with the
regions Velmo cut it into.

Reads the file named on the command line: blocks that start with a line
"case", then lines "outline", "line" and "region" followed by x y pairs.
For every case the faces of polygonize(unary_union(all lines)) that lie
inside the outline are the oracle; every region must lie in exactly one of
them, and the regions in a face must add up to its area (a face with holes
is cut into several regions).  Prints "ok <faces>" per case, or a line
starting with "fault".
"""
import sys

from shapely.geometry import LineString, Polygon
from shapely.ops import polygonize, unary_union


def pairs(words):
    values = [float(w) for w in words]
    return list(zip(values[0::2], values[1::2]))


def check(outline, lines, regions):
    shape = Polygon(outline)
    everything = [LineString(outline)] + [LineString(c) for c in lines]
    faces = [f for f in polygonize(unary_union(everything))
             if shape.contains(f.representative_point())]
    sums = [0.0] * len(faces)
    for k, coords in enumerate(regions):
        region = Polygon(coords)
        point = region.representative_point()
        hits = [i for i, f in enumerate(faces) if f.contains(point)]
        if len(hits) != 1:
            return "fault region %d lies in %d faces" % (k, len(hits))
        sums[hits[0]] += region.area
    for i, f in enumerate(faces):
        if abs(sums[i] - f.area) > 1e-9 * f.area:
            return "fault face %d of area %.17g holds regions of area %.17g" % (i, f.area, sums[i])
    return "ok %d" % len(faces)


def main():
    cases = []
    for line in open(sys.argv[1]):
        words = line.split()
        if not words:
            continue
        if words[0] == "case":
            cases.append([None, [], []])
        elif words[0] == "outline":
            cases[-1][0] = pairs(words[1:])
        elif words[0] == "line":
            cases[-1][1].append(pairs(words[1:]))
        elif words[0] == "region":
            cases[-1][2].append(pairs(words[1:]))
    for outline, lines, regions in cases:
        print(check(outline, lines, regions))


main()
