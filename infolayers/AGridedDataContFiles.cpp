// The gridded data file.  A header of rows, columns and parameters (and an
// angle in radians, optional, on the same line), or only the parameters
// when a grid layer named as the reference grid gives the lines; then the
// first row's y and the distances to the next rows, one a line, the first
// column's x and the distances to the next columns; then one block of
// values per parameter, one line per row.  Lines starting with "#" and empty
// lines are skipped in front of each section.
//
// Every number is read before the container or the layer is touched: a
// file that fails, a break and an empty count leave both as they were.
#include "infolayers/AGridedDataCont.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/XGraphicGridAccess.h"
#include "framework/base/ATextNumberReader.h"
#include "framework/base/XProgress.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/DataFileSupport.h"

namespace {

using datafiles::RaiseUnreadable;
using datafiles::ReportEmptyCount;

// Room set aside before reading, at most: a grid larger than the file
// holds grows its arrays while reading instead.
constexpr std::size_t kMostReserved = 1 << 16;
// The break is looked at every this many rows.
constexpr std::int32_t kBreakStep = 64;

constexpr const char* kImportFile = "import file";
constexpr const char* kReferenceGrid = "reference grid";

// The grid's shape as the header or the reference grid gives it.
struct GridHeader {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t parameters = 0;
    double angle = 0.0;
    ARealPoint origin;
    std::int32_t blockCentred = 0;
    XGraphicGridAccess* grid = nullptr;
};

// A number that places the grid: a position, a distance or the angle.  One
// that is no finite number cannot place points and fails the file.
void CheckPlacing(double value) {
    if (!std::isfinite(value)) RaiseUnreadable();
}

// A count that is missing, not a number, 0 or below reads as 0.
std::int32_t Count(ATextNumberReader& reader) {
    std::int32_t value = 0;
    return reader.Integer(value) && value > 0 ? value : 0;
}

// Blanks and tabs after the counts; any other character on the line starts
// the angle.  The line end stays in the input.
double AngleOnHeaderLine(ATextNumberReader& reader) {
    while (reader.Peek() == ' ' || reader.Peek() == '\t') reader.Take();
    const int next = reader.Peek();
    if (next == '\n' || next == '\r' || next == std::char_traits<char>::eof()) return 0.0;
    double angle = 0.0;
    if (!reader.Real(angle)) RaiseUnreadable();
    CheckPlacing(angle);
    return angle;
}

// Reads the header from the file; false after an empty count (reported).
bool ReadFileHeader(ATextNumberReader& reader, GridHeader& header, const ADataImportInfo* info) {
    header.rows = Count(reader);
    header.columns = header.rows > 0 ? Count(reader) : 0;
    header.parameters = header.columns > 0 ? Count(reader) : 0;
    if (header.rows == 0 || header.columns == 0 || header.parameters == 0) {
        ReportEmptyCount(kImportFile, header.rows == 0 ? "rows" : (header.columns == 0 ? "columns" : "parameters"));
        return false;
    }
    header.angle = AngleOnHeaderLine(reader);
    header.blockCentred = info != nullptr ? info->IsBlockCentred() : 0;
    return true;
}

// Takes the shape from the grid layer the record names, then reads the
// parameters; false after an empty count or without such a grid (reported).
bool ReadReferenceHeader(ATextNumberReader& reader, GridHeader& header, ALayer* layer, const ADataImportInfo& info) {
    ALayerManager* manager = layer->GetLayerManager();
    ALayer* reference = manager != nullptr ? manager->FindLayerByName(info.GetLayerName()) : nullptr;
    header.grid = reference != nullptr ? reference->GetGraphicGridAccess() : nullptr;
    if (header.grid == nullptr) {
        ReportEmptyCount("reference layer", "grid");
        return false;
    }
    const ARealRect extent = header.grid->GetExtent();
    header.origin = ARealPoint(extent.x, extent.y);
    header.angle = header.grid->GetAngle();
    header.rows = header.grid->CountRowLines();
    header.columns = header.grid->CountColumnLines();
    // The lines are the blocks' edges: values stand at the block centres.
    header.blockCentred = header.grid->IsNotBlockCentred();
    if (header.rows <= 0 || header.columns <= 0) {
        ReportEmptyCount(kReferenceGrid, header.rows <= 0 ? "rows" : "columns");
        return false;
    }
    header.parameters = Count(reader);
    if (header.parameters == 0) {
        ReportEmptyCount(kImportFile, "parameters");
        return false;
    }
    return true;
}

// The first position, then count - 1 distances, one a line, summed into
// offsets from the first.
std::vector<double> ReadOffsets(ATextNumberReader& reader, std::int32_t count, double& first) {
    reader.SkipComments();
    if (!reader.Real(first)) RaiseUnreadable();
    CheckPlacing(first);
    reader.SkipComments();
    std::vector<double> offsets{0.0};
    offsets.reserve(std::min(static_cast<std::size_t>(count), kMostReserved));
    double sum = 0.0;
    for (std::int32_t i = 1; i < count; ++i) {
        double distance = 0.0;
        if (!reader.Real(distance)) RaiseUnreadable();
        sum += distance;
        CheckPlacing(sum);
        offsets.push_back(sum);
        reader.SkipLine();
    }
    return offsets;
}

// The middles of neighbouring offsets, in place: one fewer.
void ToCentres(std::vector<double>& offsets) {
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i) offsets[i] = (offsets[i] + offsets[i + 1]) / 2.0;
    if (!offsets.empty()) offsets.pop_back();
}

}  // namespace

