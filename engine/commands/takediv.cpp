// Command files (TAKE, the start-up file "AUTOTV.DAT") and output diversion (DIVERT, RVRT).
#include <sys/stat.h>
#include <cstring>
#include <string>
#include "commands/commands.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/streams.h"
#include "core/timecheck.h"

namespace {
bool exists(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}
// Opens a command file for reading (a directory or a FIFO is no command file).
int32_t openread(const std::string& name) { return strm_open(name.c_str(), "rt"); }
}  // namespace

// CMDOPN - opens the file named by the rest of the command line after the command word, as
// typed; for reading, the upper-cased name is tried when no file of the typed name exists.
// With nothing after the word the host is asked for a name. A file that cannot be opened
// reports message 7; one that could be written where no new file can be made beside it, 195;
// either marks the run as failed when the file was to be written. The name opened is left NUL-terminated at the start of the as-typed copy
// of the command line; the line is used up. Mode 1 reads; mode 3 writes a file that replaces
// the named one only when it is complete (strm_commit); mode 4 appends, leaving the file as it
// is; other modes write.
void CMDOPN(TVRTYPE& ctx, int32_t& stream, int32_t mode) {
    stream = 0;
    SKIPWD(ctx, 1);
    int32_t p = ctx.CMDPOS;
    while (p <= ctx.CMDLEN && ctx.CMDLIN[p - 1] == ' ') ++p;
    std::string name, upper;
    if (p <= ctx.CMDLEN) {
        for (int32_t i = p; i <= ctx.CMDLEN; ++i) {
            char c = ctx.CMDRAW[i - 1];
            if (c == '\r' || c == '\n') continue;
            name += c;
            upper += ctx.CMDLIN[i - 1];
        }
    } else {
        char buf[CMDCAP + 1] = {};
        int32_t length = CMDCAP - 1;
        FGETFILENAME2(&mode, &length, buf, CMDCAP);
        if (length > 0 && length < CMDCAP) name.assign(buf, static_cast<size_t>(length));
        upper = name;
    }
    ctx.CMDPOS = 1;
    ctx.CMDLEN = 0;
    bool beside = false;   // the file could be written, a new file beside it not
    if (!name.empty()) {
        if (mode == 1) {
            stream = openread(name);
            if (stream == 0 && !exists(name) && upper != name) {
                stream = openread(upper);
                if (stream) name = upper;
            }
        } else if (mode == 3) {
            stream = strm_open_replace(name.c_str(), &beside, WAITSTOP(ctx));
        } else if (mode == 4) {
            stream = strm_open(name.c_str(), "at");
        } else {
            stream = strm_open(name.c_str(), "wt");
        }
        if (stream == 0 && beside) {
            errmsh(nullptr, ctx, MSG_WRITE_FAILED);
        } else if (stream == 0) {
            setmsgtxt(ctx, name.c_str(), static_cast<int32_t>(name.size()));
            errmsh(nullptr, ctx, MSG_CANNOT_OPEN);
            if (mode != 1) ctx.RUNERR = 1;   // a write failed
        }
    }
    size_t n = name.size() < CMDCAP - 1 ? name.size() : CMDCAP - 1;
    std::memcpy(ctx.CMDRAW, name.data(), n);
    ctx.CMDRAW[n] = '\0';
}

// DODIVE - opens a diversion: the file named by name (namelen > 0; the character after it is
// set to NUL) or by the command line; status 0 opened, 1 not.
void DODIVE(TVRTYPE& ctx, int32_t& namelen, char* name, int32_t& status) {
    status = 1;
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (ctx.DIVDEP >= ctx.DIVLIM) { errmsh(nullptr, ctx, MSG_DIVERT_NESTING); return; }
    int32_t stream = 0;
    if (namelen <= 0) {
        CMDOPN(ctx, stream, 2);
    } else {
        name[namelen] = '\0';
        stream = strm_open(name, "wt");
    }
    if (stream == 0) { errmsh(nullptr, ctx, MSG_DIVERT_OPEN); return; }
    ctx.DIVDEP += 1;
    ctx.DIVSTK[ctx.DIVDEP - 1] = ctx.OUTUNT;
    ctx.OUTUNT = stream;
    status = 0;
}

// DORVRT - closes the newest diversion; nothing when none is open.
void DORVRT(TVRTYPE& ctx) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    if (ctx.DIVDEP < 1) return;
    const bool ok = ctx.OUTUNT == ctx.SCRUNT || strm_close(ctx.OUTUNT);
    ctx.OUTUNT = ctx.DIVSTK[ctx.DIVDEP - 1];
    ctx.DIVDEP -= 1;
    if (!ok) errmsh(nullptr, ctx, MSG_WRITE_FAILED);
}

// DOTAKE - TAKE: the named command file becomes the command source; the rest of the line is
// dropped.
void DOTAKE(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.TAKDEP >= ctx.TAKLIM) { errmsh(wa, ctx, MSG_TAKE_NESTING); return; }
    int32_t stream = 0;
    CMDOPN(ctx, stream, 1);
    if (stream == 0) return;
    ctx.TAKDEP += 1;
    ctx.TAKSTK[ctx.TAKDEP - 1] = stream;
    ctx.INPUNT = stream;
    ctx.CMDPOS = 1;
    ctx.CMDLEN = 0;
}

// OPNAUT - the start-up file "AUTOTV.DAT" of the working directory, when there is one, becomes
// the command source (on top of any source a host took before).
void OPNAUT(TVRTYPE& ctx) {
    if (ctx.TAKDEP >= ctx.TAKLIM) return;
    int32_t stream = openread("AUTOTV.DAT");
    if (stream == 0) return;
    ctx.TAKDEP += 1;
    ctx.TAKSTK[ctx.TAKDEP - 1] = stream;
    ctx.INPUNT = stream;
    ctx.CMDLEN = 0;
}

// CLSTAK - closes every command file of the command-source stack once (entries that only hold
// a unit to return to name no open file), and makes the terminal the command source.
void CLSTAK(TVRTYPE& ctx) {
    for (int32_t k = 0; k < ctx.TAKDEP; ++k)
        if (ctx.TAKSTK[k] > 0) strm_close(ctx.TAKSTK[k]);
    ctx.TAKDEP = 0;
    ctx.INPUNT = ctx.TRMUNT;
}
