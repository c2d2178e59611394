#!/usr/bin/env python3
"""Writes the seed corpus of the stream, keyword, resource, expression and
template targets (the image seeds are small files made once; so are the
template target's copies of the default templates, "default-*").  Run from anywhere:
    fuzz/seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def field(text, width):
    return text.encode() + b"\0" * (width - len(text))


def header(version=82):
    def text(s):
        return field(str(len(s)), 12) + s.encode()
    return (field(str(version), 7) + field("4", 12) + field("20", 12) + field("23", 12) + field("3", 7)
            + text("Loomwright 4.20.23") + text("seed"))


# Binary sub-mode from the first record on.
def i32(v): return struct.pack("<i", v)
def i16(v): return struct.pack("<h", v)
def f64(v): return struct.pack("<d", v)
def string(s): return i32(len(s)) + s


binary = b"mB"
point = b"P" + f64(1.5) + f64(-2)
rect = b"R" + f64(0) + f64(0) + f64(10) + f64(5)
square = b"p" + i32(4) + f64(0) + f64(0) + f64(4) + f64(0) + f64(4) + f64(4) + f64(0) + f64(4)
triangle = b"p" + i32(3) + f64(1) + f64(1) + f64(9) + f64(1) + f64(1) + f64(9)
matrix = b"x" + b"".join(f64(1.0 if r == c else 0.0) for r in range(4) for c in range(4))
homogeneous = b"h" + f64(1) + f64(2) + f64(0) + f64(1)
values = (b"v" + i16(16) + b"T" + b"v" + i16(32) + i32(-7) + b"v" + i16(48) + f64(2.5) + i16(48)
          + b"v" + i16(4160) + string(b"text") + i16(4160))
expression = b"e" + b"Expr" + string(b"1 + 2 * 3") + i32(-1) + b"*"
nodes = b"".join(f64(x) + f64(y) + f64(v) + i32(0) + i32(k)
                 for k, (x, y, v) in enumerate([(0, 0, 1), (1, 0, 2), (0, 1, 3)]))
topology_body = i32(3) + nodes + i32(1) + i32(0) + i32(1) + i32(2) + i32(-1) * 3 + (i32(-1) + i32(0)) * 3
topology = b"t" + b"TopH" + topology_body + b"*"
by_reference = b"o" + i32(1) + b"TopH" + topology_body + b"*" + b"o" + i32(1) + b"o" + i32(0)
# A grid by reference: turned, lines 0, 5, 20 and 0, 10, 30, block (2, 1)
# with an icon and inactive (its identifier is column 2 in the high half).
block = i32(2 * 65536 + 1)
cell_values = (b"gOvr" + b"F" + i32(0) + i32(2)
               + i16(2) + i32(-3) + i16(48) + i32(1) + block + f64(4) + i16(48)
               + i16(2) + i32(-2) + i16(32) + i32(1) + block + i32(1) + b"*")
grid = (b"o" + i32(1) + b"ggrd" + f64(0) + f64(0) + f64(30) + f64(20) + i16(0) + f64(0.5)
        + i16(3) + f64(0) + f64(5) + f64(20) + i16(3) + f64(0) + f64(10) + f64(30)
        + cell_values + i32(0xB5) + b"*")
# Picture objects and overlays by reference: a post-processing frame with
# its extra-info text and no overlay, an overlay handler without overlay, and
# a frame whose overlay is the bare overlay base (a tag no factory answers).
extra_data = i32(2) + b"PcED" + string(b"note") + b"*"
frame_part = i32(0x80) + extra_data + i32(4) + f64(1) + f64(2) + f64(8) + f64(6)
overlay_body = (i32(1) + f64(0) + f64(0) + string(b"Heads") + f64(0) * 4 + f64(1) * 4 + f64(0) * 2 + f64(1) * 2
                + b"TTTFFFT" + string(b"Title") + b"F" + string(b"") + string(b"") + b"T" + i32(3)
                + f64(0) + f64(100) + i16(0x21) + f64(0) * 6 + i32(4) + i32(1) + f64(5) + f64(2))
pictures = (b"o" + i32(1) + b"pppo" + frame_part + i32(0) + b"*"
            + b"o" + i32(3) + b"OvHd" + i32(0) + b"*"
            + b"o" + i32(4) + b"pppo" + i32(0x80) + i32(0) + i32(0) + f64(0) * 4
            + i32(5) + b"Ovrl" + overlay_body + b"*" + b"*")
# The picture layer's objects by reference: a polygon with its extra-info
# text, an arc through 0 degrees, a circle, a chart widget's rectangle, an
# image of one pixel (its PNG bytes and the block's 1023 more), and a
# container holding a polygon and an empty one (dropped on reading).
def picture_part(color=0, extra=i32(0)):
    return i32(0x80) + extra + i32(color)


def png_pixel():
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00\xff")) + chunk(b"IEND", b""))


png = png_pixel()
picture_kinds = (b"o" + i32(1) + b"Pcpg" + picture_part(3, i32(2) + b"PcED" + string(b"pond") + b"*")
                 + i32(3) + f64(0) + f64(0) + f64(4) + f64(0) + f64(0) + f64(0) + b"*"
                 + b"o" + i32(3) + b"Pcar" + picture_part(-2) + f64(1) + f64(2) + f64(3) + f64(350) + f64(10) + b"*"
                 + b"o" + i32(4) + b"Pccr" + picture_part() + f64(5) + f64(5) + f64(2) + b"*"
                 + b"o" + i32(5) + b"POIc" + picture_part() + f64(0) + f64(0) + f64(10) + f64(5) + b"*"
                 + b"o" + i32(6) + b"PcIm" + picture_part() + f64(0) + f64(0) + f64(2) + f64(2)
                 + i16(2) + i16(1) + i16(1) + i16(1) + i32(len(png) + 1023) + png + b"\0" * 1023 + b"*"
                 + b"o" + i32(7) + b"PcCo" + picture_part() + i32(2)
                 + i32(8) + b"Pcpg" + picture_part() + i32(1) + f64(1) + f64(1) + b"*"
                 + i32(9) + b"Pcpg" + picture_part() + i32(0) + b"*" + b"*")
text_mode = b"m" + b"T" + b"p" + field("3", 12) + b"".join(field(v, 25) for v in ["0", "0", "1", "0", "0", "1"])
# Colour map: a frame whose overlay is a colour map over the base's one
# source point, with two triangles on it.
color_map = (b"o" + i32(1) + b"pppo" + i32(0x80) + i32(0) + i32(0) + f64(0) * 4
             + i32(2) + b"CMOv" + overlay_body + string(b"Head") + i32(2)
             + i32(7) + i32(0) * 3 + i32(50) + i32(0) * 3 + b"*" + b"*")

streams = {
    "geometry": binary + point + rect + square + triangle + matrix + homogeneous,
    "values": binary + values,
    "objects": binary + expression + topology + by_reference,
    "text-mode": text_mode,
    "grid": binary + grid,
    "pictures": binary + pictures,
    "picture-kinds": binary + picture_kinds,
    "color-map": binary + color_map,
}

# Contours and arrows overlays: a contour map of one level holding one line
# of two points, and an arrow field with one vector and one colour value.
contours = (b"o" + i32(1) + b"pppo" + i32(0x80) + i32(0) + i32(0) + f64(0) * 4
            + i32(2) + b"CtOv" + overlay_body + string(b"Head") + f64(0) + f64(10) + f64(5) + b"F" + b"T" + i32(2)
            + b"F" + string(b"Linear") + i32(1) + f64(3) + i32(1) + i32(1) + i32(2) + f64(0) + f64(0) + f64(1) + f64(1)
            + b"*" + b"*")
arrows = (b"o" + i32(1) + b"pppo" + i32(0x80) + i32(0) + i32(0) + f64(0) * 4
          + i32(2) + b"ArOv" + overlay_body + string(b"VX") + string(b"VY") + string(b"C") + b"F" + f64(2) + i32(2)
          + b"F" + i32(1) + f64(1) + f64(-1) + i32(1) + f64(4) + b"*" + b"*")
streams["contours"] = binary + contours
streams["arrows"] = binary + arrows

keywords = {
    "point": b"\x00X: 1.5\nY: -2\n",
    "rect": b"\x01Origin: { X: 1 Y: 2 }\nExtent: { X: 3 Y: 4 }\n",
    "polygon": b"\x02Vertex: { X: 0 Y: 0 }\r\n# comment\r\nVertex: { X: 4 Y: 0 }\nVertex: { X: 4 Y: 4 }\n"
               b"Name: \"a \\\"quoted\\\" text\"\n",
    "xform-block": b"\x03Cell11: 1 Cell22: 2.5 Cell33: 1 Cell44: 1 Cell41: -3\n",
    "xform-text": b"\x041\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n5\t6\t0\t1\n",
}

resources = {
    "dialog": b"module Seed\n"
              b"dialog dMain box 10 20 300 200 label \"Main\" menubar mbMain {\n"
              b"  button Ok*TButton box 5 5 80 24 label OK\n"
              b"  panel Inner*Panel box 0 40 300 100 {\n"
              b"    textfield \"Name*TField\" box 1 2 3 4 text \"a\" value -7\n"
              b"    panel Deeper*Panel box 0 0 10 10 {\n"
              b"      textarea Deep*TArea box 0 0 5 5 visible 0\n"
              b"    }\n"
              b"  }\n"
              b"}\n"
              b"menubar mbMain {\n"
              b"  menu \"&File\" id 1 {\n"
              b"    item \"&Open...\" id 1510 key Ctrl+O\n"
              b"    separator\n"
              b"    menu Import id 1515 {\n"
              b"      item DXF id 15152 enabled 0\n"
              b"    }\n"
              b"  }\n"
              b"}\n",
    "drawing": b"module Seed\n"
               b"color red rgb 65535 0 0\n"
               b"pen dashed width 1 dash 2 3 4\n"
               b"pattern grey bits 170 85 170 85 170 85 170 85\n"
               b"fontfamily sans face \"DejaVu Sans\"\n"
               b"font body family sans size 100\n"
               b"cursor arrow stock 1\n",
    "texts": b"module Seed\n"
             b"string hello \"Hello\"\n"
             b"strings list {\n  \"one\"\n  \"\"\n}\n"
             b"shortcut undo key Ctrl+Shift+Z\n"
             b"menu popup label \"Pop\" {\n  item First id 1\n  separator\n}\n",
}

expressions = {
    "arithmetic": b"1 + 2 * 3 - 4 / 5",
    "names": b"Old + f(Old) * Other - NewName",
    "text": b"\"a\" + Txt + count(1, 2, 3)",
    "logic": b"Old > 1 && !(Other < 2) || cell[1, 2] == 2.25",
    "special": b"$N/A",
}

templates = {
    "file-lower-case": b"file:x\nend file\n",
    "file-blank-before-colon": b"FILE :x\n",
    "lone-line-and-expr": b"File: a\nLine\nExpr\nEnd line\nEnd file\n",
    "comments": b"#\n# a:b\nComment: c\n",
    "crlf": b"File: $BaseName$\r\n\tLine\r\n\tExpr: \"N\";\r\n\tEnd line\r\nEnd file\r\n",
    "end-loop-after-file": b"File: x\nEnd loop\nEnd file\n",
    "open-blocks": b"File: a\n\tLoop: Nodes\n\t\tLine\n\t\tIf: 1\n",
    "eight-unknown": b"".join(b"bad %d\n" % i for i in range(8)),
    "empty": b"",
    "arguments": b"Loop: Variable i From: 1 To: 10\nEnd loop\nLoop: Objects\nEnd loop\n"
                 b"Loop for: Objects Layer: Rivers\nEnd loop\nExpr: \"a[1]\" [G8]\nExpr: x [5F12.4] dropped\n"
                 b"Define: 2nd [Integer]\nSet: total := a + 1\\n\n",
    "tags-and-macros": b"File: $LAYER$-$TAG(Path)$-$HASTAG(up)$$BaseNameNoExt$.txt\nLine\n"
                       b"Eval: $delimiter$$CR$$LF$$HT$\nEnd line\nEnd file\n",
    "blocks": b"File: out\nIf: 1\nEval: 1 +\nElse\nEval: 2\nEnd if\nStart a new line\nEnd line\nEnd file\n",
    "long-forms": b"Redirect output to: a\nLoop for: Nodes\nStart a new line\nExport expression: 1\n"
                  b"Export matrix: 2\nEvaluate expression: 3\nAlert: 4\nExecute external code: 5\n"
                  b"Define variable: v\nSet variable: v := 1\nEnd line\nEnd loop\nEnd file\n",
}

# Contour text: the writer's blocks with each delimiter and line end, and
# the reader's odd forms.
def contour_blocks(d, end):
    return (f"## Name:{end}## Icon:3{end}# Points Count{d}Value{end}1{d}0{d}\"none\"{end}# X pos{d}Y pos{end}"
            f"7{d}8.125{end}{end}## Name:River  {end}## Icon:0{end}# Points Count{d}Value{end}4{d}0{d}\"a b\"{end}"
            f"# X pos{d}Y pos{end}0.5{d}1{end}123456.789012345{d}-2.5{end}123460{d}1e-07{end}"
            f"-0.000123456789012345{d}20{end}{end}## Name:Lake{end}## Icon:0{end}# Points Count{d}Value{end}"
            f"5{d}12.25{d}\"none\"{end}# X pos{d}Y pos{end}30{d}30{end}35{d}30{end}35{d}35{end}30{d}35{end}"
            f"30{d}30{end}").encode()


contour_texts = {
    "export-tab": contour_blocks("\t", "\n"),
    "export-comma": contour_blocks(",", "\n"),
    "export-blank": contour_blocks(" ", "\n"),
    "copy-tab": b"\r\n" + contour_blocks("\t", "\r\n"),
    "headers-any-case": b"## name:Well A  \t\n## ICON:4\n1\t2.5\t7\n1\t2\n",
    "crossing-and-good": b"5\n20 20\n22 22\n22 20\n20 22\n20 20\n\n2\n-5 5\n5 5\n\n1\n30 30\n",
    "comments-only": b"# only a comment\n\n# another\n",
    "ends-early": b"2\n1 1\n",
    "no-final-line-end": b"1\n3 4",
}

for target, seeds in (("stream", {k: header() + v for k, v in streams.items()}), ("keyword", keywords),
                      ("resource", resources), ("expression", expressions), ("template", templates),
                      ("contour_text", contour_texts)):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