ADataImportInfo* AGridedDataCont::Import(std::istream& in, ALayer* layer, ADataImportInfo* info, ARealRect& bounds,
                                         XProgress* progress) {
    ATextNumberReader reader(in);
    reader.SkipComments();
    GridHeader header;
    const bool fromFile = info == nullptr || info->GeometryFromFile() != 0;
    if (fromFile ? !ReadFileHeader(reader, header, info) : !ReadReferenceHeader(reader, header, layer, *info)) {
        return nullptr;
    }
    // Block boundaries in the file: one line more each way than points.
    const bool edgesInFile = fromFile && header.blockCentred != 0;
    const std::int64_t lineRows = header.rows + (edgesInFile ? 1 : 0);
    const std::int64_t lineColumns = header.columns + (edgesInFile ? 1 : 0);
    if (lineRows * lineColumns > std::numeric_limits<std::int32_t>::max()) RaiseUnreadable();

    std::vector<double> rowOffsets;
    std::vector<double> columnOffsets;
    if (fromFile) {
        rowOffsets = ReadOffsets(reader, static_cast<std::int32_t>(lineRows), header.origin.y);
        columnOffsets = ReadOffsets(reader, static_cast<std::int32_t>(lineColumns), header.origin.x);
    } else {
        for (std::int32_t i = 0; i < header.rows; ++i) rowOffsets.push_back(header.grid->GetRowLine(i));
        for (std::int32_t i = 0; i < header.columns; ++i) columnOffsets.push_back(header.grid->GetColumnLine(i));
    }
    if (header.blockCentred != 0) {
        ToCentres(rowOffsets);
        ToCentres(columnOffsets);
    }
    const auto rows = static_cast<std::int32_t>(rowOffsets.size());
    const auto columns = static_cast<std::int32_t>(columnOffsets.size());
    const std::size_t points = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);

    // The grid's corners, turned by its angle, within the coordinates a
    // project keeps.
    if (!rowOffsets.empty() && !columnOffsets.empty()) {
        const auto [rowLow, rowHigh] = std::minmax_element(rowOffsets.begin(), rowOffsets.end());
        const auto [columnLow, columnHigh] = std::minmax_element(columnOffsets.begin(), columnOffsets.end());
        const double c = std::cos(header.angle);
        const double s = std::sin(header.angle);
        for (const double dx : {*columnLow, *columnHigh}) {
            for (const double dy : {*rowLow, *rowHigh}) {
                const ARealPoint corner(header.origin.x + dx * c - dy * s, header.origin.y + dx * s + dy * c);
                if (!corner.IsStorable()) datafiles::RaiseFarOut("The grid of the import file", corner);
            }
        }
    }
    datafiles::Phase(progress, 0.0, rows - 1, 45.0);
    std::vector<std::vector<double>> blocks;
    for (std::int32_t k = 0; k < header.parameters; ++k) {
        reader.SkipComments();
        if (reader.Peek() == std::char_traits<char>::eof()) break;
        std::vector<double>& block = blocks.emplace_back();
        block.reserve(std::min(points, kMostReserved));
        for (std::int32_t r = 0; r < rows; ++r) {
            datafiles::Step(progress);
            if (r % kBreakStep == 0) datafiles::CheckBreak(progress);
            for (std::int32_t c = 0; c < columns; ++c) {
                double value = 0.0;
                if (!reader.Real(value)) RaiseUnreadable();
                block.push_back(value);
            }
            reader.SkipLine();
        }
    }
    if (blocks.empty()) RaiseUnreadable();
    // Blocks past the header's count of parameters are not read.
    const std::int64_t notRead = reader.CountLinesLeft();
    datafiles::Phase(progress, 0.0, rows - 1, 45.0);
    SetPlacement(header.origin, header.angle);
    SetGrid(layer, rowOffsets, columnOffsets, blocks, nullptr);
    datafiles::Phase(progress, 0.0, 1.0, 5.0);
    layer->InvalidateAll();
    bounds = Bounds();
    if (notRead > 0) datafiles::ReportLinesNotRead(notRead, header.parameters, "parameters");
    return info;
}
