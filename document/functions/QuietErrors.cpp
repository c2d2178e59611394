#include "document/functions/QuietErrors.h"

QuietErrors::QuietErrors() : before_(kit::PendingError()), inError_(ERR_InError()) {
    kit::PendingError() = kit::ErrorRecord();
}

QuietErrors::~QuietErrors() {
    if (!inError_) ERR_Clear();
    kit::PendingError() = before_;
}

bool QuietErrors::Noted() const { return !(kit::PendingError() == kit::ErrorRecord()); }
