/*
 * Keeps the setting in a three-state integer, so the environment is consulted on the first query
 * and again only after ForgetHebrewSetting. An unset or empty variable means off.
 */
#include "framework/base/CharClasses.h"

#include <cstdlib>

namespace {
int gHebrew = -1;  // -1 not read yet, else 0 or 1
}  // namespace

bool IsHebrewOn() {
    int& hebrew = gHebrew;
    if (hebrew < 0) {
        const char* value = std::getenv("VELMO_HEBREW");
        hebrew = 0;
        if (value != nullptr && value[0] != '\0') {
            const char first = value[0];
            hebrew = (first == '1' || first == 'T' || first == 'Y' || first == 't' || first == 'y') ? 1 : 0;
        }
    }
    return hebrew == 1;
}

// Tests the byte alone, without asking for the Hebrew setting.
bool IsHighLetterByte(unsigned char c) { return c >= 224; }

void ForgetHebrewSetting() { gHebrew = -1; }
