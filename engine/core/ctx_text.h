// Model text store header of the context record (the MODTXT line table, character block and
// line-flag table, the text-entry block and the two snapshots of the text).
#pragma once
#include <cstdint>

struct CtxText {
    int32_t NLINES;      // MODTXT line count
    int32_t SOLSTS;      // solution status code 1..11 of the last solve
    int32_t HTXLIN;      // handle of the line table
    int32_t HTXCHR;      // handle of the character block
    int32_t HTXFLG;      // handle of the line-flag table
    int32_t TXCCAP;      // capacity of the character block
    int32_t TXLCAP;      // capacity of the line tables
    int32_t HTXENT, LTXENT;   // text block of model-text entry: handle, length
    int32_t HGENSN, LGENSN;   // GENSNAP: text as last generated
    int32_t HSOLSN, LSOLSN;   // SOLSNAP: text as last solved
    int32_t NEXTRF;
};
