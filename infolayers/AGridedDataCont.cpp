/*
 * Holds a grid of points as row and column offsets from an origin, turned by an angle, with value
 * arrays kept in the base container. The shape and values come from plain arrays, from another
 * layer's grid or from a stream; AttachToLayer then derives the layer's topology and the cached
 * screen positions from them. Points, values, screen positions and triangle corners share one
 * numbering, row by row, so index = row * columns + column throughout. Of the ways to fill the
 * grid, those from arrays attach to the layer themselves, while reading from a grid or a stream
 * leaves that step to be done afterwards.
 */
#include "infolayers/AGridedDataCont.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XOverlaySource.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/XGraphicGridAccess.h"
#include "expression/AExpression.h"
#include "framework/AProgressDialog.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/XProgress.h"
#include "geometry/AXformMatrix.h"
#include "geometry/XTopologyHandler.h"

namespace {

// The topology of a layer that serves overlays, or none.
XTopologyHandler* TopologyOf(ALayer* layer) {
    XOverlaySource* source = OverlaySourceOf(layer);
    return source != nullptr ? source->GetTopologyHandler() : nullptr;
}

// The constant exists for its initializer, which registers the factory during static
// initialization. The tag must equal the one StreamTag returns, or a stored grid would not find
// this factory.
const bool gRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AGridedDataCont()); },
                          AStreamTag("GrDC"));
    return true;
}();

// Reading a grid layer shows its progress above this many values.
constexpr std::int64_t kValuesWorthProgress = 1000;
// The block and layer parameters of a grid layer.
constexpr std::int32_t kBlockAndLayerParameters = 0x90;

// The extent along an axis, taken from the origin at offset 0 to the last line. No lines give 0,
// which Transform takes as "no extent".
double Last(const std::vector<double>& offsets) { return offsets.empty() ? 0.0 : offsets.back(); }

// Offsets read from a stream: count doubles.
void ReadOffsets(AStream& stream, std::int32_t count, std::vector<double>& offsets) {
    offsets.assign(static_cast<std::size_t>(count), 0.0);
    for (double& offset : offsets) stream.ReadDouble(offset);
}

// The middles of neighbouring lines: one fewer than lines.
std::vector<double> Middles(const std::vector<double>& lines) {
    std::vector<double> middles;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) middles.push_back((lines[i] + lines[i + 1]) / 2.0);
    return middles;
}

}  // namespace

AGridedDataCont::~AGridedDataCont() = default;

// A grid with points but no parameters counts as having no data.
std::int32_t AGridedDataCont::HasData() const {
    return CountParameters() > 0 && rows_ > 0 && columns_ > 0 ? 1 : 0;
}

std::int32_t AGridedDataCont::CountPoints() const {
    // Widened before multiplying, so the product itself cannot overflow. The assert checks the
    // range in debug builds only; the callers have to keep rows * columns within 32 bits.
    const std::int64_t count = static_cast<std::int64_t>(rows_) * columns_;
    assert(count <= INT32_MAX);
    return static_cast<std::int32_t>(count);
}

// Turns the offsets counterclockwise by angle_, in radians, about the origin: with a quarter turn,
// column offset 10 and row offset 0 land 10 above the origin. The range test uses the offset
// lists, not the counts, as those are what gets indexed; outside them the result is a default
// point.
ARealPoint AGridedDataCont::PointAtRowColumn(std::int32_t row, std::int32_t column) const {
    if (row < 0 || column < 0 || row >= static_cast<std::int32_t>(rowOffsets_.size()) ||
        column >= static_cast<std::int32_t>(columnOffsets_.size())) {
        return ARealPoint();
    }
    const double dx = columnOffsets_[static_cast<std::size_t>(column)];
    const double dy = rowOffsets_[static_cast<std::size_t>(row)];
    const double c = std::cos(angle_);
    const double s = std::sin(angle_);
    return ARealPoint(origin_.x + dx * c - dy * s, origin_.y + dx * s + dy * c);
}

