// Consistency of a mesh's nodes and elements, for tests and assertions.
#pragma once

#include <string>

class AMesh;

// Empty when the mesh is consistent, otherwise what is wrong first: every
// element has distinct non-null corners, is attached to each of them once
// and is not clockwise; every element a node lists has the node as a corner.
std::string CheckMesh(const AMesh& mesh);
