#include "document/layers/ATransformRecord.h"

void ATransformRecord::Keep(AObject*& record, std::function<void()> restore) {
    if (auto* kept = dynamic_cast<ATransformRecord*>(record)) {
        kept->fRestore = std::move(restore);
        return;
    }
    // A record of another kind is the caller's: it is not replaced.
    if (record == nullptr) record = new ATransformRecord(std::move(restore));
}

bool ATransformRecord::Restore(AObject* record) {
    auto* kept = dynamic_cast<ATransformRecord*>(record);
    if (kept == nullptr || !kept->fRestore) return false;
    kept->fRestore();
    return true;
}
