/*
 * Keeps the words of one registration as they were given and looks up the declared type of an
 * argument position.
 */
#include "expression/ALWFunctionDesc.h"

ALWFunctionDesc::ALWFunctionDesc(const FunctionRegistration& words)
    : fName(words.name),
      fCallback(words.callback),
      fEnter(words.enter),
      fLeave(words.leave),
      fResultType(words.resultType),
      fRequired(words.required),
      fOptional(words.optional),
      fArgumentNames(words.argumentNames),
      fArgumentTypes(words.argumentTypes),
      fResolver(words.resolver),
      fPlugIn(words.plugIn),
      fHidden(words.hidden) {
    fFlags |= kNoDependents;
}

ALWFunctionDesc::~ALWFunctionDesc() = default;

std::int32_t ALWFunctionDesc::ArgumentType(std::int32_t index) const {
    if (fArgumentTypes == nullptr || index < 0) return 0;
    // All positions from the required count on share one entry of the list. Min requires 1 and
    // lists two reals, so its arguments 1, 2 and 5 are read at position 1.
    if (fOptional < 0 && index >= fRequired) index = fRequired < 0 ? 0 : fRequired;
    // The list ends with 0; a plug-in's shorter list never reads past it.
    for (std::int32_t i = 0;; ++i) {
        if (fArgumentTypes[i] == 0) return i > 0 && fOptional < 0 ? fArgumentTypes[i - 1] : 0;
        if (i == index) return fArgumentTypes[i];
    }
}
