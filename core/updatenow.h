// UpdateNow: the clock stage and the source position / EME path figures stage.
#pragma once

#include "core/state.h"

namespace korvo {

// One full update for the present instant (does nothing while ClockFrozen is 1).
void UpdateNow();
// The second stage alone, for the instant already in ClockState.
void ComputeSourceAndPath();
// Spatial offset in (-90, 90] from the two parallactic angles (radians).
ext SpatialOffsetFrom(ext homeParallactic, ext dxParallactic);

}  // namespace korvo
