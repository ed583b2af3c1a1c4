// Hand-over of the whole model text to a host.
#include <cstring>
#include "commands/commands.h"
#include "core/messages.h"

// GETMODELSIZE - bytes that GETMODEL writes: the characters, CR LF per line, one NUL.
void GETMODELSIZE(int32_t* wa, TVRTYPE& ctx, int32_t& size) {
    size = 1;
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (ctx.NLINES < 1 || ctx.HIDMOD == 1) return;
    int64_t chars = 0;
    for (int32_t k = 1; k <= ctx.NLINES; ++k) chars += linelen(wa, ctx, k) + 2;
    size = static_cast<int32_t>(chars + 1 > OPENMX ? OPENMX : chars + 1);
}

// GETMODEL - the model text into the host's buffer, each line followed by CR LF, then a NUL.
// A hidden model is not handed out (message 111; only the NUL is written).
void GETMODEL(int32_t* wa, TVRTYPE& ctx, char* buffer) {
    char* out = buffer;
    const EngineHold hold(ctx);
    if (!hold.held) { *out = '\0'; return; }
    if (ctx.HIDMOD == 1) {
        errmsh(wa, ctx, MSG_HIDDEN);
    } else {
        for (int32_t k = 1; k <= ctx.NLINES; ++k) {
            int32_t n = linelen(wa, ctx, k);
            std::memcpy(out, linetext(wa, ctx, k), static_cast<size_t>(n));
            out += n;
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    *out = '\0';
}
