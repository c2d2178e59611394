// The handler chain: every object that takes events, menu commands and menu
// set-up.  Wrappers of kit objects receive the kit's notifications here.
#pragma once

#include <cstdint>

#include "framework/base/AObject.h"
#include "kit/objects/object.h"

class AEvent;
class ACommand;

class AEventHandler : public AObject {
public:
    AEventHandler() = default;
    ~AEventHandler() override = default;

    // DoEvent, then the application releases the event.
    virtual void HandleEvent(std::int32_t number, std::int32_t value, AEvent* event);
    // A kit notification with its code; wrappers answer it.
    virtual std::intptr_t Notify(int code);
    virtual void DoEvent(std::int32_t number, std::int32_t value, AEvent* event);
    // Hands the command to the application's queue.
    virtual void PostCommand(ACommand* command);
    virtual void DoMenuCommand(std::int32_t number);
    // A view calls it on its active subviews; here it is DoMenuCommand.
    virtual void DoMenuCommandAgain(std::int32_t number);
    // Enables, checks and labels this handler's menu items.
    virtual void SetUpMenus();
    virtual void UpdateMenus();
};

// The notification procedure of every kit object that a wrapper wraps: calls
// Notify (code) of the wrapper kept in the object's client field.  A press,
// an activation and the program's menu notice (134) also mark the menus
// dirty.
std::intptr_t DispatchKitNotify(kit::Object* kitObject, int code);

// The wrapper that a kit object's client field holds, or none.  Wrappers
// store themselves there as AEventHandler pointers.
AEventHandler* WrapperOf(kit::Object* kitObject);
// Stores the wrapper in the kit object's client field.
void SetWrapperOf(kit::Object* kitObject, AEventHandler* wrapper);
