// The data files of the scattered container: scattered data text (read and
// written), the mesh data file of nodes with values and elements, and the
// values file over the nodes of a mesh layer.  Numbers are read in the "C"
// form whatever the locale.  Every line is read before the container or the
// layer is touched: a file that fails, a break and an empty count leave
// both as they were.
#include "infolayers/AScatteredDataCont.h"

#include <ostream>
#include <string>
#include <unordered_map>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "framework/base/ATextNumberReader.h"
#include "framework/base/NumberText.h"
#include "framework/base/XProgress.h"
#include "geometry/AElement.h"
#include "geometry/AMesh.h"
#include "geometry/APolygon.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/DataFileSupport.h"

namespace {

using datafiles::RaiseUnreadable;
using datafiles::ReportEmptyCount;

// Room set aside before reading, at most: a count beyond what the file
// holds grows the arrays while reading instead.
constexpr std::size_t kMostReserved = 1 << 16;
// The break is looked at every this many lines.
constexpr std::int32_t kBreakStep = 1024;

constexpr const char* kImportFile = "import file";

// Points, and their values row by row, as the readers collect them.
struct ReadPoints {
    std::vector<double> x;
    std::vector<double> y;
    // Value j of point i lies at i * parameters + j: with 2 parameters, the second value of point
    // 3 is entry 7.
    std::vector<double> rows;
    std::int32_t parameters = 0;

    ReadPoints(std::int32_t count, std::int32_t parameterCount) : parameters(parameterCount) {
        const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(count), kMostReserved);
        x.reserve(room);
        y.reserve(room);
        // The product has its own cap: 65536 points with 8 parameters still reserve only 65536
        // values.
        rows.reserve(std::min(room * static_cast<std::size_t>(parameterCount), kMostReserved));
    }

    void AddPoint(const ARealPoint& p, ARealRect& bounds) {
        x.push_back(p.x);
        y.push_back(p.y);
        bounds.IncludePoint(p);
    }

    // The point's values, each failing the import when it cannot be read.
    void ReadValues(ATextNumberReader& reader) {
        // A point adds exactly as many values as there are parameters or the import fails, so the
        // length of rows stays a multiple of parameters, which Columns relies on.
        for (std::int32_t j = 0; j < parameters; ++j) {
            double value = 0.0;
            if (!reader.Real(value)) RaiseUnreadable();
            rows.push_back(value);
        }
    }

    // One array per parameter, in point order, and pointers to them.
    std::vector<std::vector<double>> columns;
    std::vector<const double*> starts;
    // Turns rows into columns: 1, 2, 3, 4 with 2 parameters become 1, 3 and 2, 4. It needs at
    // least one parameter, as it divides by their number. Call it once, after the last point: it
    // empties rows, so a second call would give empty columns. The pointers answered stay good
    // only while this object lives and its columns are left alone.
    const double* const* Columns() {
        const std::size_t n = rows.size() / static_cast<std::size_t>(parameters);
        columns.assign(static_cast<std::size_t>(parameters), std::vector<double>(n));
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < columns.size(); ++j) columns[j][i] = rows[i * columns.size() + j];
        }
        // Gives back the memory of the row form before the container makes its own copy of the
        // values.
        rows.clear();
        rows.shrink_to_fit();
        starts.clear();
        for (const std::vector<double>& column : columns) starts.push_back(column.data());
        return starts.data();
    }
};

// Triangles as corner lists.
struct ReadTriangles {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> second;
    std::vector<std::int32_t> third;

    void Add(std::int32_t a, std::int32_t b, std::int32_t c) {
        first.push_back(a);
        second.push_back(b);
        third.push_back(c);
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(first.size()); }
};

void Step(XProgress* progress, std::int32_t i) {
    datafiles::Step(progress);
    if (i % kBreakStep == 0) datafiles::CheckBreak(progress);
}

