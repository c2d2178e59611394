#include "kit/core/char.h"

bool CHAR_AsciiIsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