ARealPoint AGridedDataCont::PointAt(std::int32_t index) const {
    // The test for columns comes first because the next line divides by them. With 3 columns,
    // index 7 is row 2, column 1.
    if (columns_ <= 0 || index < 0 || index >= CountPoints()) return ARealPoint();
    return PointAtRowColumn(index / columns_, index % columns_);
}

double AGridedDataCont::GetValueAtRowColumn(std::int32_t parameter, std::int32_t row, std::int32_t column) const {
    // Row and column are checked separately, since a bad column can still yield a valid index:
    // with 4 columns, row 0 and column 4 would read the first value of row 1.
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return 0.0;
    return GetValue(parameter, row * columns_ + column);
}

void AGridedDataCont::SetValueAtRowColumn(std::int32_t parameter, std::int32_t row, std::int32_t column,
                                          double value) {
    // A position outside the grid is ignored and nothing is written.
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return;
    SetValue(parameter, row * columns_ + column, value);
}

ARealRect AGridedDataCont::Bounds() const {
    // The negative size marks an empty rectangle, and it is what a grid without points returns.
    ARealRect bounds(0.0, 0.0, -1.0, -1.0);
    if (rows_ <= 0 || columns_ <= 0) return bounds;
    const double w = Last(columnOffsets_);
    const double h = Last(rowOffsets_);
    const double c = std::cos(angle_);
    const double s = std::sin(angle_);
    // All four corners are needed once the grid is turned. With w = 10, h = 4 and a quarter turn
    // they fall at (0, 0), (0, 10), (-4, 0) and (-4, 10) from the origin, a box 4 wide and 10
    // high.
    for (const ARealPoint& d : {ARealPoint(0.0, 0.0), ARealPoint(w, 0.0), ARealPoint(0.0, h), ARealPoint(w, h)}) {
        bounds.IncludePoint(ARealPoint(origin_.x + d.x * c - d.y * s, origin_.y + d.x * s + d.y * c));
    }
    return bounds;
}

// Replaces whatever the blocks held. The row by row order makes a point's place in the blocks its
// node number, which the triangles in AttachToLayer rely on.
void AGridedDataCont::CollectCoordinates(ARealBlock& xs, ARealBlock& ys, XProgress* progress) {
    xs.SetCount(0);
    ys.SetCount(0);
    xs.SetCapacity(CountPoints());
    ys.SetCapacity(CountPoints());
    for (std::int32_t r = 0; r < rows_; ++r) {
        // Integer division reports whole steps from 0 to 9: row 12 of 25 gives 4. The 64-bit
        // factor keeps 10 * r from overflowing.
        if (progress != nullptr) progress->SetValue(static_cast<double>((10LL * r) / rows_), 0);
        for (std::int32_t c = 0; c < columns_; ++c) {
            const ARealPoint p = PointAtRowColumn(r, c);
            xs.InsertAt(p.x, -1);
            ys.InsertAt(p.y, -1);
        }
    }
}

// The pixels follow the layer's mapping at the time of the call, in point order. Without a layer
// the cache is left empty.
void AGridedDataCont::CacheScreenPositions(ALayer* layer) {
    screen_.clear();
    if (layer == nullptr) return;
    screen_.reserve(static_cast<std::size_t>(CountPoints()));
    for (std::int32_t r = 0; r < rows_; ++r) {
        for (std::int32_t c = 0; c < columns_; ++c) {
            ALocalPoint pixel;
            layer->RealToScreen(PointAtRowColumn(r, c), pixel);
            screen_.push_back(pixel);
        }
    }
}

