/*
 * Sends the engine's source-turn setter the value 1 and hands its answer back unchanged.
 */
#include "session/export/upright_convert.h"

#include "engine/mediacore/media_core.h"

namespace kestrel::session {

int keepSourceUpright(void* convert_handle) { return apiMediaConvertSetSourceTurn(convert_handle, 1); }

}  // namespace kestrel::session
