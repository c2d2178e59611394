// The Xvfb server support and the leak suppressions of SDL's start-up, shared
// with the kit's backend tests.
#include "tests/kit/backend/LeakSuppressions.cpp"
#include "tests/kit/backend/Xvfb.cpp"