// Rebuilds everything derived from the grid, so it has to run after the shape, the origin and the
// values are in place. Calling it again does not pile up nodes, as the topology is cleared first.
// Without a layer the topology is skipped, but the parameter count and readiness are still set.
void AGridedDataCont::AttachToLayer(ALayer* layer) {
    if (layer != nullptr) {
        if (XTopologyHandler* topology = TopologyOf(layer)) {
            topology->Clear();
            ARealBlock xs;
            ARealBlock ys;
            CollectCoordinates(xs, ys, nullptr);
            topology->AddNodes(xs, ys);
            // The topology receives the first value array only; the other parameters stay in the
            // container.
            if (!ValueArrays().empty()) topology->SetValues(ValueArrays().front());
            // Two triangles per cell, sharing the diagonal from (k - 1,
            // l - 1) to (k, l); cells row by row.
            const std::int32_t cells = std::max(rows_ - 1, 0) * std::max(columns_ - 1, 0);
            // Both factors of the cell count are clamped at 0: for an empty grid, (-1) * (-1)
            // would otherwise count one cell.
            ASortedBlock first(2 * cells);
            ASortedBlock second(2 * cells);
            ASortedBlock third(2 * cells);
            const std::int32_t n = columns_;
            for (std::int32_t k = 1; k < rows_; ++k) {
                for (std::int32_t l = 1; l < columns_; ++l) {
                    // With 3 columns, the first cell (k = 1, l = 1) gives triangles 0, 4, 3 and 1,
                    // 4, 0. Both run round the cell in the same direction; keep that when changing
                    // the order of the corners.
                    first.InsertAt((k - 1) * n + l - 1, -1);
                    second.InsertAt(k * n + l, -1);
                    third.InsertAt(k * n + l - 1, -1);
                    first.InsertAt((k - 1) * n + l, -1);
                    second.InsertAt(k * n + l, -1);
                    third.InsertAt((k - 1) * n + l - 1, -1);
                }
            }
            topology->AddTriangles(first, second, third);
        }
    }
    SetParameterCount(CountValueArrays());
    CacheScreenPositions(layer);
    // This has the last word on readiness in this class: it overrides the 1 that SetGrid sets just
    // before attaching, so an empty grid or one without values ends up not ready.
    SetReady(rows_ > 0 && columns_ > 0 && CountValueArrays() > 0 ? 1 : 0);
    ADataContainer::AttachToLayer(layer);
}

std::function<void()> AGridedDataCont::KeepShape(int) {
    // Copies exactly the four members that Transform changes; a further member changed there must
    // be added here too. The returned function holds this container's address and must not be
    // called after the container is gone.
    return [this, origin = origin_, angle = angle_, columns = columnOffsets_, rows = rowOffsets_] {
        origin_ = origin;
        angle_ = angle;
        columnOffsets_ = columns;
        rowOffsets_ = rows;
    };
}

ARealRect AGridedDataCont::TransformedReach(const AXformMatrix& matrix, int selectedOnly) {
    return TriedTransformReach(matrix, selectedOnly);
}

// Works out the new shape from three moved points: the origin and the ends of a horizontal and a
// vertical stretch as long as the grid. These stretches leave angle_ out, so they measure the turn
// the matrix adds, not the resulting angle. The unnamed int is ignored: the whole grid is moved,
// and the result is 1.
int AGridedDataCont::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    const double w = Last(columnOffsets_);
    const double h = Last(rowOffsets_);
    auto moved = [&](double x, double y) {
        const AHomogeneousPoint p = AHomogeneousPoint::AHomogeneousPointXY(x, y).Transformed(matrix);
        return ARealPoint(p.x, p.y);
    };
    const ARealPoint o = moved(origin_.x, origin_.y);
    const ARealPoint a = moved(origin_.x + w, origin_.y);
    const ARealPoint b = moved(origin_.x, origin_.y + h);
    // A single column or row has no extent along its axis: its offsets
    // stay 0 (the scale would be 0 / 0).
    if (w != 0.0) {
        // If 10 units become 20, the scale is 2 and offsets 0, 5, 10 become 0, 10, 20. The extents
        // w and h were taken before this scaling and stay the old ones below.
        const double scale = o.Distance(a) / w;
        for (double& offset : columnOffsets_) offset *= scale;
    }
    if (h != 0.0) {
        const double scale = o.Distance(b) / h;
        for (double& offset : rowOffsets_) offset *= scale;
    }
    // The turn of the column axis; without one, that of the row axis.
    if (w != 0.0) {
        // With x passed first, atan2 measures clockwise from the y axis, so old minus new is a
        // counterclockwise turn. For a quarter turn a - o is (0, w), and pi / 2 - 0 is added.
        angle_ += std::atan2(w, 0.0) - std::atan2(a.x - o.x, a.y - o.y);
    } else if (h != 0.0) {
        // The same turn read from the row axis: after a quarter turn b - o is (-h, 0), and
        // atan2(h, 0) adds pi / 2.
        angle_ += std::atan2(o.x - b.x, b.y - o.y);
    }
    // Set before Bounds is called, which reads the origin, offsets and angle just updated.
    origin_ = o;
    newBounds = Bounds();
    return 1;
}

