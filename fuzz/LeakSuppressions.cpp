// Text measured for an alert makes cairo create a font face, and the copy
// of its fontconfig pattern stays with the libraries' font caches; the
// first text drawn loads fontconfig's configuration: their blocks, not
// ours.  The leak checker of the fuzz programs ignores them, and any block
// fontconfig made (under libFuzzer a leak's stack is cut two frames deep,
// below the fontconfig functions that name the cache).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:FcPatternDuplicate\n"
           "leak:cairo_toy_font_face_create\n"
           "leak:FcInitLoadConfigAndFonts\n"
           "leak:libfontconfig.so\n";
}
