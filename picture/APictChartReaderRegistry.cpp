/*
 * Maps chart names to reader functions, with names upper-cased on storing and lookup so that case
 * does not matter.
 */
#include "picture/APictChartReaderRegistry.h"

#include <map>

#include "framework/base/AResourceParser.h"

namespace {

std::map<std::string, APictChartReader>& Readers() {
    // A function-local static exists from the first call, so readers can register during static
    // initialisation of other files.
    static std::map<std::string, APictChartReader> readers;
    return readers;
}

}  // namespace

void RegisterPictChartReader(const std::string& chartName, APictChartReader reader) {
    const std::string key = UpperCaseKeyword(chartName);
    // A null reader removes the name; a repeated name replaces the earlier reader.
    if (reader == nullptr) {
        Readers().erase(key);
    } else {
        Readers()[key] = reader;
    }
}

APictChartReader FindPictChartReader(const std::string& chartName) {
    const auto found = Readers().find(UpperCaseKeyword(chartName));
    return found != Readers().end() ? found->second : nullptr;
}

std::vector<std::string> PictChartNames() {
    std::vector<std::string> names;
    // Gives the upper-cased keys in the map's sorted order.
    for (const auto& [name, reader] : Readers()) names.push_back(name);
    return names;
}