void AGridedDataCont::SetGrid(ALayer* layer, const std::vector<double>& rowOffsets,
                              const std::vector<double>& columnOffsets,
                              const std::vector<std::vector<double>>& valueArrays,
                              const std::vector<std::string>* names) {
    // Not ready while counts, offsets and values are being replaced and do not yet match. The
    // origin and angle are not touched here; they must be set beforehand, because attaching at the
    // end already places the points.
    SetReady(0);
    const auto count = static_cast<std::int32_t>(valueArrays.size());
    SetUpParameters(layer, count, names);
    rows_ = static_cast<std::int32_t>(rowOffsets.size());
    columns_ = static_cast<std::int32_t>(columnOffsets.size());
    rowOffsets_ = rowOffsets;
    columnOffsets_ = columnOffsets;
    // Reads rows_ and columns_, so it must follow their assignment.
    const std::int32_t points = CountPoints();
    std::vector<ARealBlock>& arrays = ValueArrays();
    arrays.clear();
    arrays.reserve(valueArrays.size());
    for (const std::vector<double>& given : valueArrays) {
        // Each array needs at least one value per point, row by row; values beyond that are left
        // out.
        assert(static_cast<std::int64_t>(given.size()) >= points);
        ARealBlock& array = arrays.emplace_back(points);
        for (std::int32_t i = 0; i < points; ++i) array.InsertAt(given[static_cast<std::size_t>(i)], -1);
    }
    SetParameterCount(count);
    SetReady(1);
    AttachToLayer(layer);
}

void AGridedDataCont::SetGridFromArrays(ALayer* layer, const ARealPoint& origin, double angle, std::int32_t columns,
                                        std::int32_t rows, const double* columnOffsets, const double* rowOffsets,
                                        std::int32_t parameterCount, const std::vector<std::string>* names,
                                        const double* const* valueArrays) {
    // Negative counts become 0 before they serve as pointer offsets and sizes below.
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    // More points than can be counted: no grid.
    if (static_cast<std::int64_t>(rows) * columns > INT32_MAX) rows = columns = 0;
    parameterCount = std::max(parameterCount, 0);
    // Set ahead of SetGrid, which computes the nodes and screen positions from them.
    origin_ = origin;
    angle_ = angle;
    std::vector<double> rowLines(rowOffsets, rowOffsets + rows);
    std::vector<double> columnLines(columnOffsets, columnOffsets + columns);
    // Fits the counted range by now: 50000 by 50000 would be 2.5 billion points, above the 32-bit
    // limit, and has become an empty grid. Each value array must supply this many values.
    const std::size_t points = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    std::vector<std::vector<double>> values;
    values.reserve(static_cast<std::size_t>(parameterCount));
    for (std::int32_t k = 0; k < parameterCount; ++k) values.emplace_back(valueArrays[k], valueArrays[k] + points);
    SetGrid(layer, rowLines, columnLines, values, names);
}

void AGridedDataCont::ReadFromGridLayer(ALayer* dataLayer, std::int32_t gridLayerIndex,
                                        const std::vector<std::int32_t>& parameterIndices,
                                        std::int32_t useBlockCentres) {
    ALayerManager* manager = dataLayer->GetLayerManager();
    ALayer* gridLayer = manager != nullptr ? manager->GetLayer(gridLayerIndex) : nullptr;
    XGraphicGridAccess* grid = gridLayer != nullptr ? gridLayer->GetGraphicGridAccess() : nullptr;
    // Without a manager, a layer at that index or grid access, the present data stays as it was.
    if (grid == nullptr) return;
    std::vector<AExpression*> parameters;
    for (std::int32_t index : parameterIndices) {
        parameters.push_back(gridLayer->GetParameterExpression(kBlockAndLayerParameters, index));
    }
    ReadFromGrid(dataLayer, *grid, parameters, useBlockCentres);
}

