#!/usr/bin/env python3
"""The stack check finds every kind of include against the stack, with file
and line, and passes a tree that keeps it."""

import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'check-stack')
loader = importlib.machinery.SourceFileLoader('check_stack', SCRIPT)
spec = importlib.util.spec_from_loader('check_stack', loader)
check_stack = importlib.util.module_from_spec(spec)
loader.exec_module(check_stack)

CMAKE = """set(VELMO_LAYERS
  kit pluginapi framework geometry  # the foundation
  document)
set(VELMO_GUI_FREE_LAYERS geometry)
set(VELMO_SELF_CONTAINED_LAYERS kit pluginapi)
"""
README = """# kit
## Room order
```
core
objects draw
widgets
```
"""
DOCUMENT_README = """# document
## Room order
```
layers functions
commands
```
"""
# A small tree that keeps the stack; each case adds one file to it.
CLEAN = {
    'kit/core/err.h': '#pragma once\n',
    'pluginapi/Api.h': '#include <stdint.h>\n',
    'kit/objects/object.h': '#include "kit/core/err.h"\n',
    'kit/draw/draw.h': '#include "kit/objects/object.h"\n#include <cairo.h>\n',
    'kit/widgets/tbut.h': '#include "kit/objects/object.h"\n',
    'framework/base/AArray.h': '#include "kit/core/err.h"\n#include <vector>\n',
    'framework/AWindow.h': '#include "framework/base/AArray.h"\n#include "kit/widgets/tbut.h"\n',
    'geometry/APolygon.h': '#include "framework/base/AArray.h"\n#include "kit/core/err.h"\n',
    'document/layers/ADoc.cpp': '#include "geometry/APolygon.h"\n#include "framework/AWindow.h"\n',
    'document/README.md': DOCUMENT_README,
    # Two layer kinds of a library, the second derived from the first.
    'geometry/AKindLayer.h': 'class AKindLayer : public ALayer,\n                   public XRole {\n};\n'
                             'class ASubKindLayer final : public AKindLayer {};\n',
}

CASES = [
    # name, file, text, the fault expected ("" for none)
    ('plug-in interface includes the kit', 'pluginapi/Api.h', '#include <stdint.h>\n#include "kit/core/err.h"\n',
     'pluginapi/Api.h:2: includes "kit/core/err.h" of kit; pluginapi includes nothing of the other libraries'),
    ('GUI-free library includes the plug-in interface', 'geometry/AHook.h', '#include "pluginapi/Api.h"\n', ''),
    ('upward library include', 'geometry/ASegment.cpp', '// x\n#include "document/layers/ADoc.h"\n',
     'geometry/ASegment.cpp:2: includes "document/layers/ADoc.h" of document, which lies above geometry'),
    ('kit includes the framework', 'kit/core/ptr.cpp', '#include "framework/base/AArray.h"\n',
     'kit/core/ptr.cpp:1: includes "framework/base/AArray.h" of framework, which lies above kit'),
    ('base includes the rest of framework', 'framework/base/AMap.h', '\n\n# include "framework/AWindow.h"\n',
     'framework/base/AMap.h:3: includes "framework/AWindow.h"; framework/base includes only'),
    ('base includes kit outside core', 'framework/base/AQueue.h', '#include <kit/draw/draw.h>\n',
     'framework/base/AQueue.h:1: includes "kit/draw/draw.h"; framework/base includes only'),
    ('base includes kit core outside the error core', 'framework/base/AQueue.h', '#include "kit/core/env.h"\n',
     'framework/base/AQueue.h:1: includes "kit/core/env.h"; framework/base includes only'),
    ('GUI-free library includes framework outside base', 'geometry/AXform.h', '#include "framework/AWindow.h"\n',
     'geometry/AXform.h:1: includes "framework/AWindow.h"; geometry uses only framework/base'),
    ('GUI-free library includes kit outside core', 'geometry/AXform.h', '#include "kit/draw/draw.h"\n',
     'geometry/AXform.h:1: includes "kit/draw/draw.h"; geometry uses only kit/core'),
    ('kit room includes a higher room', 'kit/draw/Look.cpp', '#include "kit/widgets/tbut.h"\n',
     'kit/draw/Look.cpp:1: includes "kit/widgets/tbut.h"; the kit room widgets lies above draw'),
    ('kit room the order does not name', 'kit/extra/x.h', '#include "kit/core/err.h"\n',
     'kit/extra: a kit room that the room order in kit/README.md does not name'),
    ('same floor and lower rooms', 'kit/widgets/ted.cpp', '#include "kit/draw/draw.h"\n#include "kit/core/err.h"\n',
     ''),
    ('document room includes a higher room', 'document/layers/ALayer.cpp', '#include "document/commands/ACut.h"\n',
     'document/layers/ALayer.cpp:1: includes "document/commands/ACut.h"; the document room commands lies above layers'),
    ('document rooms of one floor', 'document/functions/AFunCx.cpp', '#include "document/layers/ADoc.h"\n', ''),
    ('document source outside the rooms', 'document/ALoose.cpp', '#include "geometry/APolygon.h"\n',
     'document/ALoose.cpp: a source outside the rooms of document'),
    ('higher library with its own base folder', 'framework/AMenu.cpp', '#include "framework/base/AArray.h"\n', ''),
    ('layer model reaches Cairo through a header', 'document/layers/AKind.cpp',
     '#include "kit/widgets/tbut.h"\n#include "kit/draw/draw.h"\n',
     'document/layers/AKind.cpp:2: includes "kit/draw/draw.h", which reaches <cairo.h>'),
    ('layer model includes Cairo itself', 'document/layers/AKind.h', '#include <cairo.h>\n',
     'document/layers/AKind.h:1: includes "cairo.h", which reaches <cairo.h>'),
    ("a kind's drawing file draws", 'document/layers/AKindDrawing.cpp', '#include "kit/draw/draw.h"\n', ''),
    ('a command outside the models draws', 'document/commands/ACut.cpp', '#include "kit/draw/draw.h"\n', ''),
    ("a cast to a kind of another library", 'document/layers/AUse.cpp',
     '#include "geometry/AKindLayer.h"\nvoid Use(ALayer* l) { auto* k = dynamic_cast<AKindLayer*>(l); }\n',
     'document/layers/AUse.cpp:2: casts to AKindLayer, a layer kind of geometry'),
    ("a cast to a derived kind, const", 'document/commands/AUse.cpp',
     '\n\nauto& k = static_cast<const ASubKindLayer&>(layer);\n',
     'document/commands/AUse.cpp:3: casts to ASubKindLayer, a layer kind of geometry'),
    ("the kind's own library casts", 'geometry/AKindUse.cpp', 'auto* k = dynamic_cast<AKindLayer*>(l);\n', ''),
    ("a cast in a comment", 'document/layers/AUse.cpp', '// dynamic_cast<AKindLayer*>(l) is not done\n', ''),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)


