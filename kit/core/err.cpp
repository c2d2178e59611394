/*
 * Holds the process's one pending error and throws copies of it as kit::Failure. SetPending only
 * fills the record; Raise fills it and goes through ERR_FailSilent, which sets the in-error mark
 * and throws. Catching resets neither record nor mark: both stay until ERR_Clear. These globals
 * have no lock.
 */
#include "kit/core/err.h"

#include <cstdio>
#include <utility>

namespace kit {
namespace {

ErrorRecord gPending;
bool gInError = false;
int gChainHead = 0;

std::string Describe(const ErrorRecord& r) {
    std::string text = "error: severity " + std::to_string(r.severity) + ", code " +
                       std::to_string(r.code) + ", message " + std::to_string(r.messageId);
    for (int i = 0; i < 4; ++i) {
        // Empty arguments are skipped but the others keep their number: with only the second set
        // to x, the text gains @2 "x".
        if (!r.args[i].empty()) text += ", @" + std::to_string(i + 1) + " \"" + r.args[i] + "\"";
    }
    return text;
}

}  // namespace

// The text is built from record_, not from the moved-from parameter; this relies on record_ being
// declared before text_.
Failure::Failure(ErrorRecord record) : record_(std::move(record)), text_(Describe(record_)) {}

ErrorRecord& PendingError() { return gPending; }

std::string DescribeError(const ErrorRecord& record) { return Describe(record); }

void SetPending(int severity, int code, int messageId, std::string a1, std::string a2,
                std::string a3, std::string a4) {
    gPending.severity = severity;
    gPending.code = static_cast<std::int16_t>(code);
    gPending.messageId = static_cast<std::uint16_t>(messageId);
    gPending.args[0] = std::move(a1);
    gPending.args[1] = std::move(a2);
    gPending.args[2] = std::move(a3);
    gPending.args[3] = std::move(a4);
}

void Raise(int severity, int code, int messageId, std::string a1, std::string a2,
           std::string a3, std::string a4) {
    SetPending(severity, code, messageId, std::move(a1), std::move(a2), std::move(a3),
               std::move(a4));
    ERR_FailSilent();
}

void NoteOutOfMemory() noexcept {
    gPending.severity = kOutOfMemorySeverity;
    gPending.code = static_cast<std::int16_t>(kOutOfMemoryCode);
    gPending.messageId = static_cast<std::uint16_t>(kOutOfMemoryMessage);
    // Emptying a string never allocates.
    for (std::string& argument : gPending.args) argument.clear();
    // Set by hand, because a std::bad_alloc does not come through ERR_FailSilent.
    gInError = true;
}

bool IsOutOfMemory(const ErrorRecord& record) {
    return record.code == kOutOfMemoryCode && record.messageId == kOutOfMemoryMessage;
}

int RunOutermost(const std::function<int()>& body) {
    try {
        return body();
    } catch (const Failure& failure) {
        // Failure derives from std::exception, so its handler must come first to be chosen.
        std::fprintf(stderr, "velmo: unhandled %s\n", failure.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmo: unhandled exception: %s\n", e.what());
    }
    return 1;
}

}  // namespace kit

ERR_Chain ERR_Master() { return &kit::gChainHead; }

void ERR_Init() { ERR_Clear(); }

void ERR_FailSilent() {
    kit::gInError = true;
    throw kit::Failure(kit::gPending);
}

void ERR_Catched() {}

// Record and mark are left alone, so ERR_InError stays true after a recovered error until
// ERR_Clear.
void ERR_Recover() {}

void ERR_Propagate() {
    // A bare throw passes on the very exception being handled: a std::bad_alloc stays one, and a
    // Failure keeps its own record even if the pending one has changed since.
    if (std::current_exception()) throw;
    ERR_FailSilent();
}

bool ERR_InError() { return kit::gInError; }

void ERR_Clear() {
    kit::gPending = kit::ErrorRecord{};
    kit::gInError = false;
}
