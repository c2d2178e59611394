// Go to Element and Go to Node: ask for a number within the mesh's range in
// "dGotoDBox", then select the element (node) of that number, or the next
// numbered one after an alert, alone, and show it.  Selection changes of the
// mesh, not undoable.
#pragma once

#include <cstdint>
#include <string>

#include "document/commands/ASelectionCommand.h"

class AMeshLayer;

class AGotoElemCommand : public ASelectionCommand {
public:
    explicit AGotoElemCommand(AMeshLayer* layer);

    void DoIt() override;

    // The index of the first object in index order whose number is at least
    // the number; -1 when there is none.
    std::int32_t FindAtLeast(std::int32_t number) const;
    // Selects the object at the index alone and shows it.
    void GoTo(std::int32_t index);
    // The alert when the typed number is not there.
    std::string MissingText(std::int32_t typed, std::int32_t shown) const;

protected:
    // What differs for nodes.
    virtual const char* Word() const { return "element"; }
    virtual std::int32_t Count() const;
    virtual std::int32_t NumberAt(std::int32_t index) const;
    virtual void SelectAndShow(std::int32_t index);

    AMeshLayer* layer_ = nullptr;
};

class AGotoNodeCommand : public AGotoElemCommand {
public:
    using AGotoElemCommand::AGotoElemCommand;

protected:
    const char* Word() const override { return "node"; }
    std::int32_t Count() const override;
    std::int32_t NumberAt(std::int32_t index) const override;
    void SelectAndShow(std::int32_t index) override;
};
