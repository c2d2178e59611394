// The plug-in-objects role: a layer kind whose objects plug-ins count, hand
// out, read and write through the host callback (contours, blocks,
// elements and nodes, picture objects, data points), create, and take back
// on undo.  Each answer's default is that the kind has nothing of the sort,
// so a kind overrides what its objects offer; the host answers the same for
// a layer whose kind does not take the role.
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <cstdint>

struct ARealRect;

class XLayerPlugInObjects {
public:
    XLayerPlugInObjects() = default;
    XLayerPlugInObjects(const XLayerPlugInObjects&) = delete;
    XLayerPlugInObjects& operator=(const XLayerPlugInObjects&) = delete;
    virtual ~XLayerPlugInObjects() = default;

    // --- Objects of a plug-in object kind (ALayer::kPlugIn...) ---
    // How many, and the handle of one (null outside).  A kind that does not
    // hold the object kind writes its text into the context's message
    // buffer.
    virtual std::int32_t CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind);
    virtual void* GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index);
    // Parameter values of one object from and to the plug-in's value words;
    // 1 when every index was valid.
    virtual std::int32_t SetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                                  std::int32_t count, const std::int32_t* types,
                                                  const std::int16_t* parameters, const void* const* values);
    virtual std::int32_t GetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                                  std::int32_t count, const std::int32_t* types,
                                                  const std::int16_t* parameters, void* const* outs);
    // Whether the object holds a value of its own (an override) for each
    // parameter: 1 or 0 at its place in `owns`; 1 when every index was
    // valid, 0 also where the kind does not tell.
    virtual std::int32_t GetObjectOwnValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                            std::int32_t count, const std::int16_t* parameters, std::int32_t* owns);
    // The position of a data point (number from 1); 0 when there is none.
    virtual std::int32_t GetPlugInDataPoint(std::int32_t number, double& x, double& y);
    // The four corners of a grid block (its two indices packed in the high
    // and low 16 bits); 0 when there is none.
    virtual std::int32_t GetPlugInCellCorners(std::int32_t cellCode, double* xs, double* ys);

    // --- Objects a plug-in command creates ---
    // A new object from the plug-in's vertices (pairs of doubles x, y): a
    // contour of an information layer, a polygon of a maps layer; the
    // bounding rectangle of the vertices comes back.
    virtual void* NewPlugInContour(APIEHostContext* context, std::int32_t count, const double* xy, ARealRect& bounds);
    virtual void* NewPlugInPolygon(APIEHostContext* context, std::int32_t count, const double* xy, ARealRect& bounds);
    // Undo and redo of them: put in, taken out (kept or not), deleted, the
    // hook after the command, and the notice that they changed.
    virtual void InsertPlugInObject(std::int32_t objectKind, void* object, std::int32_t redo);
    virtual void RemovePlugInObject(std::int32_t objectKind, void* object, std::int32_t keep);
    virtual void DeletePlugInObject(std::int32_t objectKind, void* object);
    virtual void PlugInObjectHook(std::int32_t objectKind, void* object);
    virtual void PlugInObjectsChanged(std::int32_t added, std::int32_t redrawn);

    // --- Whole data sets (the data layer) ---
    // Scattered data set up from six words, filled from ten (count, x
    // array, y array, seven more), or gridded from three addresses of
    // doubles and seven words.
    virtual void SetPlugInScatteredData(const VLMArg* words);
    virtual void FillPlugInScatteredData(const VLMArg* words);
    virtual void SetPlugInGriddedData(const VLMArg* words);
};
