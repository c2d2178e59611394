// An event: a number, a value and a target handler.  Commands derive from it.
#pragma once

#include <cstdint>

#include "framework/base/AObject.h"

class AEventHandler;

class AEvent : public AObject {
public:
    AEvent() = default;
    ~AEvent() override = default;

    virtual void Initialize(std::int32_t number, std::int32_t value, AEventHandler* target);
    virtual AEventHandler* GetTarget() const { return fTarget; }
    // Hands the event to its target's HandleEvent, when it has one.
    virtual void Dispatch();
    // Whether the event is deleted once it has been handled.
    virtual bool FreeOnCompletion() const { return true; }

    std::int32_t GetEventNumber() const { return fNumber; }
    std::int32_t GetValue() const { return fValue; }
    // When set, releasing the event marks the menus dirty.
    bool ChangesMenus() const { return fChangesMenus != 0; }
    void SetChangesMenus(bool on) { fChangesMenus = on ? 1 : 0; }

protected:
    std::int32_t fNumber = 0;
    std::int32_t fChangesMenus = 0;
    std::int32_t fValue = 0;
    AEventHandler* fTarget = nullptr;
};
