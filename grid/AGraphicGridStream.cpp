// The grid in the object stream: body "ggrd" with its value store embedded
// as "gOvr".
#include "grid/AGraphicGrid.h"

#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "meshlayers/AGraphicMesh.h"

#include <cassert>
#include <cmath>

namespace {

// Runs during static initialisation and ties the tag to a factory, so that a reader meeting "ggrd"
// can create an empty grid and then call Read.
const int registered = RegisterStreamFactory([]() -> XSaveable* { return new AGraphicGrid(); }, AStreamTag("ggrd"));

// Stream versions from which block icons are reals and the angle is stored.
constexpr int kRealIconVersion = 29;
constexpr int kAngleVersion = 61;

void WriteLines(AStream& stream, const std::vector<double>& lines) {
    // The count is stored in 16 bits, which is why Write asserts the limit on lines first.
    stream.WriteShort(static_cast<std::int16_t>(lines.size()));
    for (const double line : lines) stream.WriteDouble(line);
}

void ReadLines(AStream& stream, std::vector<double>& lines) {
    std::int16_t count = 0;
    stream.ReadShort(count);
    // Checked before the cast below, which would turn -1 into an enormous size.
    if (count < 0) AStream::FailBadFormat();
    lines.resize(static_cast<std::size_t>(count));
    for (double& line : lines) stream.ReadDouble(line);
}

}  // namespace

std::string AGraphicGrid::NameForMessage() const { return "the grid"; }

// The order of fields is the format: Read takes them in the same sequence, rows before columns.
void AGraphicGrid::Write(AStream& stream) {
    (void)registered;
    assert(fRowLines.size() <= kMaxLines && fColumnLines.size() <= kMaxLines);
    WriteRealRect(stream, fExtent);
    stream.WriteShort(static_cast<std::int16_t>(fBlockCentred));
    stream.WriteFiniteDouble(fAngle);
    WriteLines(stream, fRowLines);
    WriteLines(stream, fColumnLines);
    WriteObject(stream, *fValues);
    WriteFlags(stream);
}

// Reads the shape, angle and values into locals and assigns them at the end, so a read that fails
// on the way leaves those members as they were.
void AGraphicGrid::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    ARealRect extent;
    ReadRealRect(stream, extent);
    std::int16_t centred = 0;
    stream.ReadShort(centred);
    double angle = 0.0;
    // Older streams hold no angle, so nothing may be read here and the grid stays at 0.
    if (version >= kAngleVersion) {
        stream.ReadDouble(angle);
        if (!IsUsableAngle(angle)) AStream::FailBadFormat();
    }
    std::vector<double> rows;
    std::vector<double> columns;
    ReadLines(stream, rows);
    ReadLines(stream, columns);
    auto values = std::make_unique<ACellOverrideValues>();
    ReadObject(stream, *values);
    ADataHandler* integer = ADataHandlerManager::FindByCode(valuetype::kInteger);
    ADataHandler* real = ADataHandlerManager::FindByCode(valuetype::kReal);
    // Supplies whichever of the three tables the stream lacked. The icon table must exist before
    // old icons are converted.
    if (values->HasTable(SelectionTable()) == 0) values->CreateTable(SelectionTable(), integer);
    if (values->HasTable(InactiveTable()) == 0) values->CreateTable(InactiveTable(), integer);
    if (values->HasTable(IconTable()) == 0) values->CreateTable(IconTable(), real);
    if (version < kRealIconVersion) AGraphicMesh::ConvertOldIcons(*values);
    ReadFlags(stream);

    fExtent = extent;
    fBlockCentred = centred;
    fAngle = angle;
    fRowLines = std::move(rows);
    fColumnLines = std::move(columns);
    fValues = std::move(values);
    // The store was newly made above and has to be told its grid.
    fValues->SetGrid(this);
}
