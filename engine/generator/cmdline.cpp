// The answer to a question on the command line: the prompt, the end of input, a sign, a number.
#include "cmdline.h"
#include <cstring>
#include "compiler/lexical.h"
#include "core/io.h"

bool QUITLN(const TVRTYPE& ctx) {
    return ctx.HSTQIT == 1 && ctx.CMDLEN == 4 && ctx.CMDPOS == 1 && std::memcmp(ctx.CMDLIN, "QUIT", 4) == 0;
}

void PRMPT(TVRTYPE& ctx, const char* prompt, int32_t nunits, int32_t mode) {
    GETLIN(ctx, prompt, nunits, mode);
}

void RDREAL(TVRTYPE& ctx, int32_t& status, double& value) {
    int32_t p = (ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS) - 1;
    int32_t end = ctx.CMDLEN;
    value = 0;
    TXT2NM(ctx, ctx.CMDLIN, p, end, status, value);
    if (status == 0) ctx.CMDPOS = p;
    else value = 0;
}

void RDSIGN(TVRTYPE& ctx, double& sign) {
    sign = 0;
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
    while (p <= ctx.CMDLEN && ctx.CMDLIN[p - 1] == ' ') ++p;
    if (p > ctx.CMDLEN) return;
    if (ctx.CMDLIN[p - 1] == '+') sign = 1;
    else if (ctx.CMDLIN[p - 1] == '-') sign = -1;
    else return;
    ctx.CMDPOS = p + 1;
}
