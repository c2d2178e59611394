/*
 * Saves and restores one chart's settings as a plain sequence of stream values, with nothing in
 * the stream to name a field. Write and Read walk the members in the same order, so a field added,
 * removed or moved in one must change in the other as well. The two string helpers mirror each
 * other in the same way, the count first and then the strings.
 */
#include "framework/APictOIChartInformationRecord.h"

#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

[[maybe_unused]] const int gRegistered = RegisterStreamFactory(
    []() -> XSaveable* { return new APictOIChartInformationRecord(); }, AStreamTag("chrI"));

// Keeps the low 16 bits and reads them as signed: 5 stays 5, 65535 becomes -1.
std::int16_t Low16(std::int32_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

void WriteStrings(AStream& stream, const AStringBlock& strings) {
    stream.WriteLong(strings.Count());
    for (int i = 0; i < strings.Count(); ++i) stream.WriteString(strings[i]);
}

// The count is checked like every count of the stream.
void ReadStrings(AStream& stream, AStringBlock& strings) {
    std::int32_t count = 0;
    stream.ReadCount(count);
    // The block gets its size first, because the loop reads into elements that must already exist.
    strings.SetCount(count);
    for (int i = 0; i < count; ++i) stream.ReadString(strings[i]);
}

}  // namespace

APictOIChartInformationRecord::APictOIChartInformationRecord() = default;

void APictOIChartInformationRecord::Write(AStream& stream) {
    for (std::int16_t value : format) stream.WriteInt(value);
    stream.WriteInt(options);
    stream.WriteInt(columnCount);
    stream.WriteInt(rowCount);
    for (const auto& location : partLocations)
        for (std::int16_t value : location) stream.WriteInt(value);
    for (const auto& axis : bounds)
        for (double value : axis) stream.WriteDouble(value);
    stream.WriteString(title);
    stream.WriteString(xAxisLabel);
    stream.WriteString(yAxisLabel);
    WriteStrings(stream, columnLabels);
    WriteStrings(stream, rowLabels);
    // The list carries its own count and does not depend on rowCount or columnCount.
    stream.WriteLong(valueList.Count());
    for (int i = 0; i < valueList.Count(); ++i) stream.WriteDouble(valueList[i]);
}

void APictOIChartInformationRecord::Read(AStream& stream) {
    // An older record consumes nothing and leaves the members as they are, in a new object the
    // defaults such as the title "Title".
    if (stream.GetVersion().DataVersion() < kFirstFormatVersion) return;
    std::int32_t value = 0;
    for (std::int16_t& field : format) {
        // ReadInt fills a 32-bit variable, so the 16-bit fields go through a temporary, while
        // options and the two counts are read directly.
        stream.ReadInt(value);
        field = Low16(value);
    }
    stream.ReadInt(options);
    stream.ReadInt(columnCount);
    stream.ReadInt(rowCount);
    for (auto& location : partLocations)
        for (std::int16_t& field : location) {
            stream.ReadInt(value);
            field = Low16(value);
        }
    for (auto& axis : bounds)
        for (double& field : axis) stream.ReadDouble(field);
    stream.ReadString(title);
    stream.ReadString(xAxisLabel);
    stream.ReadString(yAxisLabel);
    ReadStrings(stream, columnLabels);
    ReadStrings(stream, rowLabels);
    std::int32_t count = 0;
    stream.ReadCount(count);
    valueList.SetCount(count);
    for (int i = 0; i < count; ++i) stream.ReadDouble(valueList[i]);
}
