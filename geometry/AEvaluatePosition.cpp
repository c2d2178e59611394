#include "geometry/AEvaluatePosition.h"

// Positions are copied for every sub-evaluation and never have dependents.
AEvaluatePosition::AEvaluatePosition() { fFlags |= kNoDependents; }

AEvaluatePosition::AEvaluatePosition(double x, double y) : fX(x), fY(y) { fFlags |= kNoDependents; }

AEvaluatePosition::~AEvaluatePosition() = default;
