// The second mesh generator, for domains whose contours may cross.  Its
// entries cut the domain into regions (the region pre-processor), keep the
// regions every holder of which carries a density, and mesh them one by
// one with the first generator's stages over one background size grid:
// each region's boundary alone, no holes, no bridges.  The regions' nodes
// and triangles gather in one joined mesh, where a boundary node an
// earlier region placed is shared; the layer's mesh is built from it as a
// whole.
#pragma once

#include <cstdint>

#include "meshgen/AQuendAMG.h"
#include "meshgen/RegionPreprocessor.h"

class AQuendMWAMG : public AQuendAMG {
public:
    // --- Entries ---
    void MeshTriangles(const AAMGInput& input) override;
    void MeshQuads(const AAMGInput& input) override;

    // --- The stage driver: the regions of s.regionFamily one by one ---
    std::int32_t RunMeshGenerator(AMGState& s, APreferences* prefs, std::int32_t kind) override;

    // --- Stages replaced ---
    std::int32_t FrontAngle(const AMGState& s, std::int32_t a) override;
    // The size grid's variants: the density contours, the grid's cells and
    // the local origin are read beforehand (ReadRegionDensityContours) and
    // the contours moved to the origin then; vertical scan lines only.
    std::int32_t BuildDensityGrid(AMGState& s) override;
    std::int32_t RasteriseDensityContours(AMGState& s) override;
    void CountScanLineCrossings(AMGState& s) override;
    // The density list stays after the grid, and goes with the contours.
    void FreeDensityGridWork(AMGState& s) override;
    void FreeContourArrays(AMGState& s) override;
    double ComputeMinimalSize(AMGState& s, const ASizeTerms& terms) override;
    // Point d of region c (d = -1: no own point) against region c alone.
    double ContourPointClearance(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d) override;
    double IndexedContourPointClearance(const AMGState& s, const AClearanceIndex& index, double x, double y,
                                        std::int32_t c, std::int32_t d, double limit) override;
    // A well (k = -1) against every region: the smallest distance above
    // 0, or -1.
    double BoundaryDistance(const AMGState& s, double x, double y, std::int32_t k) override;
    std::int32_t AllocateArrays(AMGState& s) override;
    std::int32_t DiscretiseBoundary(AMGState& s) override;
    std::int32_t IsBridgeCrossing(const AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c,
                                  std::int32_t d) override;
    void SetFrontEdgeTriangle(AMGState& s, std::int32_t slot) override;
    std::int32_t AreBoundaryNeighbours(const AMGState& s, std::int32_t m, std::int32_t n) override;
    std::int32_t MarkFreeNodes(AMGState& s) override;
    // The wells on a region's edge: the regions hold them as vertices since
    // the entry split their edges.
    void FindWellsOnLines(AMGState& s) override;

    // --- Its own operations ---
    // Cuts the outline and the inner contours into regions (the region
    // pre-processor): kDone, or kCannotMesh.
    virtual std::int32_t PrepareRegions(AContour& outline, AContourFamily& scratch, AContourFamily& regionFamily,
                                        ARegionContainers& containers, ARegionEdgeKinds& edgeKinds);
    // The regions into the contour tables, mapped to the generator's
    // coordinates; the local origin and outline width from their box.
    virtual std::int32_t ReadRegions(AMGState& s);
    // The list B contours with their densities, and the grid over the
    // regions' enlarged box, whose corner is the local origin ReadRegions
    // set.
    virtual std::int32_t ReadRegionDensityContours(AMGState& s);
    virtual std::int32_t FreeArraysAndReturn(AMGState& s, std::int32_t code);
    virtual void ShiftWellsToLocalOrigin(AMGState& s);
    virtual std::int32_t LoadRegionBoundary(AMGState& s, std::int32_t region);
    // Every region clockwise.
    virtual void OrientRegions(AMGState& s);
    // The region just meshed into the joined mesh.
    virtual std::int32_t AppendRegionMesh(AMGState& s);
    // The joined mesh back into the node and triangle tables.
    virtual std::int32_t LoadJoinedMesh(AMGState& s);
    // Before a region is meshed: the wells inside it or on its boundary
    // are not yet nodes, the others cannot become nodes of it.
    virtual void ResetWellsForRegion(AMGState& s, std::int32_t region);

    // Splits the regions' edges at the wells that lie on them, in every
    // region that has the edge, and the edges' kinds alike.
    static void InsertWellsIntoRegions(const ARealPointBlock& wells, AContourFamily& regionFamily,
                                       ARegionEdgeKinds& edgeKinds);

protected:
    // The entries' common frame: the regions, then the run over them; a
    // domain where nothing crosses goes to the first generator's stages.
    void MeshRegions(const AAMGInput& input, std::int32_t kind);
};