bool IsCounterClockwise(const ReadPoints& points, std::initializer_list<std::int32_t> corners) {
    // One vertex more than there are corners, because the first is repeated at the end to close
    // the outline.
    APolygon polygon(static_cast<int>(corners.size()) + 1);
    for (std::int32_t c : corners) polygon.AppendVertex(ARealPoint(points.x[c], points.y[c]));
    polygon.AppendVertex(ARealPoint(points.x[*corners.begin()], points.y[*corners.begin()]));
    return polygon.IsCounterClockwise() != 0;
}

}  // namespace

ADataImportInfo* AScatteredDataCont::ImportText(std::istream& in, ALayer* layer, ADataImportInfo* info,
                                                ARealRect& bounds, XProgress* progress) {
    ATextNumberReader reader(in);
    reader.SkipComments();
    std::int32_t count = 0;
    std::int32_t parameters = 0;
    // The parameter count is read only after a good point count, so the report names the first of
    // the two that is missing or not positive.
    const bool haveCount = reader.Integer(count) && count > 0;
    const bool haveParameters = haveCount && reader.Integer(parameters) && parameters > 0;
    if (!haveCount || !haveParameters) {
        ReportEmptyCount(kImportFile, haveCount ? "parameters" : "points");
        return nullptr;
    }
    // The rest of a line is passed over once its numbers are read, so text after them does no
    // harm.
    reader.SkipLine();
    ReadPoints points(count, parameters);
    datafiles::Phase(progress, 0.0, count - 1, 10.0, "Reading Data Points...");
    for (std::int32_t i = 0; i < count; ++i) {
        Step(progress, i);
        ARealPoint p;
        if (!reader.Real(p.x) || !reader.Real(p.y)) RaiseUnreadable();
        // Tested before AddPoint, so a position too far out never reaches the points or the
        // bounds. The message counts points from 1.
        if (!p.IsStorable()) datafiles::RaiseFarOut("Point " + std::to_string(i + 1) + " of the import file", p);
        points.AddPoint(p, bounds);
        points.ReadValues(reader);
        reader.SkipLine();
    }
    // Counted while the reader stands behind the last point wanted, and before the layer is
    // changed.
    const std::int64_t notRead = reader.CountLinesLeft();
    layer->DeselectAll(layer, 0);
    // Sorts points.x and points.y in place and may drop duplicates, while the columns stay in file
    // order; the container matches them through its own order list.
    SetScatteredData(layer, count, points.x.data(), points.y.data(), parameters, nullptr, points.Columns(), progress);
    datafiles::Phase(progress, 0.0, count - 1, 10.0, "Cleanning Up...");
    layer->InvalidateAll();
    // More points than the header counts: what was read stays, and the
    // person is told of the rest.
    if (notRead > 0) datafiles::ReportLinesNotRead(notRead, count, "points");
    return info;
}

