// Sets the icon (0: none) of the selected nodes or elements of a mesh layer,
// undoably: each object gets its own former icon back on undo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/commands/ASelectionCommand.h"

class AMeshLayer;

class AMeshIconCommand : public ASelectionCommand {
public:
    AMeshIconCommand(AMeshLayer* layer, std::int32_t icon);

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;

    std::int32_t GetIcon() const { return icon_; }

protected:
    // The objects of the kind: how many, whether the one at the index is
    // selected, its icon, and giving it an icon (redrawn before and after).
    virtual std::int32_t ObjectCount() const = 0;
    virtual bool IsObjectSelected(std::int32_t index) const = 0;
    virtual std::int32_t IconAt(std::int32_t index) = 0;
    virtual void SetIconAt(std::int32_t index, std::int32_t icon) = 0;

    AMeshLayer* layer_ = nullptr;

private:
    std::int32_t icon_ = 0;
    std::vector<std::int32_t> oldIcons_;
    std::vector<std::int32_t> indices_;
};

// "Node Icon Change".
class ASetNodeIconCommand : public AMeshIconCommand {
public:
    using AMeshIconCommand::AMeshIconCommand;
    void GetName(std::string& name, bool done) const override;

protected:
    std::int32_t ObjectCount() const override;
    bool IsObjectSelected(std::int32_t index) const override;
    std::int32_t IconAt(std::int32_t index) override;
    void SetIconAt(std::int32_t index, std::int32_t icon) override;
};

// "Element Icon Change".
class ASetElemIconCommand : public AMeshIconCommand {
public:
    using AMeshIconCommand::AMeshIconCommand;
    void GetName(std::string& name, bool done) const override;

protected:
    std::int32_t ObjectCount() const override;
    bool IsObjectSelected(std::int32_t index) const override;
    std::int32_t IconAt(std::int32_t index) override;
    void SetIconAt(std::int32_t index, std::int32_t icon) override;
};
