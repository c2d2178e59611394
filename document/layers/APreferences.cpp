/*
 * Sets the defaults of the project preferences, saves and loads them as one plain sequence of
 * fields, and supplies the built-in export templates. Write has a single layout, while Read
 * follows the stream's data version and gives a fixed value to each field that an older file
 * lacks, so nothing from an earlier state of the record remains in the stored fields. The two must
 * agree on the order and width of the fields. The three resource switches are set at construction
 * and take no part in either. The templates do not depend on the preferences.
 */
#include "document/layers/APreferences.h"

#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"
#include "kit/res/res.h"

#include <bit>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A switch is on when its string exists and begins with "1".
bool ResourceSwitch(const char* name) {
    const std::string text = STR_ResLoad("PreferencesMod", name, 0);
    // Only the first character counts: "1" and "10" switch on, "01" and "yes" do not.
    return !text.empty() && text[0] == '1';
}

// Keeps the low 16 bits, so a value outside -32768 to 32767 changes on its way through a file:
// 70000 comes back as 4464.
void WriteShort(AStream& stream, std::int32_t value) { stream.WriteShort(static_cast<std::int16_t>(value)); }

// The sign survives the widening, so a stored -1 is read as -1, as aggInactive needs.
std::int32_t ReadShort(AStream& stream) {
    std::int16_t value = 0;
    stream.ReadShort(value);
    return value;
}

// This and the readers beside it return the value, so that Read can choose between a stored field
// and a default in one expression.
bool ReadBool(AStream& stream) {
    bool value = false;
    stream.ReadBool(value);
    return value;
}

double ReadDouble(AStream& stream) {
    double value = 0.0;
    stream.ReadDouble(value);
    return value;
}

std::string ReadString(AStream& stream) {
    std::string value;
    stream.ReadString(value);
    return value;
}

}  // namespace

// The angles are 22.5, 165 and 18 degrees in radians. The resource switches replace the false
// given in the class; the other fields keep their initial values from there.
APreferences::APreferences()
    : minAngle(kPi / 8),
      maxAngle(11 * kPi / 12),
      arcSpliceAngle(kPi / 10),
      domainCanIntersect(ResourceSwitch("flDomainCanIntersect")),
      useEffectiveValue(ResourceSwitch("flUseEffectiveValue")),
      enableTime(ResourceSwitch("flEnableTime")) {}

void APreferences::Write(AStream& stream) const {
    stream.WriteDouble(minAngle);
    stream.WriteDouble(maxAngle);
    stream.WriteString(exportDelimiter);
    stream.WriteBool(includeDiagonal);
    stream.WriteBool(changeLayerLock);
    stream.WriteString(copyDelimiter);
    stream.WriteDouble(arcSpliceAngle);
    stream.WriteBool(copyName);
    stream.WriteBool(copyParameters);
    stream.WriteBool(copyIcon);
    // These 14 values must stay in the order in which Read takes them: two, then
    // numSmoothIterations, then nine in a loop, then two more. Swapping two here would exchange
    // their values on loading without any error.
    for (std::int32_t value :
         {meshWithWells, smallSegmentAffectDensity, numSmoothIterations, maxEdgeGrowth, densityGrowthRate,
          c2cDistanceAffectDensity, c2cThreshold, c2wDistanceAffectDensity, c2wThreshold, w2wDistanceAffectDensity,
          w2wThreshold, smallSegmentsAffectDensity, removePoints, enhancedCleanup}) {
        WriteShort(stream, value);
    }
    stream.WriteBool(quadriClear);
    WriteShort(stream, aggInactive);
    stream.WriteBool(allowRotatedGrid);
    stream.WriteDouble(lastRotationAngle);
    stream.WriteBool(exportSelectionOnly);
    stream.WriteString(exportSeparator);
    stream.WriteBool(exportTitles);
    stream.WriteBool(exportParameters);
    stream.WriteString(elemLinePrefix);
    stream.WriteString(nodeLinePrefix);
    stream.WriteString(exportSeperator);
    // Stored as a full integer, unlike the other numbers, which go through WriteShort.
    stream.WriteInt(exportWrap);
}

