/*
 * Holds one process-wide scale, 1 until set and clamped to 1 or 2; reading the environment only
 * answers a value and leaves the stored scale alone.
 */
#include "kit/draw/DisplayScale.h"

#include <cstdlib>
#include <string>

namespace kit {
namespace {

int gScale = 1;

}  // namespace

int DisplayScale() { return gScale; }

void SetDisplayScale(int scale) { gScale = scale >= 2 ? 2 : 1; }

int ScaleFromEnvironment() {
    for (const char* name : {"KIT_SCALE", "GDK_SCALE"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return std::string(value) == "2" ? 2 : 1;
    }
    return 1;
}

}  // namespace kit
