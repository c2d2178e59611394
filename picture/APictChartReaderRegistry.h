// The chart entries of a picture description ("COLOR MAP CHART: { ... }"
// and the other overlay kinds' chart names).  The overlays live above the
// picture layer: at start-up each kind registers the reader of its chart
// block here, and the description reader hands such an entry's body to it.
//
// A reader gets the layer the description goes into, the block's text (the
// inside of the braces) and the keyword reader of the description; it
// answers a new picture object (the post-processing frame around the new
// overlay, owned by the caller) or null to leave the entry out.  It may
// raise an error; the description is then refused whole.
#pragma once

#include <string>
#include <vector>

class AResourceParser;
class APictLayer;
class APictObject;

using APictChartReader = APictObject* (*)(APictLayer& layer, const std::string& body, AResourceParser& reader);

// Enters the reader under the chart name (compared in upper case; a later
// registration replaces an earlier one).  A null reader takes the name out.
void RegisterPictChartReader(const std::string& chartName, APictChartReader reader);
// The reader of a chart name in any case, or null.
APictChartReader FindPictChartReader(const std::string& chartName);
// The registered chart names, upper-cased, in name order.
std::vector<std::string> PictChartNames();
