// The one place where the overlay kinds make themselves known.  Each kind's
// unit registers, during static initialisation, a record with its kind name
// (what the user chooses), its chart name (its keyword in the picture
// description), a factory and an optional availability test.  The kind's
// stream factory is registered apart, under its own stream tag.
#pragma once

#include <map>
#include <string>
#include <vector>

class ALayer;
class AOverlay;
class APictLayer;
class APictPostProc;

struct AOverlayKindRecord {
    std::string kindName;
    std::string chartName;
    AOverlay* (*factory)() = nullptr;
    // Whether the kind may go on the pictures layer; null: always.
    bool (*available)(APictLayer* layer) = nullptr;
    // What the user must do before the kind can be placed where it is not
    // available, said to the user; empty for a kind always available.
    std::string needs = {};
};

// Enters the record under its kind name (a second record of the name
// replaces the first); the record lives as long as the program.  Answers 1,
// so that it can initialise a static registrar.
int RegisterOverlayKind(AOverlayKindRecord* record);
// False for an unknown name; true without a test; else the test's answer.
bool AOverlayKindAvailable(const std::string& kindName, APictLayer* layer);
// The record's "needs" text; empty for an unknown name.
std::string AOverlayKindNeeds(const std::string& kindName);
// Appends every kind name in byte-wise order.
void ListOverlayKinds(std::vector<std::string>& names);
// A new overlay of the kind bound to the layer; null for an unknown name.
AOverlay* NewOverlayOfKind(const std::string& kindName, ALayer* layer);
// The record of the name, or null; nothing is added.
const AOverlayKindRecord* FindOverlayKind(const std::string& kindName);
// A frame on the layer that owns the overlay, over its bound rectangle.
APictPostProc* NewPictPostProcForOverlay(ALayer* layer, AOverlay* overlay);
// The record whose chart name, upper-cased, is the keyword upper-cased
// ("COLOR MAP CHART"), or null.
const AOverlayKindRecord* FindOverlayKindByChartName(const std::string& keyword);
// Reads a chart block of the picture description: a new overlay of the
// keyword's kind bound to the layer reads the block's body (the text inside
// the braces) with its kind's chart parser, which recomputes it from its
// source layer; the answer is a new frame around it that carries the
// block's "Extra Info" and "Color".  Null for a keyword of no kind.
APictPostProc* ReadChartBlock(const std::string& keyword, const std::string& body, ALayer* layer);

// The registry itself, for the scope that tests register kinds in.
using AOverlayKindMap = std::map<std::string, AOverlayKindRecord*>;
AOverlayKindMap SavedOverlayKinds();
void RestoreOverlayKinds(const AOverlayKindMap& saved);