ADataImportInfo* AScatteredDataCont::Import(std::istream& in, ALayer* layer, ADataImportInfo* info,
                                            ARealRect& bounds, XProgress* progress) {
    ATextNumberReader reader(in);
    reader.SkipComments();
    std::int32_t elements = 0;
    std::int32_t nodes = 0;
    std::int32_t unused = 0;
    std::int32_t parameters = 0;
    // The header gives elements, nodes, a third number and parameters, in that order. The third
    // must be readable but is not used. The chain stops at the first count that fails, and the
    // report names it; a bad third number is reported as missing parameters.
    const bool haveElements = reader.Integer(elements) && elements > 0;
    const bool haveNodes = haveElements && reader.Integer(nodes) && nodes > 0;
    const bool haveParameters = haveNodes && reader.Integer(unused) && reader.Integer(parameters) && parameters > 0;
    if (!haveParameters) {
        ReportEmptyCount(kImportFile, !haveElements ? "elements" : (!haveNodes ? "nodes" : "parameters"));
        return nullptr;
    }
    // Without an import info the elements are read as triangles.
    const bool quadrilaterals = info != nullptr && info->Triangles() == 0;
    reader.SkipLine();
    ReadPoints points(nodes, parameters);
    // Node numbers in the file may have gaps and come in any order; the map leads from them to
    // point indices. With nodes 10, 20, 30 an element on 10, 30, 20 gets points 0, 2, 1.
    std::unordered_map<std::int32_t, std::int32_t> pointOfNumber;
    datafiles::Phase(progress, 0.0, nodes - 1, 45.0);
    reader.SkipComments();
    for (std::int32_t i = 0; i < nodes; ++i) {
        Step(progress, i);
        // The letter in front of the node number is optional, as is the one in front of an
        // element.
        if (reader.Peek() == 'N') reader.Take();
        std::int32_t number = 0;
        ARealPoint p;
        if (!reader.Integer(number) || !reader.Real(p.x) || !reader.Real(p.y)) RaiseUnreadable();
        if (!p.IsStorable()) datafiles::RaiseFarOut("Node " + std::to_string(number) + " of the import file", p);
        // If a number is given twice, both points are stored, and elements refer to the later one.
        pointOfNumber[number] = i;
        points.AddPoint(p, bounds);
        points.ReadValues(reader);
        reader.SkipLine();
    }
    reader.SkipComments();
    datafiles::Phase(progress, 0.0, elements - 1, 45.0);
    ReadTriangles triangles;
    const int corners = quadrilaterals ? 4 : 3;
    for (std::int32_t e = 0; e < elements; ++e) {
        Step(progress, e);
        if (reader.Peek() == 'E') reader.Take();
        std::int32_t number = 0;
        // For triangles the fourth entry keeps its 0 and is not used.
        std::int32_t at[4] = {0, 0, 0, 0};
        if (!reader.Integer(number)) RaiseUnreadable();
        for (int k = 0; k < corners; ++k) {
            std::int32_t node = 0;
            if (!reader.Integer(node)) RaiseUnreadable();
            // A node number that no node line gave, or a node twice in one
            // element, is a damaged file.
            const auto found = pointOfNumber.find(node);
            if (found == pointOfNumber.end()) RaiseUnreadable();
            at[k] = found->second;
            // Comparing with the earlier corners is enough, since every pair is met when its later
            // corner is read.
            for (int m = 0; m < k; ++m) {
                if (at[m] == at[k]) RaiseUnreadable();
            }
        }
        const std::int32_t a = at[0], b = at[1], c = at[2], d = at[3];
        if (!quadrilaterals) {
            // The triangles are stored counterclockwise; swapping two corners turns a clockwise
            // one round.
            if (IsCounterClockwise(points, {a, b, c})) {
                triangles.Add(a, b, c);
            } else {
                triangles.Add(b, a, c);
            }
        } else if (IsCounterClockwise(points, {a, b, c, d})) {
            // Splits along the diagonal from b to d. Both branches give counterclockwise halves
            // for a convex element: the clockwise square (0,0), (0,1), (1,1), (1,0) becomes a, d,
            // b and b, d, c.
            triangles.Add(a, b, d);
            triangles.Add(b, c, d);
        } else {
            triangles.Add(a, d, b);
            triangles.Add(b, d, c);
        }
        reader.SkipLine();
    }
    const std::int64_t notRead = reader.CountLinesLeft();
    layer->DeselectAll(layer, 0);
    datafiles::Phase(progress, 0.0, 1.0, 5.0);
    // The points are stored in file order, so no order list is passed. Unlike SetScatteredData,
    // this path keeps points at equal positions, since elements may refer to each of them.
    SetTriangulatedData(layer, nodes, points.x.data(), points.y.data(), parameters, nullptr, points.Columns(),
                        triangles.Count(), triangles.first.data(), triangles.second.data(), triangles.third.data(),
                        nullptr);
    layer->InvalidateAll();
    if (notRead > 0) datafiles::ReportLinesNotRead(notRead, elements, "elements");
    return info;
}

