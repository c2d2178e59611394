/*
 * Looks up functions, argument flags and qualifiers along a chain of owners, each with its own
 * ordered list of contexts. List order and chain order together decide which of several matching
 * contexts answers. FindFunction asks the parent before its own contexts, whereas ArgumentFlags
 * and ResolvePrefix ask it after them. The parent is only referred to and is not deleted here.
 */
#include "expression/XFunctionAware.h"

#include "expression/AFunctionContext.h"

#include <algorithm>

XFunctionAware::~XFunctionAware() {
    // A borrowed context must be taken out with ReleaseFunctionContext before this runs, or it is
    // deleted here too.
    for (AFunctionContext* context : fContexts) delete context;
}

void XFunctionAware::AddFunctionContext(AFunctionContext* context) {
    if (context != nullptr) fContexts.push_back(context);
}

int XFunctionAware::ReleaseFunctionContext(AFunctionContext* context) {
    auto found = std::find(fContexts.begin(), fContexts.end(), context);
    if (found == fContexts.end()) return 0;
    // Erasing keeps the order of the remaining contexts, which the searches depend on.
    fContexts.erase(found);
    return 1;
}

void XFunctionAware::ForwardToParentA() {
    if (fParent != nullptr) fParent->ForwardToParentA();
}

void XFunctionAware::ForwardToParentB() {
    if (fParent != nullptr) fParent->ForwardToParentB();
}

std::int32_t XFunctionAware::ArgumentFlags(const std::string& name) {
    for (AFunctionContext* context : fContexts) {
        if (const std::int32_t flags = context->ArgumentFlags(name); flags != 0) return flags;
    }
    return fParent != nullptr ? fParent->ArgumentFlags(name) : 0;
}

XFunctionAware* XFunctionAware::ResolvePrefix(const std::string& qualifier, std::int32_t localOnly,
                                              void** descriptor) {
    for (AFunctionContext* context : fContexts) {
        if (XFunctionAware* owner = context->ResolvePrefix(descriptor, qualifier)) return owner;
    }
    if (localOnly == 0 && fParent != nullptr) return fParent->ResolvePrefix(qualifier, 0, descriptor);
    return nullptr;
}

AFunctionContext* XFunctionAware::FindFunction(const std::string& name, ParseNodeBlock& arguments,
                                               std::int32_t callKind, std::int32_t localOnly,
                                               std::int32_t requestedFlags, void** descriptor,
                                               ADataHandler** resultHandler, std::int32_t* resultType,
                                               std::string& message, XFunctionAware** answeringOwner) {
    // The recursion climbs to the outermost owner before any context is asked. With contexts A, B
    // in the parent and C, D here, the order is A, B, C, D, so a function of the parent hides one
    // of the same name here.
    if (localOnly == 0 && fParent != nullptr) {
        if (AFunctionContext* found = fParent->FindFunction(name, arguments, callKind, 0, requestedFlags, descriptor,
                                                            resultHandler, resultType, message, answeringOwner)) {
            return found;
        }
    }
    for (AFunctionContext* context : fContexts) {
        if (AFunctionContext* found = context->FindFunction(name, arguments, callKind, requestedFlags, descriptor,
                                                            resultHandler, resultType, message)) {
            // Written only where an own context matched; a hit from the parent has returned above
            // with the parent's value intact.
            if (answeringOwner != nullptr) *answeringOwner = this;
            return found;
        }
    }
    return nullptr;
}

void XFunctionAware::ListFunctions(AObjectBlock& items, std::int32_t requestedFlags) {
    // The reverse of FindFunction's order: with A, B in the parent and C, D here, the items come
    // from D, C, B, A.
    for (auto it = fContexts.rbegin(); it != fContexts.rend(); ++it) (*it)->ListFunctions(items, requestedFlags);
    if (fParent != nullptr) fParent->ListFunctions(items, requestedFlags);
}