class CheckStackTest(unittest.TestCase):
    def faults(self, extra):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {'CMakeLists.txt': CMAKE, 'kit/README.md': README, **CLEAN, **extra})
            return check_stack.check(root)

    def test_clean_tree_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_fault_is_named_with_file_and_line(self):
        for name, path, text, expected in CASES:
            with self.subTest(name):
                faults = self.faults({path: text})
                if not expected:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(expected), faults[0])

    def test_symbols_of_object_files_follow_the_same_rules(self):
        # Object files as a build names them, with the symbols each defines
        # and uses.
        table = {
            'b/kit.dir/objects/win.cpp.o': ({'WIN_Show()'}, {'DRAW_Line()', 'TBUT_Press()', 'ERR_Clear()'}),
            'b/kit.dir/draw/draw.cpp.o': ({'DRAW_Line()'}, {'WIN_Show()'}),
            'b/kit.dir/widgets/tbut.cpp.o': ({'TBUT_Press()'}, {'WIN_Show()'}),
            'b/kit.dir/core/err.cpp.o': ({'ERR_Clear()'}, set()),
            'b/framework.dir/base/AQueue.cpp.o': (set(), {'OpenWindow()'}),
            'b/framework.dir/AWindow.cpp.o': ({'OpenWindow()'}, {'ERR_Clear()'}),
            'b/geometry.dir/APolygon.cpp.o': (set(), {'OpenWindow()', 'ERR_Clear()'}),
            'b/polyport.dir/Plugin.cpp.o': (set(), {'OpenWindow()'}),
            # A document class's member kept in a higher room is held by the includes alone.
            'b/document.dir/layers/ADoc.cpp.o': (set(), {'ADoc::Menu()'}),
            'b/document.dir/commands/ADocMenu.cpp.o': ({'ADoc::Menu()'}, set()),
        }
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {'CMakeLists.txt': CMAKE, 'kit/README.md': README, **CLEAN})
            faults = check_stack.check(root, list(table), lambda objects: {o: table[o] for o in objects})
        self.assertEqual(faults, [
            'framework/base/AQueue.cpp: uses OpenWindow() of framework/AWindow.cpp; framework/base includes only '
            "framework/base and the kit's error core",
            'geometry/APolygon.cpp: uses OpenWindow() of framework/AWindow.cpp; geometry uses only framework/base '
            'of the framework',
            'kit/objects/win.cpp: uses TBUT_Press() of kit/widgets/tbut.cpp; the kit room widgets lies above '
            'objects',
        ])

    def test_missing_room_order_is_a_fault(self):
        faults = self.faults({'kit/README.md': '# kit\n'})
        self.assertIn('kit/README.md: no fenced block under a heading "Room order"', faults)

    def test_command_fails_on_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {'CMakeLists.txt': CMAKE, 'kit/README.md': README, **CLEAN,
                              'kit/core/x.h': '#include "geometry/APolygon.h"\n'})
            sys.argv = ['check-stack', root]
            self.assertEqual(check_stack.main(), 1)


if __name__ == '__main__':
    unittest.main()
