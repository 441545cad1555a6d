// Guards every box that takes input-method text against the stray second commit of a focus change,
// and commits a composition still pending when the program ends.
#pragma once

namespace inputguard {

// How long after a focus change the stray commit may still arrive, in milliseconds.
inline constexpr int strayCommitWindowMs = 1000;

// Watches the whole application, so every box is guarded, present and future. Idempotent.
void install();

// Commits the text still being composed in a box into that box, as the input method would, and
// lets the input method forget it. Nothing happens when no box holds a composition.
void commitPendingPreedit();

} // namespace inputguard
