// The settings of a values window that its layer saves with the project: the
// chart settings, whether the chart takes its series from columns or rows,
// the page shown, the chart's range of points and the selected series.
// Saved under "dvwI".
#pragma once

#include <cstdint>

#include "framework/APictOIChartInformationRecord.h"
#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

class ADataValuesWindowInformationRecord : public AObject, public XSaveable {
public:
    // Files older than this keep the defaults.
    static constexpr int kFirstVersionWithSettings = 66;

    ADataValuesWindowInformationRecord();

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // Every setting of another record, the chart's included.
    void CopyFrom(const ADataValuesWindowInformationRecord& other);

    APictOIChartInformationRecord& GetChart() { return chart_; }
    const APictOIChartInformationRecord& GetChart() const { return chart_; }
    std::int32_t GetDataInColumns() const { return dataInColumns_; }
    void SetDataInColumns(std::int32_t flag) { dataInColumns_ = flag != 0 ? 1 : 0; }
    std::int32_t GetCurrentPage() const { return currentPage_; }
    void SetCurrentPage(std::int32_t page) { currentPage_ = page; }
    std::int32_t GetRangeFirst() const { return rangeFirst_; }
    std::int32_t GetRangeLast() const { return rangeLast_; }
    void SetRange(std::int32_t first, std::int32_t last) {
        rangeFirst_ = first;
        rangeLast_ = last;
    }
    // Indices from 0 of the selected data columns (or rows).
    ABlock<std::int32_t>& GetSelectedSeries() { return selectedSeries_; }
    const ABlock<std::int32_t>& GetSelectedSeries() const { return selectedSeries_; }

private:
    APictOIChartInformationRecord chart_;
    std::int32_t dataInColumns_ = 1;
    std::int32_t currentPage_ = 0;
    std::int32_t rangeFirst_ = 0;
    std::int32_t rangeLast_ = 0;
    ABlock<std::int32_t> selectedSeries_;
};
