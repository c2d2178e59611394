/*
 * Releases a run's storage in two groups, so that the work tables can go before the mesh layer is
 * built from the nodes, triangles and flags. The generator calls both frees on a fresh state as
 * well as at the end of a run, so they must cope with tables that hold nothing. Counts such as
 * nodeCount keep their values, so after a free a count says nothing about its table.
 */
#include "meshgen/AMGState.h"

#include "meshgen/AFineSizeField.h"
#include "meshgen/AJoinedRegionMesh.h"

void AMGState::FreeWorkArrays() {
    for (AMGArray* table : {&boundaryPoints, &outlinePoints, &front, &frontEdgeTriangle, &boundaryFirstNode,
                            &frontAngles, &frontActive, &bridges, &contourJoined, &contourPointCounts, &sizeGrid,
                            &gridMask, &wells, &densities}) {
        table->Dispose();
    }
    contourPoints.clear();
    // Clearing alone would keep the vector's capacity.
    contourPoints.shrink_to_fit();
    frontIndex.reset();
    slotQueue.reset();
    nodeTriangles.clear();
    nodeTriangles.shrink_to_fit();
    sizeWork.Free();
    fineSizes.reset();
}

void AMGState::FreeResultArrays() {
    for (AMGArray* table : {&nodes, &triangles, &nodeFlags, &triangleFlags, &triangleNeighbours, &quads}) {
        table->Dispose();
    }
    neighbourOverflow.clear();
    joinedMesh.reset();
    triangleRegions.clear();
    keptEdges.clear();
    keptEdges.shrink_to_fit();
    // Otherwise the emptied list would read as "no edge is kept" instead of "not yet found".
    keptEdgesKnown = false;
}

bool AMGState::HoldsAnyTable() const {
    for (const AMGArray* table :
         {&boundaryPoints, &outlinePoints, &front, &frontEdgeTriangle, &boundaryFirstNode, &frontAngles, &frontActive,
          &bridges, &contourJoined, &contourPointCounts, &sizeGrid, &gridMask, &wells, &densities, &nodes, &triangles,
          &nodeFlags, &triangleFlags, &triangleNeighbours, &quads}) {
        if (table->IsAllocated()) return true;
    }
    for (const AMGArray& table : contourPoints) {
        if (table.IsAllocated()) return true;
    }
    return frontIndex != nullptr || slotQueue != nullptr || !nodeTriangles.empty() || !neighbourOverflow.empty() ||
           sizeWork.HoldsAnyTable() || joinedMesh != nullptr || fineSizes != nullptr;
}
