// What long computations below the windows see of a progress display.
//
// The geometry and the models run long work (triangulations, renumbering,
// contouring) but must not know the dialogs.  They report through this
// interface, which the progress dialog implements, and open a display
// through the opener that the windowing part of the program installs.
// Without an opener (a program or test without windows) nothing is shown
// and the work runs as usual.
#pragma once

#include <string>

class XProgress {
public:
    virtual ~XProgress() = default;

    // Starts a phase that fills `share` percent of the bar while the value
    // goes from minimum to maximum.
    virtual void SetRange(double minimum, double maximum, double share) = 0;
    // The current value; drawn now when `force` is set, otherwise at the
    // display's own pace.
    virtual void SetValue(double value, int force) = 0;
    // SetValue(current + amount).
    virtual void Step(double amount) = 0;
    // Ends the display; the object is gone afterwards.
    virtual void Close(int flag) = 0;
    // Whether the user asked to break the work off.
    virtual bool AbortRequested() const = 0;
};

using ProgressOpener = XProgress* (*)(const std::string& title, int breakAllowed, int busy);

// Installs the opener of progress displays (null: none); answers the one it
// replaces.
ProgressOpener SetProgressOpener(ProgressOpener opener);

// A new progress display with the title, or null when no opener is
// installed.  The caller ends it with Close.
XProgress* OpenProgress(const std::string& title, int breakAllowed, int busy);
