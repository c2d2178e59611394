// Reads an ASCII DXF drawing as a stream of group codes and values for the
// entity converters: the layer colours of the TABLES section, the block
// definitions of the BLOCKS section, and block insertion, which replays the
// stored groups of a block through its transform.  One reader serves one
// import; it raises no error: a read failure ends the input, and Complete()
// says afterwards whether the drawing reached its "EOF".
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "infolayers/dxf/ADXFLineSource.h"
#include "geometry/AXformMatrix.h"

// What ReadKeyword makes of a group 0 value.  The words are the drawing's
// own, spelt as the table holds them ("UCB" and "DIMENTION" included).
namespace dxfkey {
inline constexpr int kNone = 0;       // no value was pending
inline constexpr int kOther = 1;      // any word not in the table
inline constexpr int kEndOfInput = 2; // the input ended (or reached "EOF")
inline constexpr int kSection = 3;
inline constexpr int kEndSection = 4;
inline constexpr int kTable = 5;
inline constexpr int kLayer = 9;
inline constexpr int kBlock = 14;
inline constexpr int kLine = 15;
inline constexpr int kPoint = 16;
inline constexpr int kCircle = 17;
inline constexpr int kArc = 18;
inline constexpr int kText = 21;
inline constexpr int kInsert = 23;
inline constexpr int kPolyline = 26;
inline constexpr int kVertex = 27;
// The light polyline of every drawing written since R2000, and the filled
// areas that GIS programs write polygons as.
inline constexpr int kLwPolyline = 31;
inline constexpr int kHatch = 32;
}  // namespace dxfkey

// One block definition: its base point and its groups from the first
// entity's group 0 up to, not including, the "ENDBLK", then (0, "Dummy").
struct ADXFBlock {
    std::string name;
    double baseX = 0.0;
    double baseY = 0.0;
    double baseZ = 0.0;
    std::vector<int> codes;
    std::vector<std::string> values;
};

// Where and how a block is inserted: the insertion point, scales and
// rotation (radians) in the coordinates of the insertion's extrusion
// direction (its object coordinates), and for an array insertion the
// copies in columns and rows, spaced in those coordinates along the
// insertion's rotated axes (the spacings are not scaled).
struct ADXFInsertion {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double scaleZ = 1.0;
    double rotation = 0.0;
    double extrusionX = 0.0;
    double extrusionY = 0.0;
    double extrusionZ = 1.0;
    std::int32_t columns = 1;
    std::int32_t rows = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;

    // The copies that differ in place: an axis without spacing gives one.
    std::int32_t Columns() const { return columnSpacing != 0.0 && columns > 1 ? columns : 1; }
    std::int32_t Rows() const { return rowSpacing != 0.0 && rows > 1 ? rows : 1; }
    std::uint64_t Copies() const { return std::uint64_t(Columns()) * std::uint64_t(Rows()); }
};

// What one insertion of a block makes, the blocks inserted in it and every
// copy of their arrays multiplied out: the groups that the replay reads,
// and the objects and points that the converters write of them.  Objects
// and points are counted from the stored groups before anything is
// replayed, generously: a curved side, arc or circle counts with the points
// of a whole circle at the arc step.
struct ADXFExpansion {
    std::uint64_t groups = 0;
    std::uint64_t objects = 0;
    std::uint64_t points = 0;
    // Past the replay limit the count stops descending into the blocks
    // inside: objects and points are then the least the insertion makes.
    bool partial = false;
};

class ADXFReader {
public:
    // Insertions nest at most this deep; deeper ones convert nothing.
    static constexpr std::size_t kMaxNesting = 32;
    // Groups that insertions may replay in all: far beyond any real
    // drawing (some four million inserted entities), yet a drawing whose
    // blocks insert each other many times is refused before it fills the
    // memory.
    static constexpr std::uint64_t kReplayLimit = std::uint64_t{1} << 25;
    // The memory that an object and a point made by an insertion take at
    // most on their way into a layer: the converted text (held whole, then
    // read through a stream over a copy of it), the layer's object with its
    // vertices and their search caches, and the import's record of it.
    // An import of inserted circles of 21 points into an information layer
    // takes about 2.9 KB a circle at its peak, of inserted lines about 1.6
    // KB a line: 2 KB an object and 128 bytes a point hold both with room
    // to spare (and the longest numbers' text).
    static constexpr std::uint64_t kBytesPerInsertedObject = 2048;
    static constexpr std::uint64_t kBytesPerInsertedPoint = 128;
    // The memory that the insertions of a drawing may take in all: 8 GB,
    // half of a workstation of 16 GB.  Some 1.7 million inserted circles,
    // or 3.5 million lines, far beyond a survey drawing's symbols; a short
    // drawing that inserts a block as a huge array, or arrays inside
    // arrays, is refused before any of it is made.  The drawing's own
    // entities are not counted: they take room in the file.
    static constexpr std::uint64_t kInsertedMemoryLimit = std::uint64_t{8} << 30;
    // Counts of objects and points stop growing here.
    static constexpr std::uint64_t kCountCeiling = std::uint64_t{1} << 62;

