// The configuration file and the option hand-over.
#include "config.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include "numfmt.h"
#include "params.h"
#include "streams.h"
#include "core/timecheck.h"

namespace {
constexpr const char* CNFNAM = "TAVRO.CNF";
constexpr const char* CNFHDR = "! TAVRO Custom Configuration Data:";
constexpr int32_t CNFPMX = 255;   // longest joined path
constexpr int32_t CNFPCE = 253;   // longest piece of a line read at once

enum { RFOK = 0, RFNONE = 1, RFBAD = 2 };

bool blankc(char c) { return c == ' ' || c == '\t'; }

// rdfree - the first value of a free-form text: RFOK with the value, RFNONE when the text ends
// before a value, RFBAD when the first item is not a number of the wanted kind.
int rdfree(const char* s, int32_t n, bool integer, int32_t& iv, double& rv) {
    int32_t i = 0;
    while (i < n && blankc(s[i])) ++i;
    if (i == n) return RFNONE;
    int32_t e = i;
    while (e < n && !blankc(s[e]) && s[e] != ',') ++e;
    std::string tok(s + i, s + e);
    if (tok.empty()) return RFBAD;
    size_t p = (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
    const bool neg = tok[0] == '-';
    if (integer) {
        if (p == tok.size()) return RFBAD;
        int64_t v = 0;
        for (size_t j = p; j < tok.size(); ++j) {
            if (tok[j] < '0' || tok[j] > '9') return RFBAD;
            v = v * 10 + (tok[j] - '0');
            if (v > 2147483648LL) return RFBAD;
        }
        if (neg) v = -v;
        if (v > INT32_MAX) return RFBAD;
        iv = static_cast<int32_t>(v);
        return RFOK;
    }
    std::string num = tok.substr(p);
    for (char& c : num) if (c == 'D' || c == 'd') c = 'E';   // double-precision exponents
    if (num.empty() || !(std::isdigit(static_cast<unsigned char>(num[0])) || num[0] == '.')) return RFBAD;
    double v = 0;
    if (parse_double(num.data(), static_cast<int>(num.size()), v) != static_cast<int>(num.size())) return RFBAD;
    rv = neg ? -v : v;
    return RFOK;
}

// wrtline - one line with CR LF; false when the write failed.
bool wrtline(std::FILE* f, const std::string& s) {
    return std::fwrite(s.data(), 1, s.size(), f) == s.size() && std::fwrite("\r\n", 1, 2, f) == 2;
}
}  // namespace

// CNFPATH - directory + "/" + name; an empty directory gives the bare name.
bool CNFPATH(const char* dir, int32_t maxlen, const char* name, std::string& path) {
    path.clear();
    if (dir) {
        const void* nul = maxlen > 0 ? std::memchr(dir, '\0', static_cast<size_t>(maxlen)) : nullptr;
        if (!nul && maxlen > 0) return false;
        if (nul) path.assign(dir, static_cast<const char*>(nul));
    }
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return static_cast<int32_t>(path.size()) <= CNFPMX;
}

// RDCNF - apply every keyword line of one configuration file through SETPAR. A line without a
// value ends the file; a bad or refused value marks the error and reading goes on. A file
// without a single line (not even the heading) is an error too.
void RDCNF(TVRTYPE& ctx, const std::string& path, int32_t& found, int32_t& error) {
    error = 0;
    SAVPAR(ctx);
    std::error_code ec;
    found = std::filesystem::exists(path, ec) ? 1 : 0;
    if (!found) { LODPAR(ctx); return; }
    const int32_t id = strm_open(path.c_str(), "r");
    if (id == 0) { error = 1; LODPAR(ctx); return; }
    char buf[256];
    bool stopped = false, any = false;
    while (strm_getline(id, buf, CNFPCE + 1)) {
        any = true;
        int32_t n = static_cast<int32_t>(std::strlen(buf));
        if (n > 0 && buf[n - 1] == '\n') --n;
        if (n == 0) continue;
        std::memset(buf + n, ' ', sizeof buf - n);
        const int32_t k = FNDPAR(ctx, buf, 6);
        if (k == 0) continue;
        const PARDEF& d = parslot(k);
        int32_t iv = 0;
        double rv = 0;
        const int r = rdfree(buf + 7, n > 7 ? n - 7 : 0, d.type == PTINT, iv, rv);
        if (r == RFNONE) { stopped = true; break; }
        if (r == RFBAD) { error = 1; continue; }
        if (d.type == PTONOF) iv = 1;
        int32_t status = 0;
        SETPAR(ctx, d.key, iv, rv, status);
        if (status != 0) error = 1;
    }
    if (stopped || !any || strm_failed(id)) error = 1;   // an empty file is none FREEZE wrote
    strm_close(id);
    LODPAR(ctx);
}

// WRTCNF - the heading, then one line per parameter whose PARVAL entry differs from its default
// (the hurdle only while it is on), with CR LF line ends. The file is replaced whole or left as
// it was.
void WRTCNF(TVRTYPE& ctx, const std::string& path, bool& written) {
    written = false;
    const int32_t id = strm_open_replace(path.c_str(), nullptr, WAITSTOP(ctx));
    if (id == 0) return;
    std::FILE* f = strm_file(id);
    bool ok = wrtline(f, CNFHDR);
    for (int32_t k = 1; ok && k <= NPARMS; ++k) {
        const PARDEF& d = parslot(k);
        const std::string key(d.key, 6);
        if (d.type == PTINT && ctx.PARVLI[k] != d.idef)
            ok = wrtline(f, key + "=  " + std::to_string(ctx.PARVLI[k]));
        else if ((d.type == PTREAL && ctx.PARVLR[k] != d.rdef) || (d.type == PTONOF && ctx.PARVLI[k] != 0))
            ok = wrtline(f, key + "=" + fmt_gexp(ctx.PARVLR[k], 16, 8));
    }
    if (!ok) strm_spoil(id);
    written = strm_commit(id);
}

// GETCONFIG - read directory A's file, then directory B's.
void GETCONFIG(TVRTYPE& ctx, const char* dira, const char* dirb, int32_t& maxlen, int32_t& found,
               int32_t& errors) {
    found = 0;
    errors = 0;
    const EngineHold hold(ctx);
    if (!hold.held) return;
    for (const char* dir : {dira, dirb}) {
        std::string path;
        int32_t f = 0, e = 1;
        if (CNFPATH(dir, maxlen, CNFNAM, path)) RDCNF(ctx, path, f, e);
        if (f) found = 1;
        errors += e;
    }
}

// PUTCONFIG - save the working values (commands such as WIDTH change them directly), then
// write directory B's file, or directory A's when B's cannot be written.
void PUTCONFIG(TVRTYPE& ctx, const char* dira, const char* dirb, int32_t& maxlen, int32_t& status) {
    const EngineHold hold(ctx);
    if (!hold.held) { status = -1; return; }
    SAVPAR(ctx);
    for (const char* dir : {dirb, dira}) {
        std::string path;
        bool written = false;
        if (CNFPATH(dir, maxlen, CNFNAM, path)) WRTCNF(ctx, path, written);
        if (written) { status = 0; return; }
    }
    status = -1;
}

// RETTOLS - the current values with each parameter's type, defaults and bounds as stored: as
// many entries as count (the room of each array) allows, their number into count.
void RETTOLS(TVRTYPE& ctx, int32_t& count, int32_t* type, float* fvalue, float* fdefault,
             float* flower, float* fupper, int32_t* ivalue, int32_t* idefault, int32_t* ilower,
             int32_t* iupper) {
    const int32_t n = std::clamp(count, 0, NPARMS);
    count = 0;
    const EngineHold hold(ctx);
    if (!hold.held) return;
    SAVPAR(ctx);
    for (int32_t k = 1; k <= n; ++k) {
        const PARDEF& d = parslot(k);
        type[k - 1] = d.type;
        fvalue[k - 1] = ctx.PARVLR[k];
        fdefault[k - 1] = d.rdef;
        flower[k - 1] = d.rmin;
        fupper[k - 1] = d.rmax;
        ivalue[k - 1] = ctx.PARVLI[k];
        idefault[k - 1] = d.idef;
        ilower[k - 1] = d.imin;
        iupper[k - 1] = d.imax;
    }
    count = n;
}

// RECTOLS - the host's values into PARVAL and the working fields. Values outside a parameter's
// bounds are brought to the nearer bound, a NaN keeps the current value, and only the
// entries of the parameters in use are taken.
void RECTOLS(TVRTYPE& ctx, int32_t& count, const float* fvalue, const int32_t* ivalue) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    const int32_t n = count < 0 ? 0 : (count > NPARMS ? NPARMS : count);
    for (int32_t k = 1; k <= n; ++k) {
        const PARDEF& d = parslot(k);
        const double r = fvalue[k - 1];
        const int32_t i = ivalue[k - 1];
        switch (d.type) {
        case PTINT: ctx.PARVLI[k] = i < d.imin ? d.imin : (i > parimx(d) ? parimx(d) : i); break;
        case PTREAL:
            if (!std::isnan(r)) ctx.PARVLR[k] = static_cast<float>(std::fmax(d.rmin, std::fmin(parrmx(d, ctx.INFVAL), r)));
            break;
        case PTONOF:
            ctx.PARVLI[k] = i < 0 ? 0 : (i > 1 ? 1 : i);
            if (!std::isnan(r)) ctx.PARVLR[k] = static_cast<float>(std::fmax(-ctx.INFVAL, std::fmin(ctx.INFVAL, r)));
            break;
        default: break;
        }
    }
    LODPAR(ctx);
}
