#include "framework/base/CharClasses.h"

#include <optional>
#include <string>

#include "kit/core/env.h"

namespace {
int gHebrew = -1;  // -1 not read yet, else 0 or 1
}  // namespace

bool IsHebrewOn() {
    int& hebrew = gHebrew;
    if (hebrew < 0) {
        const std::optional<std::string> value = ENV_DefTranslate("VELMO_HEBREW");
        hebrew = 0;
        if (value && !value->empty()) {
            const char first = (*value)[0];
            hebrew = (first == '1' || first == 'T' || first == 'Y' || first == 't' || first == 'y') ? 1 : 0;
        }
    }
    return hebrew == 1;
}

bool IsHighLetterByte(unsigned char c) { return c >= 224; }

void ForgetHebrewSetting() { gHebrew = -1; }
