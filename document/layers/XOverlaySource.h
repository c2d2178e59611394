// The overlay-source role: a layer kind whose sample points carry values
// that the post-processing overlays (colour map, contours, arrows, cross
// sections, flow lines, 3D) draw.  The points are the kind's own (data
// points, mesh nodes, block centres), with a triangulation over them; the
// values are those of any parameter the kind offers an overlay, at exactly
// those points, in one call.
#pragma once

#include "framework/base/ABlock.h"
#include "framework/base/AValueArray.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class AObject;
class XTopologyHandler;

class XOverlaySource {
public:
    XOverlaySource() = default;
    XOverlaySource(const XOverlaySource&) = delete;
    XOverlaySource& operator=(const XOverlaySource&) = delete;
    virtual ~XOverlaySource() = default;

    // Empties both lists, appends the x and the y of every sample point and
    // rebuilds the topology over them; a progress display (or null)
    // advances.
    virtual void BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject* progress) = 0;
    // The topology that BuildTopology fills.
    virtual XTopologyHandler* GetTopologyHandler() = 0;
    // A number that stands for the points BuildTopology would give now:
    // while it is the same (and not 0), so are the points and their order,
    // and an overlay may keep the lists it was given.  0 when the kind
    // cannot tell.
    virtual std::uint64_t SamplePointsStamp() { return 0; }
    // The values of the parameter of that name at the sample points that
    // BuildTopology gave (their coordinates in xs and ys): the list is
    // emptied and gets one value per point, whichever of the kinds an
    // overlay offers (layer, node, block) the parameter is.  A name the
    // layer has no such parameter of leaves the list untouched.
    virtual void GetParameterValuesAt(const std::string& name, std::span<const double> xs,
                                      std::span<const double> ys, std::vector<double>& values) = 0;
    // The same values into an array for many points (the same answer,
    // the same untouched list for a name without such a parameter).  A kind
    // that makes its values in bulk fills the array directly; otherwise
    // they are made as above and copied.
    virtual void GetParameterValueArrayAt(const std::string& name, std::span<const double> xs,
                                          std::span<const double> ys, AValueArray& values) {
        std::vector<double> made(values.begin(), values.end());
        GetParameterValuesAt(name, xs, ys, made);
        values.assign(made.begin(), made.end());
    }
};
