/*
 * Keeps a time table, its settings and a current time, and moves them to and from a stream.
 * Setting the current time stores it, then updates the bound text field and notifies dependents.
 * Period starts are derived and not saved, so RecomputeStarts has to run after the table or its
 * start changes, and after a read. Reading branches on the stream's data version to accept older
 * layouts.
 */
#include "document/layers/ATimeManager.h"

#include "framework/AMenuManager.h"
#include "framework/Commands.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

// Runs during static initialisation, so that a stream can build an empty manager from its tag; the
// tag must equal the one StreamTag returns.
const int gRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return new ATimeManager(); }, AStreamTag("TMgr"));

constexpr int kFactorVersion = 47;
constexpr int kEnabledVersion = 55;
constexpr double kOldFactor = 1.5;

}  // namespace

ATimeManager::ATimeManager() { (void)gRegistered; }

ATimeManager::ATimeManager(bool enabled)
    : fEnabled(enabled), fTimeUnit(5), fPeriods(1), fCurrentTime(ATimeRecord::Now()) {}

void ATimeManager::SetCurrentTime(const ATimeRecord& time) {
    fCurrentTime = time;
    // The field is optional, and calling an unset std::function would throw.
    if (fTimeField) fTimeField(fCurrentTime.Format());
    Changed(kTimeChanged, AsChangeData(this));
}

// Keeps a running total: with start 0 and periods of 2 x 3 and 4 x 1 the starts become 0 and 6.
// Lengths are added as stored, without applying the time unit.
void ATimeManager::RecomputeStarts() {
    double t = fStart.GetValue();
    for (ATimePeriod& period : fPeriods) {
        period.start.SetValue(t);
        t += period.repeatCount * period.length.GetValue();
    }
}

void ATimeManager::SetUpMenus() {
    for (std::int32_t number : {cmd::kTimeTable, cmd::kCurrentTime}) {
        SetMenuCommandVisible(number, fEnabled);
        EnableMenuCommand(number, fEnabled);
    }
    if (!fEnabled) SetMenuCommandSeparatorAfter(cmd::kCurrentTime, false);
}

std::string ATimeManager::NameForMessage() const { return "the time table"; }

// Read takes the fields back in exactly this order, so both methods must change together.
void ATimeManager::Write(AStream& stream) {
    stream.WriteLong(static_cast<std::int32_t>(fPeriods.size()));
    for (const ATimePeriod& period : fPeriods) {
        stream.WriteString(period.name);
        stream.WriteFiniteDouble(period.length.GetValue());
        stream.WriteInt(period.repeatCount);
        stream.WriteInt(period.periodType);
        stream.WriteInt(period.stepCount);
        stream.WriteFiniteDouble(period.factor);
    }
    stream.WriteInt(fTimeUnit);
    stream.WriteFiniteDouble(fStart.GetValue());
    stream.WriteInt(fCurrentSelection);
    stream.WriteBool(fEnabled);
    stream.WriteFiniteDouble(fCurrentTime.GetValue());
}

void ATimeManager::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    std::int32_t count = 0;
    stream.ReadCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        ATimePeriod period;
        double length = 0.0;
        stream.ReadString(period.name);
        stream.ReadFiniteDouble(length);
        period.length.SetValue(length);
        stream.ReadInt(period.repeatCount);
        stream.ReadInt(period.periodType);
        stream.ReadInt(period.stepCount);
        // Streams below version 47 hold no factor, so their rows get 1.5 and not the struct's
        // default of 0.5.
        period.factor = kOldFactor;
        if (version >= kFactorVersion) stream.ReadFiniteDouble(period.factor);
        fPeriods.push_back(std::move(period));
    }
    double start = 0.0;
    stream.ReadInt(fTimeUnit);
    stream.ReadFiniteDouble(start);
    fStart.SetValue(start);
    stream.ReadInt(fCurrentSelection);
    if (version >= kEnabledVersion) {
        bool enabled = false;
        double current = 0.0;
        stream.ReadBool(enabled);
        stream.ReadFiniteDouble(current);
        fEnabled = enabled;
        fCurrentTime.SetValue(current);
    } else {
        fEnabled = false;
        fCurrentTime = ATimeRecord();
    }
}

AStreamTag ATimeManager::StreamTag() const { return AStreamTag("TMgr"); }