// Replaces shape and values but leaves the topology cleared; AttachToLayer has to follow to fill
// it and to refresh the screen positions and readiness.
void AGridedDataCont::ReadFromGrid(ALayer* dataLayer, XGraphicGridAccess& grid,
                                   const std::vector<AExpression*>& parameters, std::int32_t useBlockCentres) {
    angle_ = grid.GetAngle();
    const ARealRect extent = grid.GetExtent();
    origin_ = ARealPoint(extent.x, extent.y);
    ClearValues(dataLayer);
    if (XTopologyHandler* topology = TopologyOf(dataLayer)) topology->Clear();
    rows_ = grid.CountRowLines();
    columns_ = grid.CountColumnLines();
    const auto count = static_cast<std::int64_t>(parameters.size());
    // The count is 64-bit, so the whole product is. Two parameters on 30 by 20 lines make 1200
    // values and show the dialog.
    const bool showProgress = count * rows_ * columns_ > kValuesWorthProgress;
    if (showProgress) {
        OpenProgressDialog("Reading Data...", 0, 0);
        SetProgressRange(0.0, static_cast<double>(count * rows_), 100.0);
    }
    std::vector<double> rowLines(static_cast<std::size_t>(rows_));
    std::vector<double> columnLines(static_cast<std::size_t>(columns_));
    for (std::int32_t i = 0; i < rows_; ++i) rowLines[static_cast<std::size_t>(i)] = grid.GetRowLine(i);
    for (std::int32_t i = 0; i < columns_; ++i) columnLines[static_cast<std::size_t>(i)] = grid.GetColumnLine(i);
    // The lines are the blocks' edges: the grid's blocks are between them.
    const bool edges = grid.IsNotBlockCentred() != 0;
    // Three cases follow. Lines that are not edges carry one block value each. Edges with centres
    // wanted give one point per block, so 5 lines become 4 rows. Edges otherwise keep a node on
    // each line, 5 rows, with values averaged from the blocks around.
    const bool centres = edges && useBlockCentres != 0;
    rowOffsets_ = centres ? Middles(rowLines) : rowLines;
    columnOffsets_ = centres ? Middles(columnLines) : columnLines;

    auto blockValue = [&](AExpression* parameter, std::int32_t row, std::int32_t column) {
        GeneralValue value;
        // The key takes the column first and counts from 1: row 0, column 2 is ABlockKey(3, 1).
        // Special values become 0, and as such they also enter a node's mean.
        grid.GetBlockValue(value, parameter, ABlockKey(column + 1, row + 1), 1);
        if (value.IsSpecial()) return 0.0;
        return value.Type() == valuetype::kReal ? value.RealValue() : static_cast<double>(value.IntegerValue());
    };
    std::vector<ARealBlock>& arrays = ValueArrays();
    for (AExpression* parameter : parameters) {
        // The members still count lines here; the smaller block counts are used locally until all
        // values are read.
        const std::int32_t rows = centres ? rows_ - 1 : rows_;
        const std::int32_t columns = centres ? columns_ - 1 : columns_;
        ARealBlock& array = arrays.emplace_back(std::max(rows * columns, 0));
        for (std::int32_t r = 0; r < rows; ++r) {
            for (std::int32_t c = 0; c < columns; ++c) {
                double value = 0.0;
                if (centres || !edges) {
                    value = blockValue(parameter, r, c);
                } else {
                    // A node's value: the mean of the up to four blocks
                    // that touch it.
                    double sum = 0.0;
                    int touching = 0;
                    for (const auto& [br, bc] : {std::pair{r - 1, c - 1}, std::pair{r - 1, c}, std::pair{r, c - 1},
                                                 std::pair{r, c}}) {
                        // There is one block fewer than lines each way. A corner node keeps 1
                        // block, a node on a side 2 and an inner one 4; with a single line along
                        // an axis none remains, hence the test before dividing.
                        if (br < 0 || bc < 0 || br >= rows_ - 1 || bc >= columns_ - 1) continue;
                        sum += blockValue(parameter, br, bc);
                        ++touching;
                    }
                    value = touching > 0 ? sum / touching : 0.0;
                }
                array.InsertAt(value, -1);
            }
            if (showProgress) StepProgress(1.0);
        }
    }
    SetParameterCount(static_cast<std::int32_t>(arrays.size()));
    // Only now do the counts drop to match the middles stored as offsets; earlier, the loops above
    // would have come out one row and column short.
    if (centres) {
        rows_ = std::max(rows_ - 1, 0);
        columns_ = std::max(columns_ - 1, 0);
    }
    if (showProgress) CloseProgressDialog();
}

