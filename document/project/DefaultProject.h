// The layer description text of a new project that no document-type
// plug-in supplies: an outline with its density parameter, a density layer,
// a triangle mesh, a quadrilateral mesh and a grid that refer to both, a data
// layer and a maps layer, each mesh and the grid with its export template.
#pragma once

#include <string>

const std::string& DefaultProjectText();
