/*
 * Shows how far long work has come, as a bar or as a cycle of animation frames, and lets the kit
 * process events between redraws. SetRange begins a phase, SetValue and Step move the current
 * value, DrawBar turns that value into a pixel position and FillBar paints up to it. fNextRedraw
 * holds back unforced redraws. The free functions at the end pass their calls to one shared
 * dialog, while the break and abort flags are globals that do not belong to a single dialog.
 */
#include "framework/AProgressDialog.h"

#include <algorithm>
#include <cmath>

#include "framework/AKitResources.h"
#include "kit/core/time.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"

AProgressDialog* gProgressDialog = nullptr;

namespace {

constexpr const char* kModule = "DialogMod";
constexpr const char* kResource = "dProgressDBox";
// The colour of the bar (the kit's black).
constexpr int kBarColor = 3;

std::string FrameName(std::int64_t frame) {
    // The number wraps at kFrameCount, so frame 8 names "Progress1*Wgt".
    return "Progress" + std::to_string(frame % AProgressDialog::kFrameCount) + "*Wgt";
}

// Pixel positions: rounded, and kept within 32 bits.
std::int32_t Round(double value) {
    // Clamping lets NaN through and lround has no defined result for it, so it is caught first.
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -2147483648.0, 2147483647.0)));
}

std::int32_t Add(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits, so it cannot overflow before it is clamped.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

}  // namespace

// Long work below the windows opens its progress dialogs through the base's
// opener.
[[maybe_unused]] const ProgressOpener gInstalledOpener = SetProgressOpener(
    [](const std::string& title, int breakAllowed, int busy) -> XProgress* {
        return new AProgressDialog(title, breakAllowed, busy);
    });

bool AProgressDialog::AbortRequested() const { return gAbortRequested != 0; }

AProgressDialog::AProgressDialog(const std::string& title, int breakAllowed, int busy)
    : ADialogBox(nullptr, 0, kModule, kResource) {
    fBusy = busy != 0 ? 1 : 0;
    OpenWindow();
    if (kit::Window* window = GetKitWindow()) {
        // The bar takes its place from the window's first child. Without a window the box stays
        // empty, and DrawFrame and FillBar then draw nothing.
        const kit::Rect box = WGT_GetResBox(PANEL_GetNthChild(window, 0));
        fBarLeft = box.x;
        fBarTop = box.y;
        fBarRight = static_cast<std::int16_t>(box.x + box.w);
        fBarBottom = static_cast<std::int16_t>(box.y + box.h);
    }
    // The first unforced redraw waits a full interval. Inside the constructor this call reaches
    // this class's RedrawInterval even if a derived class overrides it.
    fNextRedraw = TIME_GetCurMillisecs() + RedrawInterval();
    SetTitle(title);
    SetMinLabel(std::string());
    SetMaxLabel(std::string());
    SetAreaText("Break", "Press Ctrl-C to abort.");
    gBreakAllowed = breakAllowed != 0 ? 1 : 0;
    if (breakAllowed == 0) HideChild("Break*TArea");
    if (fBusy != 0) {
        HideChild("User*Wgt");
        // Frame 0 stays visible, matching fCurrent, which starts at 0.
        for (int frame = 1; frame < kFrameCount; ++frame) ShowFrame(frame, false);
    } else {
        HideChild("Progress*Panel");
    }
    Show();
    EVENT_ProcessPending();
}

AProgressDialog::~AProgressDialog() {
    gBreakAllowed = 0;
    // A shared dialog that is deleted directly must not leave the global pointer dangling.
    if (gProgressDialog == this) gProgressDialog = nullptr;
}

std::intptr_t AProgressDialog::Notify(int code) {
    // The dialog goes when its work ends; its owner still holds it.
    if (code == kit::kNfyClose) return 0;
    return ADialogBox::Notify(code);
}

void AProgressDialog::Close(int flag) {
    // The clock is read before the last redraw, so drawing counts towards the delay: if it takes
    // 100 ms, 500 ms of waiting remain.
    const std::int64_t start = TIME_GetCurMillisecs();
    Refresh();
    // The finished bar stays in sight a moment.
    kit::clock::WaitUntil(start + kCloseDelay);
    // The dialog is deleted by this call, so no member may be used after it.
    ADialogBox::Close(flag);
}

kit::Rect AProgressDialog::GetBarBox() const {
    return kit::Rect{fBarLeft, fBarTop, static_cast<std::int16_t>(fBarRight - fBarLeft),
                     static_cast<std::int16_t>(fBarBottom - fBarTop)};
}

void AProgressDialog::SetRange(double minimum, double maximum, double share) {
    // The old phase is drawn to its current value while its range and scale still apply.
    Refresh();
    // The offset grows by the old phase's full width, even if its value stopped short: a range of
    // 0 to 10 at 10 pixels per unit adds 100. In busy mode no bar is drawn and the offset stays.
    if (fLastEnd != kNothingDrawn) fBarOffset = Add(fBarOffset, Round((fMaximum - fMinimum) * fScale));
    fMinimum = minimum;
    fMaximum = maximum;
    // Pixels per unit: with fBarRight 200, a share of 50 and a range of 0 to 10 this gives 10.
    // Equal limits give 0 instead of a division by zero. Positions count from the window's left
    // edge, not from the box's.
    fScale = maximum == minimum ? 0.0 : fBarRight * share * 0.01 / (maximum - minimum);
    fCurrent = minimum;
    EVENT_Update();
}

