/*
 * Fills the shared error record and, for Raise, starts the failure. Raise calls Set first because
 * ERR_FailSilent takes no arguments: the record alone carries the details.
 */
#include "framework/AErrorState.h"

#include <utility>

void AErrorState::Set(std::int32_t severity, std::int32_t code, std::int32_t messageId,
                      std::string a1, std::string a2, std::string a3, std::string a4) {
    kit::ErrorRecord& r = Record();
    r.severity = severity;
    // The code keeps only its low 16 bits, so 70000 would be stored as 4464.
    r.code = static_cast<std::int16_t>(code);
    r.messageId = static_cast<std::uint16_t>(messageId);
    r.args[0] = std::move(a1);
    r.args[1] = std::move(a2);
    r.args[2] = std::move(a3);
    r.args[3] = std::move(a4);
}

void AErrorState::Raise(std::int32_t severity, std::int32_t code, std::int32_t messageId,
                        std::string a1, std::string a2, std::string a3, std::string a4) {
    Set(severity, code, messageId, std::move(a1), std::move(a2), std::move(a3), std::move(a4));
    ERR_FailSilent();
}
