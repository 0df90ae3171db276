// The single-planet routine: computes the planet given by SourceIndex for the
// present instant (or the sky window's stepped one while ClockFrozen is set)
// and writes its figures into every window that shows them.
#pragma once

namespace korvo {

// Nothing happens when SourceIndex is not a planet (100..107).
void UpdatePlanet();

}  // namespace korvo
