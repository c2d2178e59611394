// SDL's video start-up connects to D-Bus, and libdbus keeps a read buffer of
// that connection after SDL has closed it.  That block is the library's, not
// ours: the leak checker of this test binary ignores it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
