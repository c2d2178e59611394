/*
 * Lets a plug-in method interpolate scattered points. The constructor picks the method record,
 * ValueAt calls Prepare for a parameter word it has no handle for, and the handle kept in fHandles
 * serves later positions with that word. MarkDirty and the destructor go through FreePrepared,
 * which hands the handles back to the plug-in and empties the map.
 */
#include "shell/APIEInterpolate.h"

#include "expression/AEvaluateContext.h"
#include "expression/XPlugInHost.h"

#include <limits>
#include <memory>
#include <vector>

namespace {

// The parameter word of an evaluation context; 0 for a bare position.
std::intptr_t ParameterWord(const AEvaluatePosition& context) {
    const auto* full = dynamic_cast<const AEvaluateContext*>(&context);
    return full != nullptr ? full->GetParameterWord() : 0;
}

// A copy of the context of its own class, to move about.
std::unique_ptr<AEvaluatePosition> CopyOf(const AEvaluatePosition& context) {
    // Copying an AEvaluateContext through its base would slice it and lose the parameter word.
    if (const auto* full = dynamic_cast<const AEvaluateContext*>(&context)) {
        return std::make_unique<AEvaluateContext>(*full);
    }
    return std::make_unique<AEvaluatePosition>(context);
}

}  // namespace

APIEInterpolate::APIEInterpolate(const std::string& methodName, std::int32_t segmentFlag)
    : fMethodName(methodName), fSegmentFlag(segmentFlag) {
    std::vector<const APIEDescriptor*> methods;
    if (XPlugInHost* host = XPlugInHost::Installed()) host->ListPIEsOfCategory(kAPIEInterpolation, methods);
    // The last exact match in registry order.
    for (const APIEDescriptor* descriptor : methods) {
        const auto* record = static_cast<const InterpolationMethodRecord*>(descriptor->record);
        if (record != nullptr && record->name != nullptr && methodName == record->name) fMethod = record;
    }
}

// In a destructor the virtual call reaches this class's FreePrepared, not an override.
APIEInterpolate::~APIEInterpolate() { FreePrepared(); }

// A null interpolator gives false, as dynamic_cast turns null into null.
bool APIEInterpolate::IsFor(const AInterpolate* interpolator, const std::string& methodName) {
    const auto* pie = dynamic_cast<const APIEInterpolate*>(interpolator);
    return pie != nullptr && pie->fMethodName == methodName;
}

int APIEInterpolate::AddSegmentPoints(const ARealPoint& a, const ARealPoint& b, std::int32_t ia, std::int32_t ib) {
    if (fSegmentFlag != 0) return AInterpolate::AddSegmentPoints(a, b, ia, ib);
    // Segments A-B and B-C add A and B, each once; C is not added here.
    AppendPoint(a, ia);
    return 0;
}

void APIEInterpolate::MarkDirty() {
    FreePrepared();
    AInterpolate::MarkDirty();
}

void APIEInterpolate::Prepare(AEvaluatePosition& context) {
    if (fMethod == nullptr || (fMethod->flags & kPIEInterpolationHasPrepare) == 0 || fMethod->prepare == nullptr) {
        return;
    }
    const int n = PointCount();
    std::vector<double> xs(static_cast<std::size_t>(n));
    std::vector<double> ys(static_cast<std::size_t>(n));
    std::vector<double> values(static_cast<std::size_t>(n));
    // Each value is taken with the copy moved onto its point, so the caller's position stays as it
    // was.
    std::unique_ptr<AEvaluatePosition> at = CopyOf(context);
    for (int i = 0; i < n; ++i) {
        ARealPoint p;
        GetPoint(p, i);
        at->fX = p.x;
        at->fY = p.y;
        const auto k = static_cast<std::size_t>(i);
        xs[k] = p.x;
        ys[k] = p.y;
        values[k] = ValueOfPoint(i, *at);
    }
    APIEHostContext host = XPlugInHost::NewHostContext();
    void* handle = nullptr;
    // The three arrays end with this function; a plug-in has to copy what it needs later.
    fMethod->prepare(&host, &handle, n, xs.data(), ys.data(), values.data());
    fHandles[ParameterWord(context)] = handle;
}

double APIEInterpolate::ValueAt(AEvaluatePosition& context) {
    if (fMethod == nullptr || fMethod->evaluate == nullptr) return std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<AEvaluatePosition> copy = CopyOf(context);
    const std::intptr_t key = ParameterWord(*copy);
    auto found = fHandles.find(key);
    if (found == fHandles.end()) {
        // When Prepare has stored a handle, try_emplace leaves it alone and returns it; null is
        // inserted only when nothing was stored.
        Prepare(*copy);
        // A method without prepare evaluates with handle 0.
        found = fHandles.try_emplace(key, nullptr).first;
    }
    APIEHostContext host = XPlugInHost::NewHostContext();
    // Stays 0 if the plug-in writes no result.
    double result = 0.0;
    fMethod->evaluate(&host, found->second, copy->fX, copy->fY, &result);
    return result;
}

void APIEInterpolate::FreePrepared() {
    if (fMethod != nullptr && (fMethod->flags & kPIEInterpolationHasFree) != 0 && fMethod->free != nullptr) {
        // Null handles in the map are passed to the callback as well.
        for (const auto& [key, handle] : fHandles) {
            APIEHostContext host = XPlugInHost::NewHostContext();
            fMethod->free(&host, handle);
        }
    }
    // Emptied even without a free callback, so ValueAt prepares again.
    fHandles.clear();
}
