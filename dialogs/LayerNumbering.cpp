/*
 * Finds a free name by trying numbered candidates in rising order against the caller's taken test.
 * NumberedName continues the number already at the end of a name, while FirstFreeName appends a
 * new one after a blank. Neither search has an upper limit, so taken must answer false for some
 * candidate or the call does not return.
 */
#include "dialogs/LayerNumbering.h"

#include <charconv>
#include <cstdint>

// The scan stops at index 1, which keeps the first character in the base even when it is a digit.
// "Zone 12" splits into "Zone " and 12, so "Zone 13" is tried first. Leading zeros are lost in the
// conversion: "A007" goes on with "A8". An empty name gives "1".
std::string NumberedName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    std::size_t end = name.size();
    while (end > 1 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    const std::string base = name.substr(0, end);
    std::uint64_t start = 0;
    if (end < name.size()) {
        // Digits past what 64 bits hold count from the largest number.
        const auto [ptr, error] = std::from_chars(name.data() + end, name.data() + name.size(), start);
        // On overflow from_chars leaves start at 0, and without this line the count would begin
        // again at 1.
        if (error != std::errc()) start = UINT64_MAX / 2;
    }
    for (std::uint64_t k = start + 1;; ++k) {
        std::string candidate = base + std::to_string(k);
        if (!taken(candidate)) return candidate;
    }
}

// Digits in the base are not interpreted: when "Layer 2" is taken, the next candidate is "Layer 2
// 1".
std::string FirstFreeName(const std::string& base, const std::function<bool(const std::string&)>& taken) {
    if (!taken(base)) return base;
    for (std::int64_t k = 1;; ++k) {
        std::string candidate = base + " " + std::to_string(k);
        if (!taken(candidate)) return candidate;
    }
}
