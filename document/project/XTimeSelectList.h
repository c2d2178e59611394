// What the current-time command asks of the dialog's list of time steps
// ("List*TimeSelectList"): the list itself belongs to the dialogs library,
// which registers it under its kit class name.
#pragma once

#include <cstdint>

class AMeshDocument;

class XTimeSelectList {
public:
    virtual ~XTimeSelectList();

    // One row for each sub-step of each step of each period.
    virtual void Attach(AMeshDocument* document) = 0;
    // The row of the current step, counted from 0.
    virtual std::int32_t CurrentStep() const = 0;
};
