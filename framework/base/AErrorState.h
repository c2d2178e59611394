// The pending error: severity, code, message id and the four texts that
// replace "@1" to "@4" in the message.  It is the kit's one pending-error
// record; this class only gives the program's names to it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "kit/core/err.h"

class AErrorState {
public:
    // Severities: 0 silent, 1 information, 2 warning, 3 and 4 critical.
    static constexpr std::int32_t kSilent = 0;
    static constexpr std::int32_t kInformation = 1;
    static constexpr std::int32_t kWarning = 2;
    static constexpr std::int32_t kCritical = 3;
    // The user cancelled or refused.
    static constexpr std::int16_t kCancelled = -998;

    static kit::ErrorRecord& Record() { return kit::PendingError(); }

    static std::int32_t Severity() { return Record().severity; }
    static std::int16_t Code() { return Record().code; }
    static std::uint16_t MessageId() { return Record().messageId; }
    // Argument 1 to 4.
    static const std::string& Argument(int n) { return Record().args[n - 1]; }

    static void SetSeverity(std::int32_t severity) { Record().severity = severity; }
    static void SetCode(std::int32_t code) { Record().code = static_cast<std::int16_t>(code); }
    static void SetMessageId(std::int32_t id) {
        Record().messageId = static_cast<std::uint16_t>(id);
    }
    static void SetArgument(int n, std::string text) { Record().args[n - 1] = std::move(text); }

    // Fills the record (arguments left out are empty) without raising.
    static void Set(std::int32_t severity, std::int32_t code, std::int32_t messageId,
                    std::string a1 = {}, std::string a2 = {}, std::string a3 = {},
                    std::string a4 = {});
    // Fills the record and raises it.
    [[noreturn]] static void Raise(std::int32_t severity, std::int32_t code,
                                   std::int32_t messageId, std::string a1 = {},
                                   std::string a2 = {}, std::string a3 = {},
                                   std::string a4 = {});
    // Raises the record as it stands.
    [[noreturn]] static void Fail() { ERR_FailSilent(); }
    // Empties all seven fields.
    static void Clear() { ERR_Clear(); }
    static bool IsSilentCancel() { return Severity() == kSilent && Code() == kCancelled; }
};
