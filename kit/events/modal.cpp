// Nested modal loops.
#include "kit/events/state.h"
#include "kit/events/internal.h"
#include "kit/objects/internal.h"
#include "kit/objects/win.h"

#include <algorithm>

namespace kit::detail {

Window* ModalWindow() {
    auto& modals = ES().modals;
    // Newest first, skipping finished runs: one that ended while a run nested in it goes on stays
    // listed until its own loop returns.
    for (auto it = modals.rbegin(); it != modals.rend(); ++it)
        if (!(*it)->done) return (*it)->window;
    return nullptr;
}

bool InputAllowed(Window* window) {
    auto& modals = ES().modals;
    const Modal* frame = nullptr;
    for (auto it = modals.rbegin(); it != modals.rend() && !frame; ++it)
        if (!(*it)->done) frame = it->get();
    if (!frame || !window) return true;
    if (window == frame->window) return true;
    for (Window* p = window->parentWindow; p; p = p->parentWindow)
        if (p == frame->window) return true;
    // With a frame serial of 7, an unrelated window with serial 8 gets input and one with 7 does
    // not.
    return window->openSerial > frame->openSerial;
}

void EndModalOf(Window* window) {
    for (auto& frame : ES().modals) {
        if (frame->window == window && !frame->done) {
            frame->done = true;
            frame->value = 0;
        }
    }
}

}  // namespace kit::detail

using namespace kit::detail;

int WIN_ModalProcess(kit::Window* window) { return WIN_ModalProcess(window, {}); }

int WIN_ModalProcess(kit::Window* window, const std::function<void()>& eachPass) {
    if (!window || window->mode != 1) return 0;
    WIN_Show(window);
    if (!window->open) return 0;
    auto& modals = ES().modals;
    modals.push_back(std::make_unique<Modal>());
    // Nested runs may make the vector grow, but the Modal itself stays put on the heap.
    Modal* frame = modals.back().get();
    frame->window = window;
    frame->openSerial = LastOpenSerial();
    // Takes the frame off the list on every way out, an exception from a handler included.
    struct Pop {
        Modal* frame;
        ~Pop() {
            std::erase_if(ES().modals, [&](const std::unique_ptr<Modal>& m) { return m.get() == frame; });
        }
    } pop{frame};
    // The flag is seen only between passes, so an outer run that was ended waits for the nested
    // one to return; eachPass also runs after the pass that ended the run.
    while (!frame->done) {
        EVENT_ProcessNext();
        if (eachPass) eachPass();
    }
    // The value is copied before pop's destructor frees the frame.
    return frame->value;
}

void WIN_ModalReturn(int value) {
    auto& modals = ES().modals;
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
        if (!(*it)->done) {
            (*it)->done = true;
            (*it)->value = value;
            return;
        }
    }
}

void WIN_ModalReturn(kit::Window* window, int value) {
    auto& modals = ES().modals;
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
        if ((*it)->window == window && !(*it)->done) {
            (*it)->done = true;
            (*it)->value = value;
            return;
        }
    }
    WIN_ModalReturn(value);  // a window without a run of its own: the innermost run
}

// Counts finished runs whose loops have not returned yet.
int WIN_GetModalDepth() { return static_cast<int>(ES().modals.size()); }
