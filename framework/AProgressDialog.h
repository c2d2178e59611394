// The progress dialog of long work.
//
// Long work runs inside the command that started it.  The dialog shows how
// far it has come, as a bar that fills in phases or, when the amount of
// work is unknown ("busy"), as a small animation.  Every time it redraws,
// at most every RedrawInterval milliseconds of the kit clock unless forced,
// it lets the kit process pending events, so the windows stay alive and the
// user can press Ctrl-C, which sets gAbortRequested while the dialog allows
// breaking (the work polls the flag).
//
// Most callers make their own dialog; a few share one through the free
// functions below.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ADialogBox.h"
#include "framework/base/XProgress.h"

class AProgressDialog : public ADialogBox, public XProgress {
public:
    // Loads "dProgressDBox" of "DialogMod", sets the texts and shows it.
    // It becomes the dialog that says whether breaking is allowed.
    AProgressDialog(const std::string& title, int breakAllowed, int busy);
    // Breaking is no longer allowed.
    ~AProgressDialog() override;

    // The close box is ignored: the dialog goes when its work ends.
    std::intptr_t Notify(int code) override;
    // Return and Escape are not for the progress dialog: they would end the
    // modal run of the dialog that started the work.
    int HandleDialogKey(int, int, int) override { return 0; }
    // Waits until the finished bar has been seen for 600 ms, then closes
    // the window and deletes the dialog.
    void Close(int flag) override;
    // Whether Ctrl-C asked to break the work off.
    bool AbortRequested() const override;
    // The bar again after the kit has redrawn the window.
    void DrawContent() override;
    virtual int RedrawInterval() { return 500; }

    // Starts a phase that fills `share` percent of the bar while the value
    // goes from minimum to maximum; the phase starts where the last ended.
    void SetRange(double minimum, double maximum, double share) override;
    // Draws the bar and processes pending events when forced or when the
    // redraw interval has passed since the last redraw.
    void SetValue(double value, int force) override;
    // SetValue with the current value, forced; nothing in busy mode.
    void Refresh();
    // Bar: SetValue(current + amount).  Busy: the next animation frame, at
    // most once per redraw interval (the amount is not used).
    void Step(double amount) override;
    void SetTitle(const std::string& text);
    void SetMinLabel(const std::string& text);
    void SetMaxLabel(const std::string& text);
    using AWindow::SetTitle;

    double GetValue() const { return fCurrent; }
    int IsBusy() const { return fBusy; }
    // The right end of the bar drawn last; kNothingDrawn before the first.
    std::int32_t GetBarEnd() const { return fLastEnd; }
    // The box the bar fills (window coordinates).
    kit::Rect GetBarBox() const;

    static constexpr std::int32_t kNothingDrawn = -9999;
    static constexpr int kFrameCount = 7;
    static constexpr int kCloseDelay = 600;

protected:
    // Fills the bar up to the current value unless its end has not moved.
    void DrawBar();
    // Outlines the bar's box, the whole way the bar can fill.
    void DrawFrame();
    // Fills the bar's box from its left up to end.
    void FillBar(std::int32_t end);
    void ShowFrame(int frame, bool shown);

    double fMinimum = 0.0;
    double fMaximum = 0.0;
    double fCurrent = 0.0;
    double fScale = 0.0;
    std::int32_t fLastEnd = kNothingDrawn;
    std::int32_t fBarOffset = 0;
    std::int16_t fBarLeft = 0;
    std::int16_t fBarTop = 0;
    std::int16_t fBarRight = 0;
    std::int16_t fBarBottom = 0;
    std::int64_t fNextRedraw = 0;
    std::int32_t fBusy = 0;
};

// The one shared dialog; none while it is closed.
extern AProgressDialog* gProgressDialog;

// Makes the shared dialog unless one is open; answers it.
AProgressDialog* OpenProgressDialog(const std::string& title, int breakAllowed, int busy);
// Closes and forgets the shared dialog.
void CloseProgressDialog();
void SetProgressRange(double minimum, double maximum, double share);
// 0 when there is no shared dialog or an abort was requested, else 1.
int UpdateProgress(double value, int force);
// 1 when an abort was requested, else 0 (also without a shared dialog).
int StepProgress(double amount);
void SetProgressTitle(const std::string& title);
