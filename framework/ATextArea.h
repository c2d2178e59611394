// The wrapper of a kit text area ("*TArea"): a text the program shows.  It
// keeps the first text it was asked for (the resource's text, before any
// placeholder was replaced), shows no help line, and reports a press to its
// window as a child notification of kind 1.
#pragma once

#include <memory>
#include <string>

#include "framework/AOIWidget.h"

class ATextArea : public AOIWidget {
public:
    std::intptr_t Notify(int code) override;

    // Sets the text; the same text again changes nothing.
    virtual void SetText(const std::string& text);
    virtual std::string GetText();
    // The text at the first call, kept for the area's lifetime.
    virtual std::string GetFirstText();

private:
    std::unique_ptr<std::string> fFirstText;
};
