/*
 * Gives a name-resolving context its fallback behaviour, so that a derived class overrides only
 * what it supports. Lookup and the numeric shortcuts decline by returning null, zero or false, and
 * the hooks around a call do nothing. Renaming is the part that does real work: the test for an
 * occurrence and the replacement share one bounded text search, so given the same text and range
 * they agree on the place.
 */
#include "expression/AFunctionContext.h"

AFunctionContext::~AFunctionContext() = default;

XFunctionAware* AFunctionContext::ResolvePrefix(void**, const std::string&) { return nullptr; }

std::int32_t AFunctionContext::ArgumentFlags(const std::string&) { return 0; }

// Declining leaves the descriptor, handler, type and message as they were, so the null return is
// the only sign of it.
AFunctionContext* AFunctionContext::FindFunction(const std::string&, ParseNodeBlock&, std::int32_t, std::int32_t,
                                                 void**, ADataHandler**, std::int32_t*, std::string&) {
    return nullptr;
}

void AFunctionContext::PrepareSuffix(const std::string&, GeneralValueList&, void**, AEvaluateContext&) {}

void AFunctionContext::CallFunction(const std::string&, GeneralValueList&, void*, AEvaluateContext&,
                                    GeneralValue&) {}

void AFunctionContext::ListFunctions(AObjectBlock&, std::int32_t) {}

void AFunctionContext::CategoryName(std::string& out) { out = "Functions"; }

int AFunctionContext::IsSingleTermCall() { return 1; }

int AFunctionContext::IsConstantCall(void*) { return 0; }

int AFunctionContext::ArgumentIsEvaluated(std::int32_t, void*) { return 1; }

void AFunctionContext::EnterArguments(const std::string&, AEvaluateContext&, void*, ParseNodeBlock&) {}

void AFunctionContext::LeaveArguments(const std::string&, AEvaluateContext&, void*, ParseNodeBlock&) {}

// Frees nothing and leaves the word set; a context that keeps something owned in the descriptor
// has to override this.
void AFunctionContext::ReleaseDescriptor(void**) {}

// Compares by identity, so two nulls match as well.
int AFunctionContext::DescriptorMatches(void* item, void* descriptor) { return item == descriptor ? 1 : 0; }

namespace {

// Where the old name first occurs at or after `start`, provided that it
// begins before start + length; npos otherwise.
std::string::size_type OccurrenceAt(const std::string& text, const std::string& oldName, std::int32_t start,
                                    std::int32_t length) {
    // A start equal to the size passes, and a non-empty name is then simply not found.
    if (start < 0 || static_cast<std::size_t>(start) > text.size()) return std::string::npos;
    const std::string::size_type at = text.find(oldName, static_cast<std::size_t>(start));
    if (at == std::string::npos) return at;
    // Only the beginning of the match is bounded; its end may lie past the range. In "a+Foo",
    // start 0 and length 2 reject the match at 2, while start 2 and length 1 accept it. The sum is
    // taken in 64 bits so that it cannot overflow.
    if (static_cast<std::int64_t>(at) >= static_cast<std::int64_t>(start) + length) return std::string::npos;
    return at;
}

}  // namespace

int AFunctionContext::NameOccursAt(const std::string& text, const std::string& oldName, const std::string&,
                                   std::int32_t start, std::int32_t length, void*, void*, std::intptr_t*) {
    return OccurrenceAt(text, oldName, start, length) != std::string::npos ? 1 : 0;
}

int AFunctionContext::ReplaceNameInText(std::string& text, const std::string& oldName, const std::string& newName,
                                        std::int32_t start, std::int32_t length, std::intptr_t) {
    // Searches the text as it stands now, so start must allow for earlier replacements. Once
    // "Foo+Foo" has become "Longer+Foo", start 4 with length 3 finds the name at 7, outside the
    // range, and nothing changes.
    const std::string::size_type at = OccurrenceAt(text, oldName, start, length);
    if (at == std::string::npos) return 0;
    text.replace(at, oldName.size(), newName);
    return 1;
}

std::int32_t AFunctionContext::DirectField(void*) { return kNoField; }

int AFunctionContext::HasRealCall(void*) { return 0; }

int AFunctionContext::HasIntegerCall(void*) { return 0; }

bool AFunctionContext::CallIntegers(void*, std::span<const double>, AEvaluateContext&, double&) { return false; }

int AFunctionContext::HasResolvedCall(void*) { return 0; }

bool AFunctionContext::CallResolved(void*, AEvaluateContext&, GeneralValue&) { return false; }

bool AFunctionContext::CallResolvedConstant(void*, AEvaluateContext&, double&) { return false; }

bool AFunctionContext::CallReals(void*, std::span<const double>, double&) { return false; }

bool AFunctionContext::CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext&,
                                   double& result) {
    // Dispatches virtually, so overriding CallReals alone serves both entries.
    return CallReals(descriptor, arguments, result);
}
