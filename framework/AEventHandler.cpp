#include "framework/AEventHandler.h"

#include "framework/AApplication.h"
#include "framework/ACommand.h"
#include "framework/AMenuManager.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"

namespace {

// A notice the kit never sends on its own: the program sends it to a widget
// whose change may alter what the menus show.
constexpr int kNfyMenusMayChange = 134;

}  // namespace

void AEventHandler::HandleEvent(std::int32_t number, std::int32_t value, AEvent* event) {
    DoEvent(number, value, event);
    if (gApplication != nullptr) gApplication->ReleaseEventObject(event);
}

std::intptr_t AEventHandler::Notify(int) { return 0; }

void AEventHandler::DoEvent(std::int32_t, std::int32_t, AEvent*) {}

void AEventHandler::PostCommand(ACommand* command) {
    if (gApplication != nullptr) {
        gApplication->PostCommand(command);
    } else if (command != nullptr && command->FreeOnCompletion()) {
        delete command;  // nobody will ever run it
    }
}

void AEventHandler::DoMenuCommand(std::int32_t) {}

void AEventHandler::DoMenuCommandAgain(std::int32_t number) { DoMenuCommand(number); }

void AEventHandler::SetUpMenus() {}

void AEventHandler::UpdateMenus() { SetUpMenus(); }

AEventHandler* WrapperOf(kit::Object* kitObject) {
    return kitObject != nullptr ? static_cast<AEventHandler*>(WGT_GetClientData(kitObject)) : nullptr;
}

void SetWrapperOf(kit::Object* kitObject, AEventHandler* wrapper) {
    if (kitObject != nullptr) WGT_SetClientData(kitObject, wrapper);
}

std::intptr_t DispatchKitNotify(kit::Object* kitObject, int code) {
    AEventHandler* wrapper = WrapperOf(kitObject);
    // Presses, activation and the program's own menu notice may change what
    // the menus show; the mark is set even when the wrapper's handling fails.
    if (code == kit::kNfyPress || code == kit::kNfyActivated || code == kNfyMenusMayChange) MarkMenusDirty();
    return wrapper != nullptr ? wrapper->Notify(code) : WGT_DefNfy(kitObject, code);
}
