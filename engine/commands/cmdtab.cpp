// The command-word table, its category names and the command-word matcher.
#include "commands/commands.h"

constexpr CmdEntry CMDTAB[NCMDS + 1] = {
    {"", 0, 0},
    {"MODEL", 2, 1}, {"LOOK", 3, 0}, {"QUIT", 7, 1}, {"COM", 1, 1}, {"CAT", 1, 1},
    {"TAKE", 2, 1}, {"GO", 5, 1}, {"DEL", 6, 1}, {"EXT", 6, 1}, {"ALT", 6, 1},
    {"DIV", 4, 1}, {"RVRT", 4, 1}, {"REV", 0, 1}, {"TRACE", 0, 0}, {"EDIT", 0, 0},
    {"SOLU", 5, 1}, {"NONZ", 5, 1}, {"SAVE", 4, 1}, {"GENL", 3, 0}, {"GEN", 3, 0},
    {"HELP", 1, 1}, {"PAGE", 8, 1}, {"IPTOL", 0, 1}, {"RANGE", 5, 1}, {"TERS", 8, 1},
    {"VERB", 8, 1}, {"BAT", 0, 1}, {"MEM", 1, 1}, {"CLRMEM", 0, 0}, {"SMPS", 4, 0},
    {"x", 0, 0}, {"PAUS", 3, 1}, {"TIME", 9, 1}, {"MIN", 0, 1}, {"MAX", 0, 1},
    {"BIP", 0, 1}, {"WIDTH", 8, 1}, {"HMODEL", 0, 1}, {"HIDE", 3, 1}, {"SET", 8, 1},
    {"x", 0, 0}, {"x", 0, 0}, {"FREEZE", 8, 1}, {"", 0, 0}, {"STATS", 3, 0},
    {"PICTURE", 3, 0}, {"RMPS", 2, 1}, {"FRMPS", 2, 1}, {"DBUID", 8, 1}, {"DBPWD", 8, 1},
    {"DEBUG", 5, 1}, {"SMPI", 4, 0},
};
// a row left out would leave the last command without a word
static_assert(CMDTAB[NCMDS].word != nullptr, "CMDTAB: one row per command of the Cmd enum");

const char* const CMDCAT[NCATS + 1] = {
    "", "Information", "Input", "Display", "File Output", "Solution", "Problem Editing", "Quit",
    "System Parameters", "Miscellaneous",
};

// CMDMAT - the entries are tried in table order: an entry whose whole word stands at the
// position is chosen at once (typed characters after it do not matter, so DIVERT runs DIV);
// a typed word that is a prefix of one entry only chooses it; a second such entry makes the
// word ambiguous.
int32_t CMDMAT(const char* line, int32_t len, int32_t pos, int32_t& cmd) {
    cmd = 0;
    if (pos < 1) pos = 1;
    int32_t wend = pos;   // one past the typed word
    while (wend <= len && line[wend - 1] != ' ') ++wend;
    if (wend == pos) return MATCH_NONE;
    int32_t cand = 0;
    for (int32_t k = 1; k <= NCMDS; ++k) {
        const char* w = CMDTAB[k].word;
        if (!*w) continue;
        int32_t i = 0, p = pos;
        for (;;) {
            if (!w[i]) { cmd = k; return MATCH_EXACT; }
            if (p >= wend) {   // the typed word ended first: a candidate
                if (cand) { cmd = 0; return MATCH_AMBIG; }
                cand = k;
                break;
            }
            if (line[p - 1] != w[i]) break;
            ++i; ++p;
        }
    }
    cmd = cand;
    return cand ? MATCH_PREFIX : MATCH_NONE;
}
