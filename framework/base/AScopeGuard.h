// Clean-up that runs however a scope ends, by return or by a raised error:
//     AScopeGuard restore([&] { gSuppressed = false; });
// The clean-up must not raise: it may run while an error unwinds the stack.
#pragma once

#include <utility>

template <class CleanUp>
class AScopeGuard {
public:
    explicit AScopeGuard(CleanUp cleanUp) : fCleanUp(std::move(cleanUp)) {}
    ~AScopeGuard() { fCleanUp(); }
    AScopeGuard(const AScopeGuard&) = delete;
    AScopeGuard& operator=(const AScopeGuard&) = delete;

private:
    CleanUp fCleanUp;
};
