/*
 * Defines the empty selection record's destructor outside its header.
 */
#include "infolayers/ADataContainerSelectionInformation.h"

ADataContainerSelectionInformation::~ADataContainerSelectionInformation() = default;
