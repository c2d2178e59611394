// A press-and-hold button: while the mouse button is held over it, its
// owner's action runs (told as a click, kind 2) and may repeat for as long
// as the press lasts; the button is framed meanwhile.  Its ordinary
// activation does nothing, so that an action never runs twice.  Wraps the
// kit's text button under the resource class "3DTButton".
#pragma once

#include "framework/ATButton.h"

class A3DTButton : public ATButton {
public:
    std::intptr_t MouseDownHook(int code) override;
    void NotifyActivated(int) override {}
    // Makes sure the wrapper class is registered (the registration lives in
    // this file).
    static void EnsureRegistered();

private:
    void FrameBox();
};
