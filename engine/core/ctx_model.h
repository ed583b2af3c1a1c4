// Compiled and generated model: handles, counts and capacities of the model tables.
// Each table lives in a memory block; its handle, used count and capacity live here.
// CtxModelTables holds exactly what INTMEM forgets and FREMOD releases; CtxModel adds the
// numeric constants and limits that outlive a model.
#pragma once
#include <cstdint>

// Blocks of the generated matrix read back from the solver library (index into GMHAND).
enum : int32_t {
    GMCOEF = 0,   // coefficients (doubles)
    GMROWX,       // row index of each entry (+r linear, -r nonlinear)
    GMCOLS,       // column starts
    GMRHS,        // right-hand sides; element 1 the objective's constant
    GMRTYP,       // row types; element 1 the objective sense
    GMLOWB,       // lower bounds
    GMUPPB,       // upper bounds (stored as upper minus lower when both are finite)
    GMNLRW,       // nonlinear-row flags
    GMVTYP,       // variable types (bytes "C", "B", "I")
    GMNLVR,       // nonlinear-variable flags
    GMOBJC,       // objective coefficients
    NGENMT        // number of GENMAT blocks
};

struct CtxModelTables {
    // counters of the scalar model
    int32_t NUMCON;      // generated rows (ROWTAB count)
    int32_t TTL;         // VARTAB entries in use
    int32_t NFIXVR;      // rows used up by the structural analyser
    int32_t NEXPVR;      // explicit variables handed to the solver
    int32_t VC;          // attribute entries at the top of VARTAB
    int32_t SC;          // scalar variables (KVNAME count)
    int32_t OBJROW;      // the objective row's number, 0 when the model has none

    // set tables: one entry per set, all of capacity SETCAP
    int32_t NSETS;       // set count
    int32_t SETCAP;      // set-table capacity
    int32_t HKSNAM;      // KSNAME: set names, NAMUNT 8-character units per set
    int32_t HLXSTU;      // LXSTUB: start of the set's parent list in NDXSTB
    int32_t HLASTU;      // LASTUB: start of the set's attributes in KANAME
    int32_t HINXNT;      // INXNTR: first member (KPNAME entry or NDRVEL word)
    int32_t HKSMBL;      // KSMBLK: handle of the set's member block
    int32_t HINANT;      // INANTR: VARTAB entry of the set's first attribute element
    int32_t HNNTRY;      // NNTRYS: member count
    int32_t HKCHST;      // per-set starts of the KCHILD list
    int32_t HKSGEN;      // KSGENF: generation flag
    int32_t HCNDST;      // per-set starts of CNDCOD
    int32_t HNDXST, NNDXST, NDXCAP;   // NDXSTB: parent sets of derived sets; handle, count, capacity

    // variable tables (VARTAB family): capacity VARCAP, entries 1..SC and the VC at the top
    int32_t VARCAP;      // VARTAB capacity
    int32_t HDEFPS;      // VARTAB: solver column of the entry (2147483640 when none)
    int32_t HVSTAT;      // VSTAT: 0 variable, 1 free, 4 fixed by the analyser, 5/6 parameters
    int32_t HINTFL;      // integer flag
    int32_t HVVAL;      // value (doubles; UNSETV when none yet)
    int32_t HREDCS;      // reduced cost (doubles)
    int32_t HCOLRD;      // COLORD: solver column order
    int32_t HCOLIV;      // inverse of COLORD
    int32_t HLOBND;      // lower bounds of VARTAB (doubles)
    int32_t HUPBND;      // upper bounds of VARTAB (doubles)

    // row tables (ROWTAB family): capacity ROWCAP, NUMCON in use
    int32_t ROWCAP;      // ROWTAB capacity
    int32_t HRTUPS;      // start of the row's index tuple
    int32_t HRCODS;      // start of the row's code
    int32_t HNRTYP;      // NRTYPE: row type
    int32_t HROWRD;      // ROWORD: row order
    int32_t HROWIV;      // inverse of ROWORD
    int32_t HRNAME;      // row name (KRNAME number, 0 when unnamed)
    int32_t HRVARS;      // start of the row's variable list
    int32_t HROWCL;      // ROWCLS: row class of the structural analyser
    int32_t HRSLAK;      // slack (doubles)
    int32_t HRDUAL;      // dual (doubles)
    int32_t HROWTP, NROWTP, ROWTPC;   // block of row index tuples: handle, count, capacity
    int32_t HROWVR, NROWVR, ROWVRC;   // block of row variable lists: handle, count, capacity
    int32_t HRNGBK[4];   // the four range blocks

