// How the layers dialog makes a name free when another row already has it.
#pragma once

#include <functional>
#include <string>

// The digits at the end of the name (never its first character) are the
// start number S; the rest B is followed by S+1, S+2, ... with nothing
// between, and the first candidate that is not taken is the answer:
// "Density" gives "Density1", "Layer09" "Layer10", "7" gives "71".
std::string NumberedName(const std::string& name, const std::function<bool(const std::string&)>& taken);

// The base itself when free, else the base, a blank and 1, 2, ...: "New
// Layer", "New Layer 1", "New Layer 2".
std::string FirstFreeName(const std::string& base, const std::function<bool(const std::string&)>& taken);
