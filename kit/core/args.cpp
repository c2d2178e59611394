/*
 * Keeps its own copies of the argument texts, so the caller's vector need not outlive ARGS_Init; a
 * null vector leaves none kept.
 */
#include "kit/core/args.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> gArguments;

}  // namespace

void ARGS_Init(int count, const char* const* vector) {
    gArguments.clear();
    for (int i = 0; i < count && vector != nullptr && vector[i] != nullptr; ++i) {
        gArguments.emplace_back(vector[i]);
    }
}

int ARGS_GetNum() { return static_cast<int>(gArguments.size()); }
