#!/usr/bin/env python3
"""Writes the seed corpus of the shapefile and dbf targets: small valid
sets of every record family and small tables of every field type.  A
shapefile seed is the index's length (2 bytes, little-endian), the index
and then the main file, and may go on with the journal of a replacement of
the set.  Run from anywhere:
    fuzz/shapefile_seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def header(kind, words, box=(0, 0, 0, 0)):
    return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, words) + struct.pack("<2i", 1000, kind)
            + struct.pack("<8d", *box, 0, 0, 0, 0))


def shape_set(kind, contents):
    records = b""
    index = b""
    offset = 50
    for number, content in enumerate(contents, 1):
        records += struct.pack(">2i", number, len(content) // 2) + content
        index += struct.pack(">2i", offset, len(content) // 2)
        offset += 4 + len(content) // 2
    main = header(kind, offset) + records
    shx = header(kind, 50 + 4 * len(contents)) + index
    return struct.pack("<H", len(shx)) + shx + main


def point(x, y):
    return struct.pack("<i2d", 1, x, y)


def multipart(kind, parts, z=False):
    points = [p for part in parts for p in part]
    starts = []
    for part in parts:
        starts.append(sum(len(p) for p in parts[:len(starts)]))
    body = struct.pack("<i4d2i", kind, 0, 0, 10, 10, len(parts), len(points))
    body += struct.pack("<%di" % len(starts), *starts)
    body += b"".join(struct.pack("<2d", *p) for p in points)
    if z:
        body += struct.pack("<2d", 0, 1) + b"".join(struct.pack("<d", 0.5) for _ in points)
    return body


def multipatch(types, parts):
    points = [p for part in parts for p in part]
    starts = [sum(len(p) for p in parts[:i]) for i in range(len(parts))]
    body = struct.pack("<i4d2i", 31, 0, 0, 10, 10, len(parts), len(points))
    body += struct.pack("<%di" % len(starts), *starts) + struct.pack("<%di" % len(types), *types)
    return body + b"".join(struct.pack("<2d", *p) for p in points)


square = [(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)]
hole = [(2, 2), (8, 2), (8, 8), (2, 8), (2, 2)]
five = [(0, 0), (1, 0), (0, 1), (1, 1), (0, 2)]
shapes = {
    "points": shape_set(1, [point(1, 2), point(-3, 4.5), struct.pack("<i", 0)]),
    "polyline": shape_set(3, [multipart(3, [[(0, 0), (5, 5), (10, 0)]]), multipart(3, [[(1, 1), (2, 2)], [(3, 3), (4, 4)]])]),
    "polygon-hole": shape_set(5, [multipart(5, [square, hole])]),
    "polylinez": shape_set(13, [multipart(13, [[(0, 0), (5, 5)]], z=True)]),
    "multipoint": shape_set(8, [struct.pack("<i4di", 8, 0, 0, 1, 1, 2) + struct.pack("<4d", 0, 0, 1, 1)]),
    "multipatch": shape_set(31, [multipatch([0, 1, 5], [five, five, square])]),
}


# A set may come with the journal of a replacement cut short: after the set,
# "\n--journal--\n" and the journal's bytes.  The target lays the set out
# as "set" with hidden files of its members (".set.shp.AAAAAA",
# ".set.dbf.BBBBBB", ".set.shx.CCCCCC", ".set.prj.DDDDDD"), "set.cpg" a
# link to "../outside/set.cpg" (beside which ".set.cpg.EEEEEE" lies), and
# files of other names.
JOURNAL_MARK = b"\n--journal--\n"


def journal(version, fields, end=True):
    data = b"polyport set journal %d\n" % version + b"".join(f + b"\0" for f in fields)
    if version == 2 and end:
        data += b"end %d\0" % (len(fields) // 4)
    return data


whole_journal = journal(2, [
    b"set.shp", b".set.shp.AAAAAA", b".set.shp.ZZZZZZ", b"2049 17 236",
    b"set.shx", b"", b".set.shx.CCCCCC", b"2049 18 108",
    b"set.dbf", b".set.dbf.BBBBBB", b"", b"0 0 -1",
    b"set.cpg", b".set.cpg.EEEEEE", b".set.cpg.YYYYYY", b"0 0 5",
    b"set.PRJ", b".set.prj.DDDDDD", b"", b"0 0 -1"])
journals = {
    "journal-whole": whole_journal,
    "journal-cut": whole_journal[:len(whole_journal) // 2],
    "journal-first-version": journal(1, [b"victim-a.txt", b"victim-b.txt", b"victim-c.txt", b"0 0"]),
    "journal-first-version-set": journal(1, [b"set.shp", b".set.shp.AAAAAA", b"", b"0 0"]),
    "journal-up": journal(2, [b"../outside/victim.txt", b"", b".victim.txt.AAAAAA", b"0 0 0"]),
    "journal-other-hidden": journal(2, [b"set.shp", b".set.dbf.BBBBBB", b".notes.txt.AAAAAA", b"0 0 0"]),
}
for name, data in journals.items():
    shapes[name] = shapes["points"] + JOURNAL_MARK + data


def dbf(fields, records):
    head = struct.pack("<4BI2H20x", 3, 126, 12, 13, len(records), 32 * len(fields) + 33,
                       1 + sum(f[2] for f in fields))
    for name, kind, length, decimals in fields:
        head += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([length, decimals]) + b"\0" * 14
    body = b"".join(r.encode() for r in records)
    return head + b"\r" + body + b"\x1a"


tables = {
    "mixed": dbf([("NAME", "C", 5, 0), ("LEVEL", "N", 8, 2), ("COUNT", "N", 4, 0), ("WET", "L", 1, 0),
                  ("DAY", "D", 8, 0), ("RATE", "F", 6, 1)],
                 [" " + "well " + "   12.50" + "   7" + "T" + "20261213" + "  3.25",
                  "*" + "gone " + "    1.00" + "   1" + "F" + "20260101" + "  0.00",
                  " " + "b c  " + "  123456" + " -12" + "Y" + "19990101" + "    -1"]),
    "id": dbf([("ID", "N", 2, 0)], [" 0", " 0"]),
}

for name, data in shapes.items():
    with open(os.path.join(here, "corpus", "shapefile", name), "wb") as f:
        f.write(data)
for name, data in tables.items():
    with open(os.path.join(here, "corpus", "dbf", name), "wb") as f:
        f.write(data)
