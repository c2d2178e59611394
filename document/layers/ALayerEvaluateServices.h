// What evaluation needs of the layer model, as the program installs it when
// it starts (see XEvaluateServices).
#pragma once

class XEvaluateServices;

// The layer model's services; those installed unless a caller replaced them.
XEvaluateServices* LayerEvaluateServices();
