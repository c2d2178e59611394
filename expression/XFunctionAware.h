// The owner of an ordered list of function contexts, linked to the next outer
// owner (for a layer, its parent layer).  A plain name is offered to the
// outermost owner first; a qualifier is resolved by the owner's own contexts
// first and then its parents'.
#pragma once

#include "expression/AParseNode.h"
#include "framework/base/AObjectBlock.h"

#include <cstdint>
#include <string>
#include <vector>

class ADataHandler;
class AFunctionContext;
class AObject;

class XFunctionAware {
public:
    XFunctionAware() = default;
    // Deletes every context of the list.
    virtual ~XFunctionAware();

    XFunctionAware(const XFunctionAware&) = delete;
    XFunctionAware& operator=(const XFunctionAware&) = delete;

    // Appends the context; the owner takes it over.
    virtual void AddFunctionContext(AFunctionContext* context);
    // Takes the context out of the list without deleting it (a context that
    // the owner only borrows); 1 when it was there.
    virtual int ReleaseFunctionContext(AFunctionContext* context);
    // Pass the call to the parent's same operation; nothing happens at the top.
    virtual void ForwardToParentA();
    virtual void ForwardToParentB();
    // The first nonzero answer of the own contexts in order, else the parent's.
    virtual std::int32_t ArgumentFlags(const std::string& name);
    // The own contexts in order first; when none answers and `localOnly` is
    // 0, the parent.
    virtual XFunctionAware* ResolvePrefix(const std::string& qualifier, std::int32_t localOnly, void** descriptor);
    // Unless `localOnly` is set, the parent chain first (outermost owner
    // first), then the own contexts in order; the first context that accepts
    // the name answers.  `answeringOwner`, when given, receives the owner
    // whose context answered.
    virtual AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                           std::int32_t localOnly, std::int32_t requestedFlags, void** descriptor,
                                           ADataHandler** resultHandler, std::int32_t* resultType,
                                           std::string& message, XFunctionAware** answeringOwner = nullptr);
    // The own contexts from the last to the first, then the parent.
    virtual void ListFunctions(AObjectBlock& items, std::int32_t requestedFlags);
    virtual void SetParent(XFunctionAware* parent) { fParent = parent; }
    virtual XFunctionAware* GetParent() const { return fParent; }
    virtual std::int32_t CountFunctionContexts() const { return static_cast<std::int32_t>(fContexts.size()); }

    AFunctionContext* FunctionContextAt(std::int32_t index) const { return fContexts[static_cast<std::size_t>(index)]; }

private:
    XFunctionAware* fParent = nullptr;
    std::vector<AFunctionContext*> fContexts;
};
