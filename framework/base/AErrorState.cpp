/*
 * Hands both calls on to the kit's pending-error functions, moving the texts along; Set comes back
 * to its caller, while Raise does not, so nothing placed after it runs.
 */
#include "framework/base/AErrorState.h"

#include <utility>

void AErrorState::Set(std::int32_t severity, std::int32_t code, std::int32_t messageId,
                      std::string a1, std::string a2, std::string a3, std::string a4) {
    kit::SetPending(severity, code, messageId, std::move(a1), std::move(a2), std::move(a3),
                    std::move(a4));
}

void AErrorState::Raise(std::int32_t severity, std::int32_t code, std::int32_t messageId,
                        std::string a1, std::string a2, std::string a3, std::string a4) {
    kit::Raise(severity, code, messageId, std::move(a1), std::move(a2), std::move(a3),
               std::move(a4));
}
