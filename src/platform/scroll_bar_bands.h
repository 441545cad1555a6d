// Vertical scroll bars drawn in bands, each too short for the painter to share it out.
#pragma once

class QStyle;

namespace scrollbarbands {

// A style that draws as base does, a vertical scroll bar band by band. Qt's raster painter hands
// every fill of 96 rows or more to its thread pool and waits for it; a scroll bar is a few pixels
// wide, so none of its fills is worth the handing over. The body's first paint waited 1.2 to
// 2.7 ms for its scroll bar, 0.14 ms drawn in bands. Takes base.
QStyle* banded(QStyle* base);

// Puts the application's style behind banded().
void install();

} // namespace scrollbarbands
