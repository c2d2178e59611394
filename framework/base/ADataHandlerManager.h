// The registry of data handlers by type code.
#pragma once

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"

#include <cstdint>
#include <string>
#include <vector>

class ADataHandler;
class AStream;

// The project document owns one; every lookup goes through the one global
// registry, which is created on first use with the handlers "Boolean" (16),
// "Integer" (32), "Real" (48) and "String" (4160).  The document library
// adds "*Layer & Parameter" (128).
class ADataHandlerManager : public AObject {
public:
    ADataHandlerManager() = default;
    ~ADataHandlerManager() override = default;

    // Enters the handler under the code with the name shown in type lists.
    // Handlers are registered during static initialisation and never removed.
    static void RegisterHandler(std::int32_t code, std::string name, ADataHandler* handler);

    // The handler of the code with its special mark ignored; the "Real"
    // handler when none is registered for it.
    static ADataHandler* FindByCode(std::int32_t code);

    // The first handler, in ascending code order, whose registered name equals
    // the name without regard to case; null when none does.
    static ADataHandler* FindByName(const std::string& name);

    // Appends every registered name in ascending code order.
    static void ListTypeNames(std::vector<std::string>& names);
    static void ListTypeNames(AStringBlock& names);
};

ADataHandler* HandlerForCode(std::int32_t code);
ADataHandler* HandlerForName(const char* name);

// The handler's type code as a short.
void WriteHandlerCode(AStream& stream, const ADataHandler* handler);
// Reads a short; streams before format version 46 hold no handler code that
// counts, and their values are reals.
void ReadHandlerCode(AStream& stream, ADataHandler*& handler);
