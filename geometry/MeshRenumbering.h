// Breadth-first (Cuthill-McKee) numbering of a mesh's nodes, and the search
// for the start node whose numbering has the smallest bandwidth.
//
// A run from a start node numbers the nodes in the order in which a
// breadth-first walk reaches them, neighbours in the order GatherNeighbours
// gives them.  The bandwidth of a run is the largest row spread (largest
// minus smallest new number over a node and its neighbours) over the rows
// measured: the walk ends as soon as every node has a number.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class AMesh;

// Every node's neighbours as node indices, in GatherNeighbours order.
struct AMeshAdjacency {
    std::vector<std::int32_t> first;       // node i's list is [first[i], first[i + 1])
    std::vector<std::int32_t> neighbours;  // node indices

    std::int32_t NodeCount() const {
        return first.empty() ? 0 : static_cast<std::int32_t>(first.size()) - 1;
    }
};

// Gathers the neighbours of every node (with `diagonals` also the opposite
// corners of quadrilaterals).  A neighbour's index is its number minus the
// number of node 0 when that names it, otherwise its position in the list
// (a node missing from the list, which a sound mesh never has, counts as
// node 0).  `threads` threads share the nodes of a large mesh (a gather
// only reads the mesh).
void BuildMeshAdjacency(const AMesh& mesh, bool diagonals, AMeshAdjacency& adjacency, int threads = 1);

// One run from the start node: numbering[i] becomes node i's position in the
// walk (-1 for a node not reached); `bandwidth` the largest spread.  False
// when the walk ran out before numbering every node (the mesh is not
// connected).  `numbering` holds one entry per node.
bool NumberBreadthFirst(const AMeshAdjacency& adjacency, std::int32_t start,
                        std::int32_t& bandwidth, std::int32_t* numbering);

// The start whose run has the smallest bandwidth below `limit`, the earliest
// of equal ones; -1 when no run comes below the limit.  The same answer as
// running every start in order and keeping a strictly smaller bandwidth, but
// lower bounds from breadth-first walks rule out the starts that cannot win,
// a run ends once its spread can no longer win, and `threads` threads share
// the starts left.  `report` receives, on the calling thread and never
// decreasing, 0 (also while the first walks rule starts out), the position
// of each batch of starts that this thread takes up, and the last start.
// Every start must reach every node.  The lower bounds that rule starts out
// hold where every node lists its neighbours back; otherwise every start
// runs until its spread can no longer win.
std::int32_t FindBestStart(const AMeshAdjacency& adjacency, std::int32_t limit, int threads,
                           const std::function<void(std::int32_t)>& report);

// How many threads share the start search of a mesh of this many nodes.
int RenumberingThreads(std::int32_t nodeCount);