ADataImportInfo* AScatteredDataCont::ImportFromReferenceLayer(std::istream& in, ALayer* layer, ADataImportInfo* info,
                                                              ARealRect& bounds, const std::string& layerName,
                                                              XProgress* progress) {
    ALayerManager* manager = layer->GetLayerManager();
    ALayer* reference = manager != nullptr ? manager->FindLayerByName(layerName) : nullptr;
    AMesh* mesh = reference != nullptr ? reference->GetAbstractMesh() : nullptr;
    ATextNumberReader reader(in);
    reader.SkipComments();
    // A name that names no mesh layer counts as a mesh without nodes.
    const std::int32_t nodes = mesh != nullptr ? mesh->NodeCount() : 0;
    const std::int32_t elements = mesh != nullptr ? mesh->ElementCount() : 0;
    std::int32_t parameters = 0;
    const bool haveParameters = reader.Integer(parameters) && parameters > 0;
    // The layer is judged before the file's parameter count, so with both at fault the message is
    // about the layer.
    if (nodes <= 0) {
        ReportEmptyCount("reference layer", "nodes");
        return nullptr;
    }
    if (!haveParameters) {
        ReportEmptyCount(kImportFile, "parameters");
        return nullptr;
    }
    reader.SkipLine();
    reader.SkipComments();
    ReadPoints points(nodes, parameters);
    // Finds corners by node address, so numbers that repeat within the mesh do not matter.
    std::unordered_map<const ANode*, std::int32_t> pointOfNode;
    pointOfNode.reserve(static_cast<std::size_t>(nodes));
    datafiles::Phase(progress, 0.0, nodes - 1, 10.0);
    // Positions come from the mesh, in its node order; the file adds only values.
    for (std::int32_t i = 0; i < nodes; ++i) {
        const ANode* node = mesh->GetNode(i);
        pointOfNode.emplace(node, i);
        points.AddPoint(node->Position(), bounds);
        datafiles::Step(progress);
    }
    datafiles::Phase(progress, 0.0, elements - 1, 10.0);
    ReadTriangles triangles;
    for (std::int32_t e = 0; e < elements; ++e) {
        const AElement* element = mesh->GetElement(e);
        const std::int16_t corners = element->NodeCount();
        std::int32_t at[4] = {0, 0, 0, 0};
        // Elements with other than three or four corners, or with a corner that is not among the
        // mesh's nodes, are left out without failing the import.
        bool known = corners == 3 || corners == 4;
        for (std::int16_t k = 0; k < corners && known; ++k) {
            const auto found = pointOfNode.find(element->GetNode(k));
            known = found != pointOfNode.end();
            if (known) at[k] = found->second;
        }
        if (known) {
            // The corners keep the order of the mesh element; the direction is not tested as it is
            // in Import.
            triangles.Add(at[0], at[1], at[2]);
            if (corners == 4) triangles.Add(at[0], at[2], at[3]);
        }
        datafiles::Step(progress);
    }
    datafiles::Phase(progress, 0.0, nodes - 1, 70.0);
    for (std::int32_t i = 0; i < nodes; ++i) {
        Step(progress, i);
        std::int32_t number = 0;
        // The number has to be readable but is not compared with the mesh: line i gives the values
        // of node i, so the file must follow the mesh's node order.
        if (!reader.Integer(number)) RaiseUnreadable();
        points.ReadValues(reader);
        reader.SkipLine();
    }
    // Values for more nodes than the mesh has: most likely a file of
    // another mesh.
    const std::int64_t notRead = reader.CountLinesLeft();
    datafiles::Phase(progress, 0.0, 1.0, 5.0);
    layer->DeselectAll(layer, 0);
    // Reached only after the last value was read; point i, its values and the triangle corners
    // share the mesh's node index, so no order list is needed.
    SetTriangulatedData(layer, nodes, points.x.data(), points.y.data(), parameters, nullptr, points.Columns(),
                        triangles.Count(), triangles.first.data(), triangles.second.data(), triangles.third.data(),
                        nullptr);
    layer->InvalidateAll();
    if (notRead > 0) datafiles::ReportLinesNotRead(notRead, nodes, "nodes");
    return info;
}

