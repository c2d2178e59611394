// The sample plug-in (tests/shell/plugins/SamplePlugIn.c) loaded once per
// test binary by a plug-in manager of its own, from a plug-in folder that
// lasts as long as the process, and a scope in which the program's host
// offers its descriptors.  The plug-in's state record counts its calls.
#pragma once

#include "expression/XPlugInHost.h"
#include "kit/platform/library.h"
#include "shell/APIEManager.h"
#include "shell/APlugInHost.h"
#include "tests/shell/PlugInFolder.h"
#include "tests/shell/plugins/SamplePlugIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace sampletest {

class LoadedSample {
public:
    static LoadedSample& Get() {
        static LoadedSample sample;
        return sample;
    }
    APIEManager& Manager() { return manager_; }
    SamplePlugInState& State() { return *state_; }
    // One of the sample's exports, or null.
    void* Symbol(const char* name) { return library_ != nullptr ? library_->Symbol(name) : nullptr; }

private:
    LoadedSample() {
        folder_.Add("sample", "sample.pie");
        manager_.LoadPIEs(folder_.Path());
        manager_.RemoveCollidingPIEs();
        std::string error;
        library_ = kit::SharedLibrary::Open(folder_.Path() + "/sample.pie", &error);
        EXPECT_NE(library_, nullptr) << error;
        auto state = library_ != nullptr ? reinterpret_cast<SampleStateFn>(library_->Symbol("SampleState")) : nullptr;
        static SamplePlugInState none{};
        state_ = state != nullptr ? state() : &none;
    }

    shelltest::PlugInFolder folder_;
    APIEManager manager_;
    std::unique_ptr<kit::SharedLibrary> library_;
    SamplePlugInState* state_ = nullptr;
};

// While it lives the program's host offers the sample's descriptors; the
// sample's state starts from zeros.
class SampleHost {
public:
    SampleHost() : host_(LoadedSample::Get().Manager()), previous_(XPlugInHost::Install(&host_)) {
        std::memset(&State(), 0, sizeof(SamplePlugInState));
    }
    ~SampleHost() { XPlugInHost::Install(previous_); }
    SampleHost(const SampleHost&) = delete;
    SampleHost& operator=(const SampleHost&) = delete;

    SamplePlugInState& State() { return LoadedSample::Get().State(); }
    APIEManager& Manager() { return LoadedSample::Get().Manager(); }

private:
    APlugInHost host_;
    XPlugInHost* previous_;
};

}  // namespace sampletest