    explicit ADXFReader(std::istream& in);

    // The next group code; -1 at the end of the input.
    int ReadGroupCode();
    // The pending value classified by the keyword table (dxfkey).
    int ReadKeyword();
    // The word that the last ReadKeyword classified, without leading
    // blanks (cut to 64 characters).
    std::string_view LastWord() const;
    // The pending value as a whole line, its leading blanks skipped.
    std::string ReadString();
    std::int32_t ReadInteger();
    double ReadReal();

    // Reads groups until one of code 2 and answers its value; "" at the end.
    std::string ReadName();
    // Reads groups until a group 0 whose value is `text`, or the end.
    void SkipToValue(std::string_view text);
    // Reads groups until the next group 0 and classifies its value.
    int NextKeyword();
    // The TABLES and BLOCKS sections, read after their names; each answers
    // the last keyword read.
    int ReadTables();
    int ReadBlocks();
    // The colour that a LAYER table entry gave the name; 0 for none.
    std::int32_t LookUpLayerColor(const std::string& name) const;

    // Starts replaying the named block as inserted on the drawing's layer
    // `layer`, once for each copy of an array insertion; false (nothing
    // replays) for an unknown block, one already being replayed, or nesting
    // too deep.  An insertion that would carry the replayed groups past the
    // limit is refused before anything of it is replayed, and ends the
    // input (OverLimit).
    bool BeginInsert(const std::string& name, const ADXFInsertion& at, std::string_view layer = {});
    // Whether a block is being replayed, and the layer of the outermost
    // insertion that put an entity on layer "0" (the layer that such an
    // entity takes on, as CAD programs show it).
    bool Replaying() const { return !replays_.empty(); }
    const std::string& InsertLayer() const;
    // What one insertion of the block would make, the insertions inside it
    // included (the groups at most the replay limit plus one); all 0 for
    // an unknown block.
    ADXFExpansion Expanded(const std::string& name);
    std::uint64_t ExpandedGroups(const std::string& name) { return Expanded(name).groups; }
    // The points that the converters write of a whole circle (the arc step's
    // steps and the closing point); a curved piece counts its share of
    // them, for its own angle.
    void SetCirclePoints(std::uint64_t points);

    // The extrusion direction of the entity whose points come next: an
    // entity drawn in its own object coordinates (any direction but
    // (0, 0, 1)) is carried into the drawing's coordinates by the
    // arbitrary-axis rule, before the running insertions.  Each entity
    // sets its own; (0, 0, 1), a direction of no length or one that is not
    // finite leaves its points as they are.
    void SetExtrusion(double x, double y, double z);
    // The axes of the object coordinates of the direction as the rows of
    // a transform; false (the transform left alone) for (0, 0, 1) and for
    // directions that give none.
    static bool ObjectCoordinates(double x, double y, double z, AXformMatrix& axes);
    // Paper space: the names of the layouts' block records by their handles
    // (from the BLOCK_RECORD table), and whether the owner handle names the
    // block record of a layout other than the model space.
    bool IsPaperSpaceOwner(std::string_view handle) const;

    // The images under the entity's extrusion and the running insertions
    // (unchanged when none).
    void TransformPoint(double& x, double& y, double& z) const;
    void TransformPoint(double& x, double& y) const;
    double TransformLength(double length) const;
    // A direction angle (degrees) and its normal's length scale; and
    // whether the insertions mirror.
    double TransformAngle(double degrees) const;
    double TransformHeight(double height, double degrees) const;
    bool Mirrors() const;
    // Whether the image of a circle is a circle: the transform keeps
    // angles in the plane of the drawing (it may mirror them).
    bool KeepsCircles() const;

