// The colour map: every triangle of the source layer's triangulation
// filled with the colour class of one parameter's value, the mean of its
// three corners.  Triangles with a corner value that the exclusion
// conditions refuse are left out.  Kind "Color Map", chart "Color Map
// Chart", saved under "CMOv".
#pragma once

#include "document/layers/AScaleManager.h"
#include "framework/base/LargeArrayAllocator.h"
#include "geometry/XTopologyHandler.h"
#include "overlays/AOverlay.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class AColorMapOverlay : public AOverlay {
public:
    static constexpr const char* kKindName = "Color Map";
    static constexpr const char* kChartName = "Color Map Chart";

    AColorMapOverlay();

    // The range of the shown values that the last Compute found.
    virtual void GetDataRange(double& minimum, double& maximum) const;
    virtual void SetValueName(const std::string& name) { fValueName = name; }
    const std::string& GetValueName() const { return fValueName; }

    std::string GetKindName() const override { return kKindName; }
    bool InfoDialog(ALayer* layer) override;
    // Triangles and classes from the source layer (with the flag, the
    // colour range from the values first), then the extent and layout.
    void Compute(ALayer* layer, std::int32_t recomputeRange, AObject* progress) override;
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override;
    bool HasData() override;
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) override;
    void WriteChartBody(std::ostream& out) override;
    APictChartParser* NewChartParser() override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("CMOv"); }

    // The kept triangles, in triangle order: class and the three corners'
    // source indexes.
    std::int32_t CountCells() const { return fCellCount; }
    std::int32_t CellColor(std::int32_t i) const { return fClasses[TriangleOfCell(i)]; }
    std::int32_t CellCorner(std::int32_t i, int k) const { return (*fCorners)[TriangleOfCell(i)].nodes[k]; }
    // The screen point of each source point, from the last layout (none
    // while no triangle is kept); a cell's corners index it.
    const LargeVector<ALocalPoint>& GetPointScreenPoints() const { return fPointScreenPoints; }
    // Per run of kClassRun triangles, a bit for each class one of them has.
    const std::vector<std::uint64_t>& GetRunClasses() const { return fRunClasses; }

private:
    // The class of a triangle that is left out.
    static constexpr std::uint8_t kLeftOut = 0xFF;

    // Gives each triangle of the runs [firstRun, lastRun) the class of the
    // mean of its corners' values, or kLeftOut where a corner is missing or
    // its value not accepted (a bit a node in accepted, not looked at when
    // everyNodeAccepted), and marks the classes of each run as ClassRuns
    // does; returns how many were classed.
    static std::size_t ClassifyTriangles(const LargeVector<ATopologyCorners>& corners, std::span<const double> values,
                                         const std::vector<std::uint64_t>& accepted, bool everyNodeAccepted,
                                         double minimum, double step, std::uint8_t* classes,
                                         std::uint64_t* runClasses, std::size_t firstRun, std::size_t lastRun);
    // Marks, for each run of [firstRun, lastRun), the classes its triangles
    // have.
    static void ClassRuns(const std::uint8_t* classes, std::size_t triangles, std::uint64_t* runClasses,
                          std::size_t firstRun, std::size_t lastRun);

    std::size_t TriangleOfCell(std::int32_t i) const {
        return fKept.empty() ? static_cast<std::size_t>(i) : static_cast<std::size_t>(fKept[static_cast<std::size_t>(i)]);
    }
    void ClearCells();

    // What the screen places were found for: the host and its mapping, the
    // chart's own mapping of data to picture, and the source points by the
    // source's stamp (never 0) and count.  A layout under an equal key
    // keeps the places and their box.
    struct ScreenPlacesKey {
        ALayer* host = nullptr;
        AScreenMapping screen;
        AScreenMapping picture;
        std::uint64_t points = 0;
        std::size_t count = 0;
        bool SameAs(const ScreenPlacesKey& other) const {
            return host == other.host && screen.SameAs(other.screen) && picture.SameAs(other.picture) &&
                   points == other.points && count == other.count;
        }
    };
    // The key of a layout on that host now; none where the points or the
    // host's mapping cannot be told apart from others.
    std::optional<ScreenPlacesKey> PlacesKey(ALayer& host);
    // Finds the screen place of every source point and their box.
    void PlacePoints(ALayer& host);

    // The triangles are those of the source's topology, whose array of
    // corners is shared rather than copied (the topology takes a copy of
    // its own before it changes them); a chart read from a stream holds
    // its own.  A million triangles then cost a byte each here: the class,
    // or kLeftOut.  The arrays are placed for huge pages, and a Compute over
    // the same mesh refills them in place.

    std::string fValueName;
    std::shared_ptr<const LargeVector<ATopologyCorners>> fCorners;
    LargeVector<std::uint8_t> fClasses;
    // The kept triangles, only while some are left out (otherwise cell i
    // is triangle i).
    LargeVector<std::int32_t> fKept;
    std::int32_t fCellCount = 0;
    LargeVector<ALocalPoint> fPointScreenPoints;
    // The key the places were found under, while they stand.
    std::optional<ScreenPlacesKey> fPlacedFor;
    // The smallest rectangle holding every screen point (empty while
    // there is none).
    ALocalRect fScreenBox;
    // Per run of kClassRun triangles, a bit for each class that one of
    // them has: the drawing goes class by class (setting each colour once)
    // through the runs that hold it.  Empty while no triangle is kept or
    // laid out.
    static constexpr std::size_t kClassRun = 64;
    static_assert(kColorCount <= 64);
    std::vector<std::uint64_t> fRunClasses;
    // The extent of the source points the lists hold.
    ARealRect fSourceExtent;
    double fDataMinimum = 0.0;
    double fDataMaximum = 100.0;
};