// --- Stream ---

void AGridedDataCont::Write(AStream& stream) {
    // Read takes the fields in this same order. The offsets carry no count of their own, so the
    // lists must hold at least rows_ and columns_ entries.
    ADataContainer::Write(stream);
    stream.WriteInt(CountParameters());
    stream.WriteInt(rows_);
    stream.WriteInt(columns_);
    for (std::int32_t r = 0; r < rows_; ++r) stream.WriteDouble(rowOffsets_[static_cast<std::size_t>(r)]);
    for (std::int32_t c = 0; c < columns_; ++c) stream.WriteDouble(columnOffsets_[static_cast<std::size_t>(c)]);
    stream.WriteDouble(angle_);
    WriteRealPoint(stream, origin_);
}

void AGridedDataCont::Read(AStream& stream) {
    ADataContainer::Read(stream);
    const int version = stream.GetVersion().DataVersion();
    std::int32_t parameters = 0;
    stream.ReadInt(parameters);
    SetParameterCount(parameters);
    stream.ReadCount(rows_);
    stream.ReadCount(columns_);
    // Every value array holds one value per point.
    const std::int64_t points = static_cast<std::int64_t>(rows_) * columns_;
    // Checked before the offsets are read: values are looked up by row * columns + column, so an
    // array of another length would not fit the grid.
    for (const ARealBlock& array : ValueArrays()) {
        if (array.Count() != points) AStream::FailBadFormat();
    }
    if (version >= kFirstVersionWithOffsets) {
        ReadOffsets(stream, rows_, rowOffsets_);
        ReadOffsets(stream, columns_, columnOffsets_);
    } else {
        // Evenly spaced from the corners (A, B) to (C, D).
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        stream.ReadDouble(a).ReadDouble(b).ReadDouble(c).ReadDouble(d);
        // From b = 0 to d = 30, 4 rows lie 10 apart. A single row or column takes step 0, which
        // avoids dividing by zero and puts it on the first corner.
        const double rowStep = rows_ > 1 ? (d - b) / (rows_ - 1) : 0.0;
        const double columnStep = columns_ > 1 ? (c - a) / (columns_ - 1) : 0.0;
        rowOffsets_.resize(static_cast<std::size_t>(rows_));
        columnOffsets_.resize(static_cast<std::size_t>(columns_));
        for (std::int32_t i = 0; i < rows_; ++i) rowOffsets_[static_cast<std::size_t>(i)] = b + i * rowStep;
        for (std::int32_t i = 0; i < columns_; ++i) columnOffsets_[static_cast<std::size_t>(i)] = a + i * columnStep;
    }
    if (version >= kFirstVersionWithAngle) {
        stream.ReadDouble(angle_);
        ReadRealPoint(stream, origin_);
    } else {
        // Without a stored origin the offsets are absolute positions. The first of each becomes
        // the origin and is then subtracted: columns 100, 110, 120 become origin 100 with offsets
        // 0, 10, 20.
        angle_ = 0.0;
        origin_ = ARealPoint(columnOffsets_.empty() ? 0.0 : columnOffsets_.front(),
                             rowOffsets_.empty() ? 0.0 : rowOffsets_.front());
        for (double& offset : columnOffsets_) offset -= origin_.x;
        for (double& offset : rowOffsets_) offset -= origin_.y;
    }
}

AStreamTag AGridedDataCont::StreamTag() const { return AStreamTag("GrDC"); }
