// What plug-ins may ask of an object handle alone (a contour, a node, an
// element, a picture object), and what a plug-in command creates on a
// layer's behalf.  Each layer kind installs the access to its own objects
// for its object kinds; with none installed the answers are 0.
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <cstdint>
#include <string>

class ALayer;
class GeneralValue;

class XPlugInObjects {
public:
    XPlugInObjects() = default;
    XPlugInObjects(const XPlugInObjects&) = delete;
    XPlugInObjects& operator=(const XPlugInObjects&) = delete;
    virtual ~XPlugInObjects();

    // The number of vertices of a contour or a picture polygon, of nodes of
    // an element; 0 for anything else.
    virtual std::int32_t VertexCount(void* object);
    // The position of one of them; 0 when the index lies outside.
    virtual std::int32_t VertexAt(void* object, std::int32_t index, double& x, double& y);
    // The position of a node.
    virtual std::int32_t Position(void* object, double& x, double& y);
    // The kind code of a picture object (0x10010 polygon, ...).
    virtual std::int32_t KindCode(void* object);

    // The access installed for one object kind (1, 2, 4, 8, 16 or 32), or
    // one that answers 0 to everything.
    static XPlugInObjects& For(std::int32_t objectKind);
    // Installs the access (null removes it); answers the previous one.
    static XPlugInObjects* Install(std::int32_t objectKind, XPlugInObjects* access);
};

// The command that runs a plug-in creates the objects the plug-in asks for,
// so that it can take them back on undo.  Null when it cannot.
class XPlugInObjectCreator {
public:
    virtual ~XPlugInObjectCreator();
    virtual void* CreateContour(ALayer* layer, std::int32_t count, const double* xy) = 0;
    virtual void* CreatePolygon(ALayer* layer, std::int32_t count, const double* xy) = 0;
};

namespace pieobjects {

// The texts a layer kind writes for an object kind it does not hold.
inline constexpr const char* kInformationOnly = "Information layers may only handle Contour objects.";
inline constexpr const char* kDataOnly = "Data layers may only handle Data Point objects.";
inline constexpr const char* kGridOnly = "Grid layers may only handle Block objects.";
inline constexpr const char* kMeshOnly = "Mesh layers may only handle Element/Node objects.";
// What a contour code is told of a handle that is no contour.
inline constexpr const char* kNotAContour = "The object is not a contour of an information layer.";

// Writes the text into the context's message buffer, cut to fit and always
// ended by a NUL; nothing without a context.
void PutMessage(APIEHostContext* context, const std::string& text);
// Whether every point of the count pairs of x and y lies within the
// coordinates a project keeps (ARealPoint::IsStorable); otherwise the
// message buffer names the first that does not ("Point 2 of the new object
// reaches (1e+308, 0): ...") and the answer is false.
bool CheckStorablePoints(APIEHostContext* context, std::int32_t count, const double* xy);
// Whether 0 <= index < count; otherwise "Object index (%d) must be between 0
// and %d." goes into the message buffer.
bool CheckIndex(APIEHostContext* context, std::int32_t index, std::int32_t count);

// Value words: the types 16, 32, 48 and 4160.  Out: the value converted to the type (16, 32, 48 or 4160)
// and stored at the address as an int32_t, a double or a malloc'ed copy of
// its text (the plug-in frees it with code 7); false for an unknown type or
// a null address.  In: the value of the type made from the plug-in's word
// (the address of an int32_t or a double, or the text itself); false for an
// unknown type or a null word.
bool IsValueWordType(std::int32_t type);
bool StoreValueWord(const GeneralValue& value, std::int32_t type, void* out);
bool ValueFromWord(std::int32_t type, const void* word, GeneralValue& value);

}  // namespace pieobjects
