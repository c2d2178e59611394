// Sets the icon of the selected contours (0: none), undoably: each contour
// gets its own former icon back on undo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/commands/ASelectionCommand.h"

class AContourLayer;

class ASetContourIconCommand : public ASelectionCommand {
public:
    ASetContourIconCommand(AContourLayer* layer, XSelectionHandler* handler, std::int32_t icon);

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

private:
    // The contour at the family index takes the icon, redrawn before and
    // after.
    void SetIcon(int index, std::int32_t icon);

    AContourLayer* layer_ = nullptr;
    std::int32_t icon_ = 0;
    std::vector<std::int32_t> oldIcons_;
    std::vector<int> indices_;
};
