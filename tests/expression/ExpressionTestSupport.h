// Function owners and contexts for the expression tests: a context that knows
// names and calls from a table, each with its result handler and a body.
#pragma once

#include "expression/AEvaluateContext.h"
#include "expression/AFunctionContext.h"
#include "expression/AParseNode.h"
#include "expression/XFunctionAware.h"
#include "framework/base/ADataHandler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

class TestOwner : public XFunctionAware {};

class TestContext : public AFunctionContext {
public:
    using Body = std::function<void(GeneralValueList& args, AEvaluateContext& cx, GeneralValue& result)>;

    struct Entry {
        ADataHandler* handler = nullptr;
        Body body;
        std::int32_t callKind = 1;      // how the name must be written
        std::int32_t arguments = -1;    // required count, -1 for any
        bool unevaluated = false;       // hand the arguments over as nodes
        int calls = 0;
        void* item = nullptr;           // what DescriptorMatches compares
        std::int32_t type = 0;          // result type; 0 for the handler's
        std::int32_t field = 0;         // the context field it reads directly
        // The shortcut for real arguments; empty when the entry has none.
        std::function<bool(std::span<const double>, double&)> reals;
        // The shortcut for integer and real arguments and results; empty
        // when the entry has none.
        std::function<bool(std::span<const double>, AEvaluateContext&, double&)> integers;
    };

    // Registers a name; the entry's address is the descriptor.
    Entry& Add(const std::string& name, ADataHandler* handler, Body body, std::int32_t callKind = 1) {
        Entry& entry = fEntries[name];
        entry.handler = handler;
        entry.body = std::move(body);
        entry.callKind = callKind;
        return entry;
    }
    Entry& At(const std::string& name) { return fEntries.at(name); }

    // Qualifiers this context resolves into other owners.
    std::map<std::string, XFunctionAware*> prefixes;
    std::function<void(AEvaluateContext&)> onEnter;
    std::function<void(AEvaluateContext&)> onLeave;
    int released = 0;
    std::string lastName;

    XFunctionAware* ResolvePrefix(void**, const std::string& qualifier) override {
        auto it = prefixes.find(qualifier);
        return it == prefixes.end() ? nullptr : it->second;
    }

    AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                   std::int32_t, void** descriptor, ADataHandler** resultHandler,
                                   std::int32_t* resultType, std::string& message) override {
        lastName = name;
        auto it = fEntries.find(name);
        if (it == fEntries.end() || it->second.callKind != callKind) return nullptr;
        Entry& entry = it->second;
        if (entry.arguments >= 0 && arguments.Count() != entry.arguments) {
            message += "* Wrong count for '" + name + "'.\n";
            return nullptr;
        }
        *descriptor = &entry;
        *resultHandler = entry.handler;
        *resultType = entry.type != 0 ? entry.type : entry.handler->TypeCode();
        return this;
    }

    void CallFunction(const std::string&, GeneralValueList& arguments, void* descriptor, AEvaluateContext& cx,
                      GeneralValue& result) override {
        Entry& entry = *static_cast<Entry*>(descriptor);
        ++entry.calls;
        entry.body(arguments, cx, result);
    }

    int ArgumentIsEvaluated(std::int32_t, void* descriptor) override {
        return static_cast<Entry*>(descriptor)->unevaluated ? 0 : 1;
    }

    void EnterArguments(const std::string&, AEvaluateContext& cx, void*, ParseNodeBlock&) override {
        if (onEnter) onEnter(cx);
    }
    void LeaveArguments(const std::string&, AEvaluateContext& cx, void*, ParseNodeBlock&) override {
        if (onLeave) onLeave(cx);
    }
    void ReleaseDescriptor(void**) override { ++released; }
    void PrepareSuffix(const std::string& name, GeneralValueList&, void**, AEvaluateContext&) override {
        suffixPreparedFor = name;
    }
    std::string suffixPreparedFor;

    std::int32_t DirectField(void* descriptor) override { return static_cast<Entry*>(descriptor)->field; }
    int HasRealCall(void* descriptor) override { return static_cast<Entry*>(descriptor)->reals ? 1 : 0; }
    bool CallReals(void* descriptor, std::span<const double> arguments, double& result) override {
        return static_cast<Entry*>(descriptor)->reals(arguments, result);
    }

    int HasIntegerCall(void* descriptor) override { return static_cast<Entry*>(descriptor)->integers ? 1 : 0; }
    bool CallIntegers(void* descriptor, std::span<const double> arguments, AEvaluateContext& cx,
                      double& result) override {
        return static_cast<Entry*>(descriptor)->integers(arguments, cx, result);
    }

    int DescriptorMatches(void* item, void* descriptor) override {
        return static_cast<Entry*>(descriptor)->item == item ? 1 : 0;
    }

private:
    std::map<std::string, Entry> fEntries;
};