void AProgressDialog::SetValue(double value, int force) {
    // The value is kept even when the redraw is skipped, so a later Step or Refresh goes on from
    // it.
    fCurrent = value;
    const std::int64_t now = TIME_GetCurMillisecs();
    if (force == 0 && now < fNextRedraw) return;
    DrawBar();
    WGT_UseWaitCursor(GetKitWindow());
    // The next time is set before events are processed, so an unforced SetValue made by an event
    // handler returns early.
    fNextRedraw = now + RedrawInterval();
    EVENT_ProcessPending();
}

void AProgressDialog::Refresh() {
    if (fBusy == 0) SetValue(fCurrent, 1);
}

void AProgressDialog::Step(double amount) {
    if (fBusy == 0) {
        SetValue(fCurrent + amount, 0);
        return;
    }
    const std::int64_t now = TIME_GetCurMillisecs();
    if (now < fNextRedraw) return;
    fNextRedraw = now + RedrawInterval();
    // In busy mode fCurrent counts frames: at 6 this hides frame 6 and shows frame 7 % 7 = 0.
    const std::int64_t frame = static_cast<std::int64_t>(std::trunc(fCurrent));
    ShowFrame(static_cast<int>(frame % kFrameCount), false);
    fCurrent += 1;
    ShowFrame(static_cast<int>((frame + 1) % kFrameCount), true);
    EVENT_ProcessPending();
}

void AProgressDialog::SetTitle(const std::string& text) { SetAreaText("Title", text); }

void AProgressDialog::SetMinLabel(const std::string& text) { SetAreaText("Min", text); }

void AProgressDialog::SetMaxLabel(const std::string& text) { SetAreaText("Max", text); }

void AProgressDialog::DrawContent() {
    // The kit has drawn the window afresh: the bar's frame, which shows how
    // far the bar has to go (the bar's widget draws none), the bar shown so
    // far again, then on to the current value.  The end drawn last stays
    // known, so that the next phase still starts there.
    if (fBusy == 0) DrawFrame();
    // DrawBar skips an end that has not moved, so the old fill is painted directly.
    if (fLastEnd != kNothingDrawn) FillBar(fLastEnd);
    DrawBar();
}

void AProgressDialog::DrawBar() {
    if (fBusy != 0) return;
    // Taking the smaller and the larger limit allows a range that counts down. A value outside the
    // range leaves the bar as it is.
    if (fCurrent < std::min(fMinimum, fMaximum) || fCurrent > std::max(fMinimum, fMaximum)) return;
    // With minimum 0, scale 10 and offset 100, the value 4 ends at 140.
    const std::int32_t end = Add(Round((fCurrent - fMinimum) * fScale), fBarOffset);
    if (fLastEnd != kNothingDrawn && end == fLastEnd) return;
    fLastEnd = end;
    FillBar(end);
}

void AProgressDialog::DrawFrame() {
    kit::Window* window = GetKitWindow();
    if (window == nullptr || fBarRight <= fBarLeft || fBarBottom <= fBarTop) return;
    const AColor color = AColor::AColorById(kBarColor);
    DRAW_SetColors(window, color.Get(), color.Get());
    DRAW_SetPen(window, PEN_Solid());
    DRAW_Rect(window, GetBarBox());
}

void AProgressDialog::FillBar(std::int32_t end) {
    kit::Window* window = GetKitWindow();
    // The filled part stays inside the bar's box.
    const int left = fBarLeft + 1;
    // For a box from 10 to 200 an end of 150 fills x 11 up to 150, and any end above 199 is cut to
    // 199. An end at or left of 11 paints nothing.
    const int right = std::min<int>(end, fBarRight - 1);
    const int top = fBarTop + 1;
    const int bottom = fBarBottom - 1;
    if (window == nullptr || right <= left || bottom <= top) return;
    const AColor color = AColor::AColorById(kBarColor);
    DRAW_SetColors(window, color.Get(), color.Get());
    DRAW_SetPen(window, PEN_Solid2());
    DRAW_FillRect(window, kit::Rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                    static_cast<std::int16_t>(right - left), static_cast<std::int16_t>(bottom - top)});
}

void AProgressDialog::ShowFrame(int frame, bool shown) {
    if (shown) {
        ShowChild(FrameName(frame));
    } else {
        HideChild(FrameName(frame));
    }
}

// ---- the shared dialog

AProgressDialog* OpenProgressDialog(const std::string& title, int breakAllowed, int busy) {
    // If a dialog is already open, the arguments are ignored and it keeps its title and mode.
    if (gProgressDialog == nullptr) gProgressDialog = new AProgressDialog(title, breakAllowed, busy);
    return gProgressDialog;
}

void CloseProgressDialog() {
    AProgressDialog* dialog = gProgressDialog;
    if (dialog == nullptr) return;
    // The pointer is cleared first, because Close processes events and waits; calls arriving
    // meanwhile find no shared dialog.
    gProgressDialog = nullptr;
    dialog->Close(0);
}

void SetProgressRange(double minimum, double maximum, double share) {
    if (gProgressDialog != nullptr) gProgressDialog->SetRange(minimum, maximum, share);
}

int UpdateProgress(double value, int force) {
    if (gProgressDialog == nullptr) return 0;
    gProgressDialog->SetValue(value, force);
    return gAbortRequested != 0 ? 0 : 1;
}

// The answer runs opposite to UpdateProgress: here 1 means stop, there 0 does.
int StepProgress(double amount) {
    if (gProgressDialog == nullptr) return 0;
    gProgressDialog->Step(amount);
    return gAbortRequested != 0 ? 1 : 0;
}

void SetProgressTitle(const std::string& title) {
    if (gProgressDialog != nullptr) gProgressDialog->SetTitle(title);
}
