/*
 * Both members only pass through to ALayerFunCx; nothing is added here.
 */
#include "infolayers/AContourLayerFunCx.h"

AContourLayerFunCx::AContourLayerFunCx(ALayer* layer) : ALayerFunCx(layer) {}

AContourLayerFunCx::~AContourLayerFunCx() = default;
