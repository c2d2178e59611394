// The text form of variables, one variable a line:
//     name <tab> [type, layer] =<tab> value
// The bracket is left out for a "Real" variable without layer, and the
// layer part for "No Layer".  The global-variables dialog, the clipboard and
// "*.var" files use it.
#pragma once

#include "framework/base/ABlock.h"

#include <string>

// One line per index of the four parallel lists, each followed by the line
// end.
void FormatGlobalVariables(std::string& out, const AStringBlock& names, const AStringBlock& typeNames,
                           const AStringBlock& layerNames, const AStringBlock& valueTexts, const std::string& lineEnd);

// Whether a variable of this name comes back from its line: not empty, no
// "#" first (after blanks: a comment), no "=", bracket or line break.
bool IsGlobalVariableName(const std::string& name);

// Appends one entry per variable line to each of the four lists; lines
// without "=", comments ("#" first, after any blanks) and lines whose brackets are out of
// place are skipped.  A type that no data handler bears is "Real", a line
// without layer part has "No Layer".  Answers 1.
int ParseGlobalVariables(const std::string& text, AStringBlock& names, AStringBlock& typeNames,
                         AStringBlock& layerNames, AStringBlock& valueTexts);
