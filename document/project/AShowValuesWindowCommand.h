// What every layer kind's values window command does: brings the layer's
// open window of that table to the front, or opens a new one on the layer
// with the table's rows, columns and cell kind, at the frame the layer
// saved, titled "<document>: <layer><suffix>", and restores the settings
// it was given (a project reopening a window saved open).  The layer hears
// the window close (code 11) as its dependent.  Not undoable; from a menu
// it marks the document changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/ACommand.h"
#include "framework/base/AStream.h"

class ADataValuesWindow;
class ADataValuesWindowInformationRecord;
class ALayer;
class AWindow;

class AShowValuesWindowCommand : public ACommand {
public:
    // Keeps a copy of the settings (none: the window's defaults).
    AShowValuesWindowCommand(std::int32_t number, ALayer* layer, std::int32_t causesChange,
                             const ADataValuesWindowInformationRecord* settings);
    ~AShowValuesWindowCommand() override;

    void DoIt() override;

protected:
    // The table the command shows.
    struct Table {
        std::int32_t rows = 0;
        std::int32_t columns = 0;
        std::int32_t cellKind = 0;
        std::string kindName;
        std::string titleSuffix;
    };
    // Whether the layer has anything to show at all.
    virtual bool HasTable() { return true; }
    virtual Table DescribeTable() = 0;
    // The layer's open window of this table, or none.
    virtual AWindow* OpenWindow() = 0;
    // Where the layer saved the window; an empty frame leaves the window's own.
    virtual AShortRect SavedFrame() = 0;
    // The layer keeps the new window and marks it open.
    virtual void KeepWindow(ADataValuesWindow* window) = 0;

    ALayer* GetLayer() const { return fLayer; }

private:
    ALayer* fLayer = nullptr;
    std::unique_ptr<ADataValuesWindowInformationRecord> fSettings;
};
