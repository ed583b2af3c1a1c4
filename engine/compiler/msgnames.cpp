// Names that message bodies show, from the model's name tables and the report namers.
#include "msgnames.h"
#include <cstring>
#include "model/names.h"
#include "model/settab.h"
#include "model/scnames.h"

// Each kind reads one name table and fetches an entry only when the index is within 1..count and
// the table's handle is live, so a missing object leaves len at 0. The result is copied without a
// terminating NUL.
int32_t MSGOBJNAM(int32_t* wa, TVRTYPE& ctx, MsgObj kind, int32_t num, int32_t num2, char* out,
                  int32_t cap) {
    if (!wa || cap <= 0) return 0;
    char name[256];
    int32_t len = 0;
    auto fromtable = [&](NAMREF t, int32_t k) {
        if (k >= 1 && k <= t.count && t.hname > 0) getnam(wa, ctx, t, k, name, len);
    };
    switch (kind) {
    case MsgObj::Set: fromtable(ksname(ctx), num); break;
    case MsgObj::Attribute:
        // num is the owning set and num2 the 1-based attribute position within it, so the entry is
        // LASTUB(num)+num2-1. For example, LASTUB 7 and num2 3 give attribute entry 9.
        if (num >= 1 && num <= ctx.NSETS && ctx.HLASTU > 0) fromtable(kaname(ctx), LASTUB(wa, ctx, num) + num2 - 1);
        break;
    case MsgObj::Member: fromtable(kpname(ctx), num); break;
    case MsgObj::RowName: fromtable(krname(ctx), num); break;
    case MsgObj::Column:
        // len goes in as the room in name, 255 of its 256 bytes.
        len = static_cast<int32_t>(sizeof name) - 1;
        COLNAM(wa, ctx, num, name, len);
        break;
    case MsgObj::Row:
        len = static_cast<int32_t>(sizeof name) - 1;
        gnrnam(wa, ctx, num, name, len);
        break;
    }
    while (len > 0 && (name[len - 1] == ' ' || name[len - 1] == '\0')) --len;
    // A longer name is cut at cap characters without notice.
    if (len > cap) len = cap;
    if (len > 0) std::memcpy(out, name, static_cast<size_t>(len));
    return len < 0 ? 0 : len;
}
