/*
 * Gives both entries empty bodies, so an entry left unoverridden returns without meshing.
 */
#include "meshgen/AMeshGeneratorGlue.h"

void AMeshGeneratorGlue::MeshTriangles(const AAMGInput&) {}

void AMeshGeneratorGlue::MeshQuads(const AAMGInput&) {}
