// Shows the body's measured byte count in the main window's counter.
#pragma once

namespace Module1 {
void UpdateByteCount();
}
