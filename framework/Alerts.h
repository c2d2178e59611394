// Modal alerts through the kit's alert windows.  Texts are shown literally.
#pragma once

#include <string>

// The kit's stock information alert; answers the kit's answer.
int InfoAlert(const std::string& text);
// A one-button "OK" alert with an icon kind: 0 information, 2 warning,
// 3 critical.  Answers the kit's answer.
int OkAlert(const std::string& text, int iconKind);
int InfoOkAlert(const std::string& text);
int WarningOkAlert(const std::string& text);
int CriticalOkAlert(const std::string& text);
