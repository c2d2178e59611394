/*
 * Defines the import answer's destructor outside its header.
 */
#include "infolayers/ADataImportInfo.h"

ADataImportInfo::~ADataImportInfo() = default;
