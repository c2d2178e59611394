/*
 * Fills an event and hands it to its target; without a target, Dispatch does nothing.
 */
#include "framework/AEvent.h"

#include "framework/AEventHandler.h"

void AEvent::Initialize(std::int32_t number, std::int32_t value, AEventHandler* target) {
    fNumber = number;
    fValue = value;
    fTarget = target;
}

void AEvent::Dispatch() {
    if (fTarget != nullptr) {
        // The handler gets the low 16 bits, so 0x10005 arrives as 5. HandleEvent also releases the
        // event, so nothing may use it afterwards.
        fTarget->HandleEvent(static_cast<std::int32_t>(fNumber & 0xFFFF), fValue, this);
    }
}
