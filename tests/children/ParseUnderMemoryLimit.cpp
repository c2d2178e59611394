// A child process of the expression tests (FormulaMemory in
// tests/expression/AExpressionLimitsTest.cpp): parses and evaluates the sum
// "1+1+...+1" of a million terms with the memory it may take beyond what it
// holds at the start held to the number of megabytes given, and writes what
// the formula ended in: "value 1000000", or "error <message id> <first
// line>" for the language's error.  Exit status 0 when it ended in one of
// those two, 1 for anything else; running out of memory must end in the
// language's error, never in an uncaught exception.
//
// How the memory is held: the sanitized test build reserves terabytes of
// address space for its shadow memory at start, with which no address-space
// limit (RLIMIT_AS) can coexist.  So every allocation through operator new,
// the way the parser and the evaluation take memory, is counted here, and
// one that would take the total held beyond the limit fails with
// std::bad_alloc, as it does when the address space runs out.  Built
// without the address sanitizer, the program also runs in a real address
// space of its present size plus the limit (with room for the counter's
// allocator's own bookkeeping).
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AParseNode.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace {

std::atomic<std::size_t> gHeld{0};
// The most gHeld may reach; the largest size_t while no limit is set.
std::atomic<std::size_t> gLimit{SIZE_MAX};

void* Take(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t taken = malloc_usable_size(block);
    if (gHeld.fetch_add(taken) + taken > gLimit.load()) {
        gHeld.fetch_sub(taken);
        std::free(block);
        throw std::bad_alloc();
    }
    return block;
}

void Give(void* block) noexcept {
    if (block == nullptr) return;
    gHeld.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

// The size of the address space now, in bytes.
std::uint64_t AddressSpace() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    std::uint64_t kilobytes = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmSize:", 7) == 0) kilobytes = std::strtoull(line + 7, nullptr, 10);
    }
    std::fclose(f);
    return kilobytes << 10;
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Take(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Take(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Give(block); }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: parse_under_memory_limit <megabytes>\n", stderr);
        return 2;
    }
    const std::size_t limit = std::strtoull(argv[1], nullptr, 10) << 20;
    constexpr std::int32_t kTerms = 1000000;
    std::string text;
    for (std::int32_t i = 1; i < kTerms; ++i) text += "1+";
    text += "1";

    AExpression expression(nullptr, nullptr);
    expression.SetText(text);
    text.clear();
    text.shrink_to_fit();
    std::string message;
    message.reserve(256);
    AEvaluateContext context(0.0, 0.0, 1);
    GeneralValue result;

    if (!kAddressSanitizer) {
        // Room for malloc's own arenas and the counter's rounding.
        struct rlimit space {};
        space.rlim_cur = space.rlim_max = AddressSpace() + limit + (64u << 20);
        if (setrlimit(RLIMIT_AS, &space) != 0) return 2;
    }
    gLimit = gHeld.load() + limit;
    ERR_Clear();
    const int parsed = expression.Validate(message, 0x7fff, 1);
    if (parsed != 0) expression.Evaluate(context, result);
    gLimit = SIZE_MAX;
    const kit::ErrorRecord error = kit::PendingError();

    if (parsed != 0 && expr::TypeOf(result) == kIntegerType && expr::IntOf(result) == kTerms) {
        std::printf("value %d\n", expr::IntOf(result));
        return 0;
    }
    // The parse, or the compilation of the tree on evaluation, ran out.
    const std::string line = parsed == 0 ? message : error.args[0];
    const bool noMemory =
        line == AParser::kNoMemoryLine || line == "* Bad operands for operator '+'.\n";
    const bool failed = parsed == 0 || expr::TypeOf(result) == kNaNType;
    std::printf("error %d %s", error.messageId, line.c_str());
    return failed && noMemory && error.messageId == AParser::kParseFailedMessage ? 0 : 1;
}
