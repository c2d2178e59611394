/*
 * Saves and restores a window's settings: the chart, the column flag, the current page, a range
 * and the selected series. Write and Read pass the fields in the same order, so a change to one
 * needs the same change in the other. The series go last, as a count followed by that many
 * numbers.
 */
#include "infolayers/ADataValuesWindowInformationRecord.h"

#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

const int gRegistered = RegisterStreamFactory(
    []() -> XSaveable* { return new ADataValuesWindowInformationRecord(); }, AStreamTag("dvwI"));

}  // namespace

ADataValuesWindowInformationRecord::ADataValuesWindowInformationRecord() = default;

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
    // Data older than these settings holds none of them, so nothing is read and the members keep
    // their values.
    if (stream.GetVersion().DataVersion() < kFirstVersionWithSettings) return;
    chart_.Read(stream);
    bool columns = true;
    stream.ReadBool(columns);
    dataInColumns_ = columns ? 1 : 0;
    stream.ReadInt(currentPage_);
    stream.ReadInt(rangeFirst_);
    stream.ReadInt(rangeLast_);
    std::int32_t count = 0;
    stream.ReadCount(count);
    selectedSeries_.SetCount(count);
    for (std::int32_t i = 0; i < count; ++i) stream.ReadInt(selectedSeries_[i]);
}

AStreamTag ADataValuesWindowInformationRecord::StreamTag() const { return AStreamTag("dvwI"); }
