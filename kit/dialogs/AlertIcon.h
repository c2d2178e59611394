// The icon at the left of an alert, drawn by the kit: information (a blue
// disc with "i"), question (a blue disc with "?"), warning (a yellow
// triangle with "!") and critical (a red disc with a cross).
#pragma once

#include "kit/objects/object.h"

namespace kit::dialogs {

enum AlertIconKind : int {
    kIconInformation = 0,
    kIconQuestion = 1,
    kIconWarning = 2,
    kIconCritical = 3,
};

inline constexpr int kAlertIconSize = 32;

class AlertIcon : public Widget {
public:
    explicit AlertIcon(int kind);
    void Draw() override;
    int Kind() const { return kind_; }

private:
    int kind_;
};

}  // namespace kit::dialogs
