// Error frames of the kit.
//
// Raising stores the pending error (severity, code, message id and up to four
// argument texts) and throws kit::Failure.  A catching frame is an ordinary
// try/catch: it calls ERR_Catched, cleans up, and then either ends the error
// with ERR_Recover (the pending record stays until the main loop reports and
// clears it) or passes it outwards with ERR_Propagate.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace kit {

// The pending error.  The program reads and fills this record; a Failure
// carries a copy of it as it was when the error was raised.
struct ErrorRecord {
    std::int32_t severity = 0;
    std::int16_t code = 0;
    std::uint16_t messageId = 0;
    std::string args[4];

    bool operator==(const ErrorRecord&) const = default;
};

class Failure : public std::exception {
public:
    explicit Failure(ErrorRecord record);
    const ErrorRecord& Record() const noexcept { return record_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    ErrorRecord record_;
    std::string text_;
};

// A start of the kit that cannot work (no display and no script, a script
// that cannot be read or parsed); kit::RunMain reports it in one line.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one pending-error record of the process.
ErrorRecord& PendingError();

// Fills the pending error without raising.  Arguments left out are empty.
void SetPending(int severity, int code, int messageId, std::string a1 = {},
                std::string a2 = {}, std::string a3 = {}, std::string a4 = {});

// Fills the pending error and throws.  Arguments left out are empty.
[[noreturn]] void Raise(int severity, int code, int messageId,
                        std::string a1 = {}, std::string a2 = {},
                        std::string a3 = {}, std::string a4 = {});

// One line describing an error record, for logs and last-resort reports.
std::string DescribeError(const ErrorRecord& record);

// The error that an allocation which found no memory (std::bad_alloc)
// becomes in the catching frames: critical, with the program's message
// that there is not enough memory for the operation.
inline constexpr int kOutOfMemorySeverity = 3;
inline constexpr int kOutOfMemoryCode = -108;
inline constexpr int kOutOfMemoryMessage = 9;

// Makes the pending error the memory error, without allocating.
void NoteOutOfMemory() noexcept;

// Whether the record is the memory error.
bool IsOutOfMemory(const ErrorRecord& record);

// Runs the body as the outermost frame: an error that escapes every inner
// frame is reported once on standard error and answers exit status 1.
int RunOutermost(const std::function<int()>& body);

}  // namespace kit

// The head of the frame chain.  With exceptions it is only a handle that the
// program keeps.
using ERR_Chain = void*;

ERR_Chain ERR_Master();
void ERR_Init();

// Throws kit::Failure for the pending error that the caller has filled.
[[noreturn]] void ERR_FailSilent();

// Marks the catching frame active; call first in a catch block.
void ERR_Catched();

// Ends the error in this frame.  The pending record stays set.
void ERR_Recover();

// Passes the error being handled to the enclosing frame.  Outside a catch
// block it raises the pending error afresh.
[[noreturn]] void ERR_Propagate();

// Whether an error is pending (raised and not yet cleared).
bool ERR_InError();

// Clears the pending error record: all seven fields and the pending mark.
void ERR_Clear();

namespace kit {

// How a catching frame ends the error that it caught.
enum class FrameEnd {
    Recover,    // the error ends here (ERR_Recover); the pending record stays
    Propagate,  // the error passes to the enclosing frame (ERR_Propagate)
};

namespace detail {

// The end of a catching frame that caught an error: the clean-up, then the
// error ends here or passes on as the clean-up answers.
template <class OnFailure>
bool EndCaught(const ErrorRecord& record, OnFailure& onFailure) {
    ERR_Catched();
    FrameEnd end = FrameEnd::Recover;
    auto cleanUp = [&]() -> decltype(auto) {
        if constexpr (std::is_invocable_v<OnFailure&, const ErrorRecord&>) {
            return onFailure(record);
        } else {
            return onFailure();
        }
    };
    if constexpr (std::is_void_v<decltype(cleanUp())>) {
        cleanUp();
    } else {
        end = cleanUp();
    }
    if (end == FrameEnd::Propagate) ERR_Propagate();
    ERR_Recover();
    return false;
}

}  // namespace detail

// A catching frame: runs `body`; when it raises, calls ERR_Catched, then
// `onFailure` (the frame's clean-up, taking nothing or the error record),
// and ends the error as `onFailure` answers (a clean-up that answers
// nothing recovers).  Answers true when the body ran through, false when
// the error ended here.
//
// An allocation that found no memory is caught as the memory error (see
// kOutOfMemoryMessage): the clean-up runs as for any error, and where it
// passes the error on, the allocation's failure itself passes on, so that
// the frames that end only the language's errors (a quiet evaluation's)
// leave it to the command's frames, which report it.
template <class Body, class OnFailure>
bool CatchFrame(Body&& body, OnFailure&& onFailure) {
    try {
        body();
        return true;
    } catch (const Failure& failure) {
        return detail::EndCaught(failure.Record(), onFailure);
    } catch (const std::bad_alloc&) {
        NoteOutOfMemory();
        return detail::EndCaught(PendingError(), onFailure);
    }
}

// A catching frame that ends every error of its body.
template <class Body>
bool CatchFrame(Body&& body) {
    return CatchFrame(std::forward<Body>(body), [] {});
}

// A frame for work that cannot report (a destructor's, or clean-up while
// another error is handled): an error of the body ends here, and the
// pending error, its record and its mark, is what it was before.
template <class Body>
void QuietFrame(Body&& body) {
    const ErrorRecord pending = PendingError();
    const bool inError = ERR_InError();
    if (CatchFrame(std::forward<Body>(body))) return;
    if (!inError) ERR_Clear();
    PendingError() = pending;
}

}  // namespace kit
