// The base of the mesh generators: the two entries that mesh one domain
// into a mesh layer, as triangles or as quadrilaterals.
#pragma once

#include "framework/base/AObject.h"
#include "meshgen/AAMGInput.h"

class AMeshGeneratorGlue : public AObject {
public:
    // The generators live for the whole process and have no dependents, so
    // their going at exit asks nobody.
    AMeshGeneratorGlue() { SetFlags(GetFlags() | kNoDependents); }

    // Both mesh nothing here.  A failure or a cancel leaves as a raised
    // error.
    virtual void MeshTriangles(const AAMGInput& input);
    virtual void MeshQuads(const AAMGInput& input);
};
