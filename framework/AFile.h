// The file object as the application sees it: a name, and the dialog that
// lets the user choose an existing file.  The file classes fill it in.
#pragma once

#include <string>

#include "framework/AEventHandler.h"

class AFile : public AEventHandler {
public:
    AFile() = default;
    ~AFile() override = default;

    // The open dialog; 1 when a file was chosen (and its name set), 0 on
    // cancel.
    virtual int ChooseExistingFile(const std::string& prompt, const std::string& initialName) = 0;
    virtual void SetName(const std::string& path) = 0;
    virtual std::string GetPath() = 0;
};
