// Parsing template texts into kept items, for the tests of the template
// language.
#pragma once

#include "export/AExportItem.h"
#include "export/ParseExportTemplate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace exporttest {

// Runs the template parser on a text and keeps the result, the messages and the items in the order
// received, each with its depth at the same index. Parse fills a Parsed through the parser's
// callback; Kinds and At read it.
struct Parsed {
    int result = 0;
    std::string errors;
    std::vector<std::unique_ptr<AExportItem>> items;
    std::vector<std::int32_t> depths;

    std::vector<std::int32_t> Kinds() const {
        std::vector<std::int32_t> kinds;
        for (const auto& item : items) kinds.push_back(item->ItemKind());
        return kinds;
    }
    template <class T>
    T& At(std::size_t index) const {
        // Both at() and the reference cast throw, so a wrong index or class fails the test.
        return dynamic_cast<T&>(*items.at(index));
    }
};

inline Parsed Parse(const std::string& text) {
    Parsed parsed;
    // Shows that the parser clears old messages itself.
    parsed.errors = "not emptied";
    parsed.result = ParseExportTemplate(
        text, &parsed,
        [](void* receiver, AExportItem* item, std::int32_t depth) {
            auto* into = static_cast<Parsed*>(receiver);
            // The unique_ptr takes over the item the parser hands out.
            into->items.emplace_back(item);
            into->depths.push_back(depth);
        },
        parsed.errors);
    return parsed;
}

}  // namespace exporttest
