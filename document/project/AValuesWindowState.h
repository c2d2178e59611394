// A layer's values window of one table as the layer keeps it: the open
// window, whether it was open when the project was saved, its frame and its
// settings.  Written with the layer as an open flag, a short rectangle and
// a "dvwI" record; the frame and settings of an open window are taken at
// writing time and when it closes, so that a window reopened later looks
// the same.  The layer kind holds one for each window its record names and
// hands it out through its values-table role (XValuesTable.h); the window
// closes when the state goes with the layer.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/base/AStream.h"
#include "framework/base/AObject.h"

class ADataValuesWindowInformationRecord;
class AWindow;

struct AValuesWindowState {
    AValuesWindowState();
    // Closes the open window (the layer goes).
    ~AValuesWindowState();
    AValuesWindowState(const AValuesWindowState&) = delete;
    AValuesWindowState& operator=(const AValuesWindowState&) = delete;

    // The open window's frame and settings into the state.
    void Keep();
    // Open flag, frame and settings (the defaults without any).
    void Write(AStream& stream);
    // The open flag and frame from `firstVersionWithFrame` on, the settings
    // from the settings' own first version on.
    void Read(AStream& stream, int version, int firstVersionWithFrame);
    // Code 11 from `sender`: when the sender is this window, its frame and
    // settings are kept and the window forgotten.  A data word that is not
    // 0 is the frame, packed 16 bits a value (origin x and y, extent x and
    // y); with 0 the window's own frame is kept.
    bool WindowClosing(AObject* sender, AChangeData packedFrame);
    // The open window closes without a word to the layer, which goes.
    void CloseWindow();

    AWindow* window = nullptr;
    std::int32_t open = 0;
    AShortRect frame{};
    std::unique_ptr<ADataValuesWindowInformationRecord> record;
};
