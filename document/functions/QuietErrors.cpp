#include "document/functions/QuietErrors.h"

#include <utility>

namespace {

// Whether the record is the empty one, without making an empty record to
// compare with.
bool IsEmpty(const kit::ErrorRecord& record) {
    if (record.severity != 0 || record.code != 0 || record.messageId != 0) return false;
    for (const std::string& arg : record.args) {
        if (!arg.empty()) return false;
    }
    return true;
}

// Empties the record in place, keeping its strings' storage.
void Empty(kit::ErrorRecord& record) {
    record.severity = 0;
    record.code = 0;
    record.messageId = 0;
    for (std::string& arg : record.args) arg.clear();
}

}  // namespace

// The pending record is moved aside and back rather than copied: a
// function of a layer kind runs in this frame on every call.
QuietErrors::QuietErrors() : before_(std::move(kit::PendingError())), inError_(ERR_InError()) {
    Empty(kit::PendingError());
}

QuietErrors::~QuietErrors() {
    // Only the mark needs clearing; the record is put back below.
    if (!inError_ && ERR_InError()) ERR_Clear();
    kit::PendingError() = std::move(before_);
}

bool QuietErrors::Noted() const { return !IsEmpty(kit::PendingError()); }
