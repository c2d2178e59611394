// Interpolation by a plug-in method (category 32): the scattered points are
// gathered as by the built-in interpolation, and the plug-in is prepared once
// per evaluated parameter with every point and its value, then asked for the
// value at each position.  The contour family of an information layer and
// the data container of a data layer make one when the layer's method names
// a plug-in method, and make it anew when the name changes (IsFor).
//
// The method record is the category-32 record whose name equals the method
// name exactly; without one (no plug-in offers the name, or offers it only in
// another letter case) every value is NaN, which callers give as "$NaN", and
// the plug-in is never called.
#pragma once

#include "geometry/AInterpolate.h"
#include "pluginapi/PlugInInterface.h"

#include <cstdint>
#include <map>
#include <string>

class APIEInterpolate : public AInterpolate {
public:
    // segmentFlag 0: a segment adds only its start point (what the program's
    // users pass); nonzero: the base's sampling along it.
    APIEInterpolate(const std::string& methodName, std::int32_t segmentFlag);
    ~APIEInterpolate() override;

    int AddSegmentPoints(const ARealPoint& a, const ARealPoint& b, std::int32_t ia, std::int32_t ib) override;
    // The plug-in's value at the context's position; the handle of the
    // context's parameter word is prepared first when there is none.
    double ValueAt(AEvaluatePosition& context) override;
    // Frees every prepared handle, so that the next evaluation prepares again.
    void MarkDirty() override;

    using AInterpolate::Prepare;
    // Hands every point with its value at the context to the plug-in's
    // prepare callback (when the method has one) and keeps the handle under
    // the context's parameter word.
    virtual void Prepare(AEvaluatePosition& context);
    // The free callback (when the method has one) for every handle in key
    // order; then the handles are forgotten.
    virtual void FreePrepared();

    const InterpolationMethodRecord* GetMethodRecord() const { return fMethod; }
    const std::string& GetMethodName() const { return fMethodName; }
    // The prepared handles by parameter word.
    const std::map<std::intptr_t, void*>& PreparedHandles() const { return fHandles; }

    // Whether the interpolator is an APIEInterpolate made for the method name.
    static bool IsFor(const AInterpolate* interpolator, const std::string& methodName);

private:
    // A host context of zeros but the host callback.
    static APIEHostContext HostContext();

    std::string fMethodName;
    const InterpolationMethodRecord* fMethod = nullptr;
    std::map<std::intptr_t, void*> fHandles;
    std::int32_t fSegmentFlag = 0;
};
