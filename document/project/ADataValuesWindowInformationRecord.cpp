/*
 * Copies a values window's settings between records and carries them through a project stream. The
 * registered factory makes a blank record for the tag and Read fills it. Write and Read must name
 * the same fields in the same order, because nothing in the stream marks where one field ends.
 */
#include "document/project/ADataValuesWindowInformationRecord.h"

#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

// The constant exists for its initializer, which registers the factory at program start. The tag
// must stay equal to the one StreamTag answers.
const int gRegistered = RegisterStreamFactory(
    []() -> XSaveable* { return new ADataValuesWindowInformationRecord(); }, AStreamTag("dvwI"));

}  // namespace

ADataValuesWindowInformationRecord::ADataValuesWindowInformationRecord() = default;

void ADataValuesWindowInformationRecord::CopyFrom(const ADataValuesWindowInformationRecord& other) {
    if (&other == this) return;
    chart_.format = other.chart_.format;
    chart_.options = other.chart_.options;
    chart_.columnCount = other.chart_.columnCount;
    chart_.rowCount = other.chart_.rowCount;
    chart_.partLocations = other.chart_.partLocations;
    chart_.bounds = other.chart_.bounds;
    chart_.title = other.chart_.title;
    chart_.xAxisLabel = other.chart_.xAxisLabel;
    chart_.yAxisLabel = other.chart_.yAxisLabel;
    chart_.columnLabels = other.chart_.columnLabels;
    chart_.rowLabels = other.chart_.rowLabels;
    chart_.valueList = other.chart_.valueList;
    dataInColumns_ = other.dataInColumns_;
    currentPage_ = other.currentPage_;
    rangeFirst_ = other.rangeFirst_;
    rangeLast_ = other.rangeLast_;
    selectedSeries_ = other.selectedSeries_;
}

void ADataValuesWindowInformationRecord::Write(AStream& stream) {
    chart_.Write(stream);
    stream.WriteBool(dataInColumns_ != 0);
    stream.WriteInt(currentPage_);
    stream.WriteInt(rangeFirst_);
    stream.WriteInt(rangeLast_);
    stream.WriteLong(selectedSeries_.Count());
    for (std::int32_t series : selectedSeries_) stream.WriteInt(series);
}

void ADataValuesWindowInformationRecord::Read(AStream& stream) {
    // Returns before anything is taken from the stream, so the record keeps the values it already
    // holds.
    if (stream.GetVersion().DataVersion() < kFirstVersionWithSettings) return;
    chart_.Read(stream);
    bool columns = true;
    stream.ReadBool(columns);
    // The stream holds a bool but the member an integer, kept at 0 or 1.
    dataInColumns_ = columns ? 1 : 0;
    stream.ReadInt(currentPage_);
    stream.ReadInt(rangeFirst_);
    stream.ReadInt(rangeLast_);
    std::int32_t count = 0;
    stream.ReadCount(count);
    // The block gets its size first, because the loop reads straight into its elements. Selected
    // series 0 and 2 are stored as the count 2, then 0 and 2.
    selectedSeries_.SetCount(count);
    for (std::int32_t i = 0; i < count; ++i) stream.ReadInt(selectedSeries_[i]);
}

AStreamTag ADataValuesWindowInformationRecord::StreamTag() const { return AStreamTag("dvwI"); }
