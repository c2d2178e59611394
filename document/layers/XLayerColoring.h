// The colouring role: a layer kind whose objects take the colours of a
// parameter's values (the layer keeps the colouring parameter, the range
// and the scale; the kind says what may colour it and over what range).
// A layer whose kind does not take the role is coloured by its layer
// parameters, with no automatic range.
#pragma once

#include <cstdint>

class XLayerColoring {
public:
    XLayerColoring() = default;
    XLayerColoring(const XLayerColoring&) = delete;
    XLayerColoring& operator=(const XLayerColoring&) = delete;
    virtual ~XLayerColoring() = default;

    // The parameter kinds that may colour the layer, as a kind mask: the
    // layer parameters, and the kinds of the objects the layer colours one
    // by one (a mesh's elements, a grid's blocks).
    virtual std::int32_t ColorableParameterKinds() = 0;
    // The range of the colouring parameter's values over the layer's
    // objects; the arguments are left as they are when there is none.
    virtual void GetAutoRange(double& minimum, double& maximum) = 0;
};
