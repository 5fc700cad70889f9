#pragma once
// A convert turns exactly by the angle it is given (a copy keeps the rotation tag when that
// angle is the source's own). Cuts and split pieces show the source as a player shows it, so
// they ask for the source's display rotation: a copied piece keeps the tag, a coded one is
// turned upright.

namespace kestrel::session {

// Asks the convert behind `convert_handle` (its input set) to show its source upright; the
// engine's result code (1 = accepted).
int keepSourceUpright(void* convert_handle);

}  // namespace kestrel::session
