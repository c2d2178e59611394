// The project's model time: the time table (periods from a start time in one
// time unit), the current time that expressions are evaluated at and the
// current entry of the time selection.  Saved with the stream tag "TMgr".
#pragma once

#include "expression/ATimeRecord.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One row of the time table; it spans repeat count x length.
struct ATimePeriod {
    std::string name;
    ATimeIntervalRecord length{1.0};
    std::int32_t repeatCount = 1;
    std::int32_t periodType = 0;
    double factor = 0.5;
    std::int32_t stepCount = 10;
    ATimeRecord start{0.0};
};

class ATimeManager : public AObject, public XSaveable {
public:
    // What dependents receive when the current time changes.
    static constexpr std::int32_t kTimeChanged = 5300;

    // Empty: no periods, every value 0 (the stream factory's form).
    ATimeManager();
    // A new project's: one default period, time unit 5, start 0, the current
    // time now, enabled as the preferences say.
    explicit ATimeManager(bool enabled);

    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    std::int32_t GetTimeUnit() const { return fTimeUnit; }
    void SetTimeUnit(std::int32_t unit) { fTimeUnit = unit; }
    const ATimeRecord& GetStart() const { return fStart; }
    void SetStart(const ATimeRecord& start) { fStart = start; }
    std::vector<ATimePeriod>& Periods() { return fPeriods; }
    const std::vector<ATimePeriod>& Periods() const { return fPeriods; }
    std::int32_t GetCurrentSelection() const { return fCurrentSelection; }
    void SetCurrentSelection(std::int32_t selection) { fCurrentSelection = selection; }

    ATimeRecord GetCurrentTime() const { return fCurrentTime; }
    // Stores the time, shows it in the bound time field and tells the
    // dependents (kTimeChanged with the manager).
    void SetCurrentTime(const ATimeRecord& time);
    // Binds the main window's time field (its text setter), or none.
    void SetTimeField(std::function<void(const std::string&)> field) { fTimeField = std::move(field); }
    // Each period starts where the one before ends, the first at the start.
    void RecomputeStarts();
    // Shows the time table and current time commands only when enabled.
    void SetUpMenus();

    // "the time table".
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

private:
    bool fEnabled = false;
    std::int32_t fTimeUnit = 0;
    ATimeRecord fStart{0.0};
    std::vector<ATimePeriod> fPeriods;
    std::int32_t fCurrentSelection = 0;
    ATimeRecord fCurrentTime{0.0};
    std::function<void(const std::string&)> fTimeField;
};