// A field added to Write needs a version test at the same place here, with a default for older
// files.
void APreferences::Read(AStream& stream) {
    const int v = stream.GetVersion().DataVersion();
    minAngle = ReadDouble(stream);
    maxAngle = 11 * kPi / 12;
    if (v >= 42) {
        // The angle is taken off the stream even if it is then dropped, because the next field
        // follows it.
        const double read = ReadDouble(stream);
        // Files of versions 42 and 43 stored the old default of 135 degrees.
        const bool oldDefault = std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(3 * kPi / 4);
        // The comparison is by bit pattern, so only the exact double of 3 * kPi / 4 counts as the
        // old default. A version 43 file holding it gets 165 degrees; a version 44 file keeps its
        // 135.
        if (v >= 44 || !oldDefault) maxAngle = read;
    }
    exportDelimiter = v >= 28 ? ReadString(stream) : "^t";
    includeDiagonal = v >= 48 ? ReadBool(stream) : true;
    changeLayerLock = v >= 75 ? ReadBool(stream) : true;
    copyDelimiter = v >= 12 ? ReadString(stream) : "^t";
    // Set first and overwritten if the file has them; these three fields came in together at
    // version 28.
    arcSpliceAngle = kPi / 10;
    copyName = copyParameters = true;
    if (v >= 28) {
        arcSpliceAngle = ReadDouble(stream);
        copyName = ReadBool(stream);
        copyParameters = ReadBool(stream);
    }
    copyIcon = v >= 48 ? ReadBool(stream) : true;
    meshWithWells = ReadShort(stream);
    smallSegmentAffectDensity = ReadShort(stream);
    // The value is discarded, but without this read all later fields of such a file would be taken
    // from the wrong position.
    if (v < 22) ReadDouble(stream);  // a setting older files held here
    // Read as unsigned, unlike the other short fields: a stored 40000 arrives as -25536 and is
    // turned back into 40000.
    numSmoothIterations = static_cast<std::uint16_t>(ReadShort(stream));
    for (std::int32_t* field :
         {&maxEdgeGrowth, &densityGrowthRate, &c2cDistanceAffectDensity, &c2cThreshold, &c2wDistanceAffectDensity,
          &c2wThreshold, &w2wDistanceAffectDensity, &w2wThreshold, &smallSegmentsAffectDensity}) {
        *field = ReadShort(stream);
    }
    removePoints = 1;
    enhancedCleanup = 0;
    if (v >= 43) {
        removePoints = ReadShort(stream);
        enhancedCleanup = ReadShort(stream);
    }
    quadriClear = v >= 54 ? ReadBool(stream) : true;
    aggInactive = v >= 48 ? ReadShort(stream) : 0;
    // Files before version 62 load with rotated grids off, whereas a newly constructed record has
    // them on.
    allowRotatedGrid = false;
    lastRotationAngle = 0.0;
    if (v >= 62) {
        allowRotatedGrid = ReadBool(stream);
        lastRotationAngle = ReadDouble(stream);
    }
    exportSelectionOnly = v >= 19 ? ReadBool(stream) : false;
    exportSeparator = " ";
    exportTitles = false;
    exportParameters = true;
    elemLinePrefix = "E";
    nodeLinePrefix = "N";
    if (v >= 20) {
        exportSeparator = ReadString(stream);
        exportTitles = ReadBool(stream);
        exportParameters = ReadBool(stream);
        elemLinePrefix = ReadString(stream);
        nodeLinePrefix = ReadString(stream);
    }
    // This pair dates from version 15 but is stored after the version 20 group, so the position of
    // a field does not follow from its version. A version 17 file has the pair and not the group
    // before it.
    exportSeperator = " ";
    exportWrap = 0;
    if (v >= 15) {
        exportSeperator = ReadString(stream);
        stream.ReadInt(exportWrap);
    }
}

