/*
 * Passes the layer on to ALayerFunCx and adds nothing to it.
 */
#include "infolayers/ADataLayerFunCx.h"

ADataLayerFunCx::ADataLayerFunCx(ALayer* layer) : ALayerFunCx(layer) {}

ADataLayerFunCx::~ADataLayerFunCx() = default;
