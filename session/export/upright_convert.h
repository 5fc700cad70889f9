#pragma once
// Cuts and split pieces show the source as a player shows it: a copied piece keeps the rotation
// tag, a coded one is turned upright (a convert otherwise turns by exactly the angle it is given).

namespace kestrel::session {

// Asks the convert behind `convert_handle` (its input set) to show its source upright; the
// engine's result code (1 = accepted).
int keepSourceUpright(void* convert_handle);

}  // namespace kestrel::session
