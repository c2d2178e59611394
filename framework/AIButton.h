// The wrapper of a kit icon button: a list of icons and a value that picks
// one.  It adds the program's enabled, dimmed and selected looks, a press
// handshake with its superview and, for buttons with an icon menu, a pop-up
// of the buttons' variants after a held press.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AOIWidget.h"

class AIButton : public AOIWidget {
public:
    // A press held longer than this opens the pop-up of the variants.
    static constexpr int kHoldMillisecs = 450;
    // Frame pens of the toolkit: normal and selected.
    static constexpr int kNormalPen = 12;
    static constexpr int kSelectedPen = 13;

    explicit AIButton(int plain = 0) : fPlain(plain) {}
    AIButton(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget, int plain);

    std::intptr_t Notify(int code) override;
    // A button named like its superview up to a common "*" shows or hides
    // the superview instead.
    void Show() override;
    void Hide() override;

    virtual void SetSelected(int selected);
    virtual void SetEnabled(int enabled);
    virtual int IsSelected() { return fSelected; }
    virtual std::int32_t GetValue();
    virtual void SetValue(std::int32_t value);
    virtual int GetIconCount();
    virtual void SetPressAllowed(int allowed) { fPressAllowed = allowed; }
    virtual int IsPressAllowed() { return fPressAllowed; }
    // Whether activation (150) also gets the kit's handling.
    virtual int PassesActivation() { return 1; }
    // Asks the superview before an action (ChildNotify with mask 1).
    virtual int AskSuperview(int code);
    // The button's action: dependency update 5000, then the superview hears
    // of the click.
    virtual void Click(int code);
    virtual int WasDoubleClick() { return fDoubleClick; }
    virtual int HasIconMenu() { return 0; }
    virtual int IsIconEnabled(int index);
    // What would make the icon's variant available when it is not (said
    // in the status line while the pop-up of the variants is open); empty
    // in the base.
    virtual std::string DisabledIconHint(int index);

    int IsPlain() const { return fPlain; }

protected:
    // Follows a press on a button with an icon menu: a click, and after a
    // hold the pop-up of the odd icons.
    void TrackHeldPress();
    void PopUpIcons();
    void SetFramePen(int selected);

    std::int32_t fDoubleClick = 0;
    std::int32_t fPlain = 0;
    std::int32_t fSelected = 0;
    std::int32_t fPressAllowed = 1;
};

// The icon colours of the buttons (module "DialogMod").
AColor EnabledIconForeground();
AColor EnabledIconBackground();
AColor DimmedIconForeground();
AColor DimmedIconBackground();

// The part of a label that belongs to a variant: after "(n)" up to
// "(n + 1)" or the end, without its leading blanks and tabs; the whole
// label when it has no "(n)".
std::string VariantLabel(const std::string& label, int variant);
// The variant's name in the pop-up of a button's icons: its part of the
// label without trailing blanks; empty when the label has no "(n)".
std::string VariantName(const std::string& label, int variant);