    // The drawing reached its "EOF" group; false when it ended before.
    bool Complete() const { return complete_; }
    // An insertion would have replayed more groups, or made objects and
    // points taking more memory, than the limits allow: the input ended
    // before it.
    bool OverLimit() const { return overLimit_; }
    // The refused insertion and what it would have made, in words: "the
    // insertion of block "C" as an array of 3344 by 3344 copies would make
    // 11182336 objects of 234829056 points, taking about ..."; empty when
    // none was.
    const std::string& OverLimitText() const { return overLimitText_; }
    // At most this many replayed groups in all (a guard against drawings
    // that multiply themselves through nested insertions).
    void SetReplayLimit(std::uint64_t limit) {
        replayLimit_ = limit;
        expanded_.clear();
    }
    // At most so much memory taken by what insertions make in all.
    void SetInsertedMemoryLimit(std::uint64_t bytes) { memoryLimit_ = bytes; }
    // The memory that the objects and points would take (kBytesPerInserted
    // ...), at most kCountCeiling.
    static std::uint64_t InsertedMemory(std::uint64_t objects, std::uint64_t points);
    // How far into the input the reader is (bytes).
    std::uint64_t Position() const { return lines_.Position(); }

private:
    struct Replay {
        std::shared_ptr<const ADXFBlock> block;
        std::size_t position = 0;
        AXformMatrix transform;
        // The layer its entities on layer "0" take on.
        std::string layer;
        ADXFInsertion at;
        // The copy of an array insertion being replayed (column first).
        std::uint64_t copy = 0;
    };
    // A block's own INSERT entities: the name, the array and the copies of
    // each.
    struct Inserted {
        std::string name;
        std::int32_t rows = 1;
        std::int32_t columns = 1;
        std::uint64_t copies = 1;
    };
    // What a block's record holds: its insertions, and the objects and
    // points of its own entities.
    struct Contents {
        std::vector<Inserted> inserted;
        ADXFExpansion own;
    };

    // The value line of the pending group from the file (empty at the end).
    bool TakeFileValue(std::string_view& value);
    // The next stored value of the innermost replay.
    std::string_view TakeReplayValue();
    // The pending value, from a replay or the file; false at the end.
    bool TakeValue(std::string_view& value);
    void EndInput() { ended_ = true; }
    void ReadLayerEntry();
    void ReadBlock();
    void ReadBlockRecord();
    // The insertions and the own entities of the block's record.
    Contents ContentsOf(const ADXFBlock& block) const;
    // Refuses the insertion (nothing of it is replayed, and the input ends)
    // with the words that name it and what it would make.
    void Refuse(const std::string& name, const ADXFInsertion& at, const std::string& would);
    // The insertion inside the block, at any depth, with the most copies
    // (none: copies 0).
    Inserted LargestArrayIn(const std::string& name);
    // The transform of the replay's present copy, under the replays that
    // enclose it (those before it on the stack).
    void PlaceCopy(std::size_t replay);
    // The transform that points take now: the entity's object coordinates
    // and the insertions; null for none.
    const AXformMatrix* Current() const {
        if (extruded_) return &entityTransform_;
        return replays_.empty() ? nullptr : &replays_.back().transform;
    }

    ADXFLineSource lines_;
    bool pending_ = false;
    // The code of the pending file group.
    int pendingCode_ = -1;
    bool ended_ = false;
    bool complete_ = false;
    bool overLimit_ = false;
    std::uint64_t replayed_ = 0;
    std::uint64_t replayLimit_ = kReplayLimit;
    std::uint64_t memoryLimit_ = kInsertedMemoryLimit;
    // What the drawing's insertions make so far (each counted as it starts).
    std::uint64_t insertedObjects_ = 0;
    std::uint64_t insertedPoints_ = 0;
    std::uint64_t circlePoints_ = 21;
    std::string overLimitText_;
    // The word of the last keyword that the table does not hold.
    std::string lastWord_;
    int lastKeyword_ = dxfkey::kNone;
    // Expanded of the blocks met so far; forgotten when a block is
    // (re)defined.
    std::map<const ADXFBlock*, ADXFExpansion> expanded_;
    std::vector<Replay> replays_;
    std::map<std::string, std::int32_t, std::less<>> layerColors_;
    // The handles of the block records of the paper-space layouts.
    std::set<std::string, std::less<>> paperSpaceOwners_;
    // The entity's object coordinates under the insertions, when it has any.
    bool extruded_ = false;
    AXformMatrix entityTransform_;
    std::map<std::string, std::shared_ptr<const ADXFBlock>, std::less<>> blocks_;
};
