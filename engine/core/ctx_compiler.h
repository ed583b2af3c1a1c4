// Compiler state of the context record: name tables, set tables, compiled code, literal pools,
// and the evaluation stacks that set conditions are run on.
#pragma once
#include <cstdint>

constexpr int32_t NAMWID = 32;     // characters of a name
constexpr int32_t KXNCAP = 48;     // index names open in one statement
constexpr int32_t MXTUPL = 64;     // largest member tuple (candidate tuple size)
constexpr int32_t OPSCAP = 256;    // operand stack entries
constexpr int32_t IXSCAP = 60;     // index slots
constexpr int32_t LPSCAP = 80;     // set-loop stack words (20 loops of 4)

struct CtxCompiler {
    // --- model tables whose handles and capacities the table-growth routines share ---
    // name tables: name block, count, capacity, hash block, hash size
    // (KSNAME counts NSETS with capacity SETCAP, KVNAME counts SC)
    int32_t HKSNAM, KSHASH, KSHSIZ;
    int32_t HKANAM, NATTR, KACAP, KAHASH, KAHSIZ;
    int32_t HKPNAM, NKPNAM, KPCAP, KPHASH, KPHSIZ;
    int32_t HKRNAM, NKRNAM, KRCAP, KRHASH, KRHSIZ;
    int32_t HKVNAM, KVCAP, KVHASH, KVHSIZ;
    // set table: the per-set columns (capacity SETCAP)
    int32_t HLXSTU, HLASTU, HINXNT, HKSMBL, HINANT, HNNTRY, HKCHST, HKSGEN, HCNDST;
    int32_t HNDXST, NNDXST, NDXCAP;          // parent lists
    int32_t HIDOWN;                          // owner of each attribute (capacity KACAP)
    int32_t HNDRVL, NNDRVL, NDRCAP;          // member tuples of derived sets
    int32_t HKCHLD, NKCHLD, KCHCAP;          // sets named in each declaration
    int32_t HCNDCD, NCNDCD, CNDCAP;          // membership-condition code
    // compiled code and expressions
    int32_t HMODCD, NUMINS, MODCAP;
    int32_t HEXPTB, NUMEXP, EXPCAP;
    // variable tables (capacity VARCAP): value, DEFPAS, VSTAT, reduced cost, integer flag
    int32_t HVVAL, HDEFPS, HVSTAT, HREDCS, HINTFL;
    int32_t HLOBND, HUPBND, HCOLRD, HCOLIV;  // bounds, column order and its inverse (TTL entries)
    // row tables (capacity ROWCAP): tuple start, code start, NRTYPE, ROWORD, its inverse, slack,
    // name, ROWCLS, variable-list start, dual; the tuple store and the row-variable store
    int32_t HRTUPS, HRCODS, HNRTYP, HROWRD, HROWIV, HRSLAK, HRNAME, HROWCL, HRVARS, HRDUAL;
    int32_t HROWTP, ROWTPC, HROWVR, ROWVRC, OBJROW;
    // row stores, run-time lists, output records, instruction list: used counts
    int32_t NROWTP, NROWVR, NXSLOT, NRTDAT, NRTSTR, NOUTRC, LOUTRC, NINSTR;
    // --- compiler-owned ---
    char KXNAME[KXNCAP][NAMWID];             // index names of the open loops (count NKXNAM)
    int32_t HTXTLT, NTXTLT, TXTCAP;          // text-literal pool
    int32_t HARGTX, NARGTX, ARGCAP;          // argument texts of one interface call
    int32_t HARGEN, ARGECP, NTXTLIT;         // their end positions
    int32_t CNDTUP[MXTUPL];                  // candidate tuple of a set condition
    // --- evaluation stacks (OPSTK) ---
    int32_t IP;
    int32_t OPDEP, IXDEP, LPDEP;             // operand depth, index depth, set-loop words
    double OPVAL[OPSCAP];
    int32_t OPKND[OPSCAP];                   // -1 constant, v > 0 variable v, 0 expression
    int32_t IXSLOT[IXSCAP];
    int32_t LPSTK[LPSCAP];
};
