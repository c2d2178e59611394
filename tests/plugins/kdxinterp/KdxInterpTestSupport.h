// The built kdxinterp plug-in opened as the program opens it, and the random
// points that the method tests share.
#pragma once

#include "kit/platform/library.h"
#include "pluginapi/PlugInInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kdxtest {

class KdxInterpFile {
public:
    static KdxInterpFile& Get() {
        static KdxInterpFile file;
        return file;
    }
    const kit::SharedLibrary* Library() const { return library_.get(); }
    template <typename Fn>
    Fn Export(const char* name) const {
        return library_ != nullptr ? reinterpret_cast<Fn>(library_->Symbol(name)) : nullptr;
    }
    // The method record of the name; null when the plug-in offers none.
    const InterpolationMethodRecord* Method(const char* name) const {
        auto functions = Export<GetVLMFunctionsFn>("GetVLMFunctions");
        if (functions == nullptr) return nullptr;
        std::int32_t count = 0;
        const APIEDescriptor* const* table = nullptr;
        functions(&count, &table);
        for (std::int32_t i = 0; i < count; ++i) {
            const auto* record = static_cast<const InterpolationMethodRecord*>(table[i]->record);
            if (std::strcmp(record->name, name) == 0) return record;
        }
        return nullptr;
    }

private:
    KdxInterpFile() {
        std::string error;
        library_ = kit::SharedLibrary::Open(VELMO_PLUGIN_FILE, &error);
        EXPECT_NE(library_, nullptr) << error;
    }
    std::unique_ptr<kit::SharedLibrary> library_;
};

struct Points {
    std::vector<double> x, y, v;
    std::int32_t Count() const { return static_cast<std::int32_t>(x.size()); }
};

// n points uniform in [0, extent)², value i + 0.5 for point i.
inline Points RandomPoints(std::int32_t n, double extent, std::uint32_t seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(0.0, extent);
    Points p;
    for (std::int32_t i = 0; i < n; ++i) {
        p.x.push_back(uniform(engine));
        p.y.push_back(uniform(engine));
        p.v.push_back(i + 0.5);
    }
    return p;
}

}  // namespace kdxtest