namespace {

// The part both mesh templates share: the counts, then a line for each node. Within a line every
// expression but the last ends in a semicolon, and the parameter loop puts its semicolon in front,
// so a node without parameters leaves none at the end.
const char* const kNodeSection =
    "#\n"
    "File: $BaseName$\n"
    "\tLine\n"
    "\tExpr: NumElements(); [G8]\n"
    "\tExpr: NumNodes(); [G8]\n"
    "\tExpr: NumElemParameters(); [G8]\n"
    "\tExpr: NumNodeParameters() [G8]\n"
    "\tEnd line\n"
    "\tLoop: Nodes\n"
    "\tLine\n"
    "\tExpr: \"N\";\n"
    "\tExpr: NodeNumber(); [G8]\n"
    "\tExpr: PositionX(); [G8]\n"
    "\tExpr: PositionY() [G8]\n"
    "\tLoop: Parameters\n"
    "\tExpr: ;$Parameter$ [G8]\n"
    "\tEnd loop\n"
    "\tEnd line\n"
    "\tEnd loop\n";

// The caller's lines follow those of nodes 1 and 2. They must end in a newline, and their last
// expression must have no semicolon, because the parameter loop brings its own.
std::string ElementSection(const char* nodeLines) {
    return std::string(
               "\tLoop: Elements\n"
               "\tLine\n"
               "\tExpr: \"E\";\n"
               "\tExpr: ElementNumber(); [G8]\n"
               "\tExpr: NthNodeNum(1); [G8]\n"
               "\tExpr: NthNodeNum(2); [G8]\n") +
           nodeLines +
           "\tLoop: Parameters\n"
           "\tExpr: ;$Parameter$ [G8]\n"
           "\tEnd loop\n"
           "\tEnd line\n"
           "\tEnd loop\n"
           "\tEnd file\n"
           "\n";
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid;
// the same holds for the other two templates.
const std::string& DefaultMeshExportTemplate() {
    static const std::string text = kNodeSection + ElementSection("\tExpr: NthNodeNum(3) [G8]\n");
    return text;
}

const std::string& DefaultQuadMeshExportTemplate() {
    // Node 3 takes a semicolon here because node 4 follows it.
    static const std::string text =
        kNodeSection + ElementSection("\tExpr: NthNodeNum(3); [G8]\n\tExpr: NthNodeNum(4) [G8]\n");
    return text;
}

const std::string& DefaultGridExportTemplate() {
    // The count of sub parameters is one higher than the number of block parameters because the
    // matrix of active blocks precedes theirs: 3 parameters give a count of 4 and 4 matrices.
    // Positions are written only for the first row and column; the others follow from the heights
    // and widths.
    static const std::string text =
        "#\n"
        "File: $BaseName$\n"
        "\tLine\n"
        "\tExpr: \"# Rows\"; [G0]\n"
        "\tExpr: \"Columns\"; [G0]\n"
        "\tExpr: \"Number of Sub Parameters\"; [G0]\n"
        "\tExpr: \"Rotation\" [G0]\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: NumRows(); [G8]\n"
        "\tExpr: NumColumns(); [G8]\n"
        "\tExpr: NumBlockParameters()+1; [G8]\n"
        "\tExpr: GridAngle() [G8]\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: \"# First rows' position\" [G0]\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: NthRowPos(0) [G8]\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: \"# Rows' heights\" [G0]\n"
        "\tEnd line\n"
        "\tLoop: Rows\n"
        "\tLine\n"
        "\tExpr: NthRowHeight($Row$) [G8]\n"
        "\tEnd line\n"
        "\tEnd loop\n"
        "\tLine\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: \"# First cols' position\" [G0]\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: NthColumnPos(0) [G8]\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: \"# Columns' widths\" [G0]\n"
        "\tEnd line\n"
        "\tLoop: Columns\n"
        "\tLine\n"
        "\tExpr: NthColumnWidth($Column$) [G8]\n"
        "\tEnd line\n"
        "\tEnd loop\n"
        "\tLine\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: \"# Existency table:\" [G0]\n"
        "\tEnd line\n"
        "\tMatrix: BlockIsActive() [I1]\n"
        "\tLoop: Block Parameters\n"
        "\tLine\n"
        "\tEnd line\n"
        "\tLine\n"
        "\tExpr: \"# Name: \" [G0]\n"
        "\tExpr: \"$Parameter$\" [G0]\n"
        "\tEnd line\n"
        "\tMatrix: $Parameter$ [G8]\n"
        "\tEnd loop\n"
        "\tEnd file\n"
        "\n";
    return text;
}
