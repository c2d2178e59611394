// Which bytes count as letters beyond ASCII, and the Hebrew setting that
// decides it.
#pragma once

// The right-to-left Hebrew setting, read once from VELMO_HEBREW: on when the
// variable begins with "1", "T", "Y", "t" or "y".
bool IsHebrewOn();

// The bytes that count as letters in Hebrew mode: 224 to 255.
bool IsHighLetterByte(unsigned char c);

// For tests: the next IsHebrewOn reads the environment again.
void ForgetHebrewSetting();