    // name tables and their hash blocks
    int32_t HKRNAM, NKRNAM, KRCAP;   // KRNAME: row names
    int32_t HKVNAM, KVCAP;           // KVNAME: scalar-variable names (count SC)
    int32_t HKANAM, NATTR, KACAP;    // KANAME: attribute names
    int32_t HIDOWN;                   // IDOWNR: owning set of each attribute (capacity KACAP)
    int32_t HKPNAM, NKPNAM, KPCAP;    // KPNAME: primitive-set members
    int32_t HKCHLD, NKCHLD, KCHCAP;   // KCHILD list
    int32_t HNDRVL, NNDRVL, NDRCAP;   // NDRVEL: members of derived sets
    int32_t KVHASH, KVHSIZ;           // hash block of KVNAME and its size
    int32_t KRHASH, KRHSIZ;           // hash block of KRNAME
    int32_t KSHASH, KSHSIZ;           // hash block of KSNAME
    int32_t KAHASH, KAHSIZ;           // hash block of KANAME
    int32_t KPHASH, KPHSIZ;           // hash block of KPNAME

    // compiled model code and expression table
    int32_t HMODCD, NUMINS, MODCAP;   // MODCOD: handle, words in use, capacity
    int32_t HEXPTB, NUMEXP, EXPCAP;   // EXPTAB: handle, expressions, capacity
    int32_t HCNDCD, NCNDCD, CNDCAP;   // CNDCOD: set membership conditions

    // instruction list for the solver library (INSLST); on the heap when bit 0 of CHPFLG is set
    void* PINSLS;        // instruction list (heap)
    void* PSLIDX;        // member indexes of sliced set loops (heap, one generation)
    int32_t NSLIDX, SLIDXC;   // their words in use and capacity
    void* PFNDHT;        // per set, the place in its member index of the last member looked up
    int32_t FNDHTC;      // its capacity in sets
    void* PNUMTB;        // number table (heap)
    void* PROWTY;        // row types (heap)
    void* PCOLTY;        // column types (heap)
    void* PCOLLB;        // column lower bounds (heap)
    void* PCOLUB;        // column upper bounds (heap)
    int32_t HINSLS, HNUMTB, HROWTY, HCOLTY, HCOLLB, HCOLUB;   // the same as blocks
    int32_t NINSLS, INSCAP;   // instructions in use and capacity
    int32_t NNUMTB, NUMCAP;   // numbers in use and capacity
    int32_t NROWTY, RTYCAP;   // row types in use and capacity
    int32_t NCOLTY, CTYCAP;   // column types (and bounds) in use and capacity
    int32_t HIRSTA, HIRLEN, NIRSTA;   // per-row start and length blocks, rows in them

    // generated matrix and its counters (MODSTAT)
    int32_t GMHAND[NGENMT];   // GENMAT blocks, indexed by GMCOEF ...
    int32_t NROWS, NVARS, NINTV, NNONZ, NNLROW, NNLNZ, NNLVAR, MSTOTH[8];

    // output records, literals, run-time input lists
    int32_t HOUTLS, NOUTLS, OUTLCP;   // the compiler's output list
    int32_t HOUTRC, NOUTRC, OUTRCP;   // OUTREC: output-operation records
    int32_t HTXTLT, NTXTLT, TXTCAP;   // TXTLIT: text-literal pool
    int32_t HRTSTR, NRTSTR, RTSCAP;   // RTSTRT: INIT elements asked at run time
    int32_t HRTDAT, NRTDAT, RTDCAP;   // RTDATA: DATA elements asked at run time
    int32_t HTITLE, LTITLE;           // the model title: byte block and length (0: none)
    int32_t HNURLS, NUMNUR, NURCAP;   // NURLST: rows solved with a non-unique root
    int32_t HDBLST, NDBLST, DBLSCP;   // the data-base list: handle, count, capacity
    int32_t NXSLOT;      // index slots in use by the compiled code
    int32_t LOUTRC;      // length of the output records in use
    int32_t NINSTR;      // instructions written by the scalarisation
};

struct CtxModel : CtxModelTables {
    // numeric constants
    int32_t NWDDBL;      // words per double in integer blocks (2)
    double LNINF;        // ln(INFVAL)
    double INFVAL;       // the engine's infinity
    int32_t NKXNAM;      // KXNAME count
    int32_t CMPOPL, CMPNXL, CMPSTL;   // statement compiler limits: operators, index names, set levels
    int32_t CMPSTA;      // statement compiler state word
    int32_t MXPARS;      // parent sets in one set declaration
    // evaluation stacks (OPSTK)
    int32_t OPXCAP, OPDCAP, OPLCAP;   // index slots, operand entries, set-loop words
};
