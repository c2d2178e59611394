#include "kit/objects/Backend.h"

#include "kit/core/time.h"

#include <map>

namespace kit {
namespace {

struct BackendState {
    std::unique_ptr<Backend> current;
    std::map<std::string, BackendFactory> factories;
};

// Never destroyed: windows closed during exit still reach the backend.
BackendState& State() {
    static auto* state = new BackendState;
    return *state;
}

}  // namespace

void RegisterBackend(const std::string& name, BackendFactory factory) { State().factories[name] = factory; }

bool IsBackendRegistered(const std::string& name) { return State().factories.count(name) != 0; }

std::unique_ptr<Backend> MakeRegisteredBackend(const std::string& name) {
    auto it = State().factories.find(name);
    if (it == State().factories.end()) return nullptr;
    return it->second();
}

Backend& CurrentBackend() {
    BackendState& s = State();
    if (!s.current) {
        // Nobody chose a backend (tests): headless, on the hand-driven clock.
        s.current = std::make_unique<HeadlessBackend>();
        clock::UseManual(clock::Now());
    }
    return *s.current;
}

void InstallBackend(std::unique_ptr<Backend> backend) { State().current = std::move(backend); }

}  // namespace kit
