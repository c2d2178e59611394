// The project-wide preferences every project embeds: angle limits and
// density and cleanup settings of mesh generation, the grid generator's
// settings, the delimiters and switches of export and of copy and paste,
// and three switches that come from the resource file, not the project.
// Angles are in radians.  The project writes the record in its own field
// order; the stream's version decides what older files hold.
#pragma once

#include "framework/base/AObject.h"

#include <cstdint>
#include <string>

class AStream;

class APreferences : public AObject {
public:
    // The defaults, and the three switches read from the resources.
    APreferences();

    void Update(std::int32_t, AObject*, AChangeData) override {}

    // Fields 1 to 36 in their stored order; fields 37 to 39 are never stored.
    void Write(AStream& stream) const;
    void Read(AStream& stream);

    // The fields, in stored order, named by their project-setting keywords.
    double minAngle;                          // "MINANGLE"
    double maxAngle;                          // "MAXANGLE"
    std::string exportDelimiter = "^t";       // "EXPORTDELIMITER"
    bool includeDiagonal = true;              // "INCLUDEDIAGONAL"
    bool changeLayerLock = true;              // "CHANGELAYERLOCK"
    std::string copyDelimiter = "^t";         // "COPYDELIMITER"
    double arcSpliceAngle;                    // "ARCSPLICEANGLE"
    bool copyName = true;                     // "COPYNAME"
    bool copyParameters = true;               // "COPYPARAMETERS"
    bool copyIcon = true;                     // "COPYICON"
    std::int32_t meshWithWells = 1;           // "MESHWITHWELLS"
    std::int32_t smallSegmentAffectDensity = 1;  // "SMALLSEGMENTAFFECTDENSITY"
    std::int32_t numSmoothIterations = 3;     // "NUMSMOOTHITERATIONS"
    std::int32_t maxEdgeGrowth = 5;           // "MAXEDGEGROWTH"
    std::int32_t densityGrowthRate = 5;       // "DENSITYGROWTHRATE"
    std::int32_t c2cDistanceAffectDensity = 1;  // "C2CDISTANCEAFFECTDENSITY"
    std::int32_t c2cThreshold = 5;            // "C2CTHRESHOLD"
    std::int32_t c2wDistanceAffectDensity = 1;  // "C2WDISTANCEAFFECTDENSITY"
    std::int32_t c2wThreshold = 5;            // "C2WTHRESHOLD"
    std::int32_t w2wDistanceAffectDensity = 1;  // "W2WDISTANCEAFFECTDENSITY"
    std::int32_t w2wThreshold = 5;            // "W2WTHRESHOLD"
    std::int32_t smallSegmentsAffectDensity = 1;  // "SMALLSEGMENTSAFFECTDENSITY"
    std::int32_t removePoints = 1;            // "REMOVEPOINTS"
    std::int32_t enhancedCleanup = 0;         // "ENHANCEDCLEANUP"
    bool quadriClear = true;                  // "QUADRICLEAR"
    std::int32_t aggInactive = 0;             // "AGGINACTIVE": 0 centre, 1 out, -1 neither
    bool allowRotatedGrid = true;             // "ALLOWROTATEDGRID"
    double lastRotationAngle = 0.0;           // "LASTROTATIONANGLE"
    bool exportSelectionOnly = false;         // "EXPORTSELECTIONONLY"
    std::string exportSeparator = " ";        // "EXPORTSEPARATOR"
    bool exportTitles = false;                // "EXPORTTITLES"
    bool exportParameters = true;             // "EXPORTPARAMETERS"
    std::string elemLinePrefix = "E";         // "ELEMLINEPREFIX"
    std::string nodeLinePrefix = "N";         // "NODELINEPREFIX"
    std::string exportSeperator = " ";        // "EXPORTSEPERATOR", a setting of its own
    std::int32_t exportWrap = 0;              // "EXPORTWRAP"
    // From the strings of "PreferencesMod".
    bool domainCanIntersect = false;          // "flDomainCanIntersect"
    bool useEffectiveValue = false;           // "flUseEffectiveValue"
    bool enableTime = false;                  // "flEnableTime"
};

// The built-in export templates of new triangle-mesh, quadrilateral-mesh and
// grid layers.
const std::string& DefaultMeshExportTemplate();
const std::string& DefaultQuadMeshExportTemplate();
const std::string& DefaultGridExportTemplate();
