// The interpolation plug-in kdxinterp: its exports, its three method records
// and the callbacks the program calls.  It never calls the program back.
//
// A handle is an ATrainedData made by prepare and deleted by free; every
// evaluation writes a number into the result.  Nothing is thrown across the
// interface: a prepare that fails leaves a null handle, whose evaluations
// answer NaN and say so once per method on the standard error.
#include "plugins/kdxinterp/AInvDistSq.h"
#include "plugins/kdxinterp/ANearestNeighbour.h"
#include "plugins/kdxinterp/AScannNetwork.h"
#include "pluginapi/PlugInInterface.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>

namespace {

using kdx::ATrainedData;

constexpr char kMaker[] = "Velmo";
constexpr char kTitle[] = "kdxinterp";
constexpr char kVersion[] = "1.0";
constexpr char kDescription[] = "Interpolation methods NN2D (nearest point), SCANN2D/v1 (classes of a "
                                "competitive network) and InvDistSq (inverse distance squared).";

constexpr char kNN2D[] = "NN2D";
constexpr char kScann[] = "SCANN2D/v1";
constexpr char kInvDistSq[] = "InvDistSq";

template <typename Method>
void Prepare(APIEHostContext*, void** handle, std::int32_t n, const double* x, const double* y,
             const double* values) {
    if (handle == nullptr) return;
    *handle = nullptr;
    try {
        // Without points nothing is read, and every value is NaN.
        *handle = static_cast<ATrainedData*>(new Method(n > 0 ? n : 0, x, y, values));
    } catch (const std::bad_alloc&) {
        // Memory that runs out is no value of the method: the host, which
        // calls here from its evaluation, passes it on to its memory alert.
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kdxinterp: %d points could not be prepared: %s\n", n, e.what());
    }
}

// One line on the standard error the first time a method meets a handle that
// was never prepared.
void TellUnprepared(const char* method, std::atomic<bool>& told) {
    if (!told.exchange(true)) {
        std::fprintf(stderr, "kdxinterp: %s was evaluated without prepared points; its values are NaN\n", method);
    }
}

template <const char* Name>
void Evaluate(APIEHostContext*, void* handle, double x, double y, double* result) {
    static std::atomic<bool> told{false};
    if (result == nullptr) return;
    if (handle == nullptr) {
        TellUnprepared(Name, told);
        *result = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    *result = static_cast<const ATrainedData*>(handle)->Evaluate(x, y);
}

// The free callback of all three methods.
void ReleaseTrainedData(APIEHostContext*, void* handle) { delete static_cast<ATrainedData*>(handle); }

constexpr std::int32_t kFlags = kPIEInterpolationHasPrepare | kPIEInterpolationHasFree;

const InterpolationMethodRecord kRecords[] = {
    {1, kNN2D, kFlags, &Prepare<kdx::ANearestNeighbour>, &Evaluate<kNN2D>, &ReleaseTrainedData},
    {1, kScann, kFlags, &Prepare<kdx::AScannNetwork>, &Evaluate<kScann>, &ReleaseTrainedData},
    {1, kInvDistSq, kFlags, &Prepare<kdx::AInvDistSq>, &Evaluate<kInvDistSq>, &ReleaseTrainedData},
};
const APIEDescriptor kDescriptors[] = {
    {0, kMaker, 0, kNN2D, kAPIEInterpolation, &kRecords[0]},
    {0, kMaker, 0, kScann, kAPIEInterpolation, &kRecords[1]},
    {0, kMaker, 0, kInvDistSq, kAPIEInterpolation, &kRecords[2]},
};
const APIEDescriptor* const kTable[] = {&kDescriptors[0], &kDescriptors[1], &kDescriptors[2]};

}  // namespace

// The three descriptors in the order NN2D, SCANN2D/v1, InvDistSq.
VLM_EXPORT void GetVLMFunctions(std::int32_t* count, const APIEDescriptor* const** table) {
    if (count == nullptr || table == nullptr) return;
    *count = static_cast<std::int32_t>(sizeof kTable / sizeof kTable[0]);
    *table = kTable;
}

VLM_EXPORT std::int32_t GetVLMApiVersion(void) { return VLM_API_VERSION; }

VLM_EXPORT const char* GetVLMModuleText(std::int32_t id) {
    switch (id) {
        case 10001: return kMaker;
        case 10002: return kTitle;
        case 10003: return kVersion;
        case 10004: return kDescription;
        default: return nullptr;
    }
}
