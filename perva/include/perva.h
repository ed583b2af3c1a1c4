/* perva.h - the solver library: environments, models, loading of postfix instruction lists,
   LP and MIP solving, results, progress call-backs and model files.
   Every function returns 0 or an error code (PVERR_*), unless it returns a handle.
   Arrays are 0-based, texts NUL-terminated; an output array may be null when not wanted. */
#ifndef PERVA_H
#define PERVA_H

#if defined(_WIN32)
#define PVAPI __declspec(dllexport)
#else
#define PVAPI __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pvEnvRec* pvEnv;
typedef struct pvModelRec* pvModel;

/* Progress call-back: nonzero result stops the running load or solve. */
typedef int (*pvCallback)(pvModel model, int location, void* data);
/* USER instruction: count arguments in, one value out; nonzero result means failure. */
typedef int (*pvUserFunc)(pvModel model, int count, double* arguments, void* data, double* result);

/* ---- error codes ---- */
enum {
  PVERR_OUT_OF_MEMORY = 2001,     /* no room on the heap */
  PVERR_CANNOT_OPEN = 2002,       /* a file cannot be opened */
  PVERR_BAD_ARGUMENT = 2003,      /* null handle, bad index, bad count or type */
  PVERR_BAD_PARAMETER = 2004,     /* unknown parameter id */
  PVERR_NO_MODEL = 2005,          /* nothing is loaded in the model */
  PVERR_NO_SOLUTION = 2006,       /* no point is available */
  PVERR_BAD_CODE = 2007,          /* malformed instruction list (stack, operands) */
  PVERR_UNSUPPORTED_OPCODE = 2008,/* an opcode this library does not evaluate */
  PVERR_NOT_LINEAR = 2009,        /* the LP/MIP path met a nonlinear or quadratic model */
  PVERR_MPS_SYNTAX = 2010,        /* syntax error in an MPS or instruction-list file */
  PVERR_CANNOT_WRITE = 2011,      /* a file cannot be written */
  PVERR_NONLINEAR_MPS = 2012,     /* a nonlinear model has no MPS form */
  PVERR_CANNOT_READ = 2013,       /* a file cannot be read */
  PVERR_SOLVER_FAILED = 2014,     /* the underlying solver failed */
  PVERR_BAD_INFO_ITEM = 2015,     /* an information item that is not available */
  PVERR_INTERRUPTED = 2016,       /* stopped through the call-back */
  PVERR_TIME_LIMIT = 2017,        /* time limit reached */
  PVERR_NOT_CONVEX = 2018,        /* quadratic model not convex */
  PVERR_NUMERIC = 2019,           /* numeric error in an instruction */
  PVERR_ITERATION_LIMIT = 2023,   /* iteration limit reached */
  PVERR_LARGE_BOUND = 2024,       /* bounds or right-hand sides too large for the solver */
  PVERR_WHOLE_RANGE = 2025,       /* integer columns would pass 2^53, where doubles skip whole numbers */
  PVERR_MODULE_LOAD = 2026        /* a solver module cannot be loaded (its text says which and why) */
};

/* ---- solution statuses ---- */
enum {
  PVSTATUS_GLOBAL_OPTIMUM = 1,
  PVSTATUS_OPTIMAL = 2,
  PVSTATUS_INFEASIBLE = 3,
  PVSTATUS_UNBOUNDED = 4,
  PVSTATUS_FEASIBLE = 5,
  PVSTATUS_INFORUNB = 6,
  PVSTATUS_LOCAL_OPTIMUM = 7,
  PVSTATUS_LOCAL_INFEASIBLE = 8,
  PVSTATUS_CUTOFF = 9,
  PVSTATUS_NUMERICAL_ERROR = 10,
  PVSTATUS_UNKNOWN = 11,
  PVSTATUS_UNLOADED = 12,
  PVSTATUS_NO_SOLUTION = 13,
  PVSTATUS_UNFINISHED = 14
};

/* ---- parameter ids that act on the solvers (every other id is stored only) ---- */
enum {
  PVPAR_STATUS = 21,            /* model: last solution status (read-only in effect) */
  PVPAR_PRESOLVE = 28,          /* 0 off, else on */
  PVPAR_SCALING = 29,           /* 0 off, else on */
  PVPAR_LP_ITERLIM = 30,        /* simplex iteration limit */
  PVPAR_LP_TIMLIM = 52,         /* LP time limit in seconds, -1 none */
  PVPAR_LP_PRIMAL_TOL = 54,     /* primal feasibility tolerance */
  PVPAR_QUADRATIC_RECOG = 219,  /* 1: products of linear forms load as quadratic terms */
  PVPAR_MIP_TIMLIM = 300,       /* MIP time limit in seconds, -1 none */
  PVPAR_MIP_RELGAP_AFTER = 301, /* seconds before the relative gap applies (0: at once) */
  PVPAR_NLP_CRASH = 208,        /* 1: crash a starting basis (Clp) */
  PVPAR_NLP_STEEPEST = 209,     /* 1: steepest-edge pricing (Clp) */
  PVPAR_MIP_PROBING = 303,      /* 0 no probing, 510 automatic, 638 high, 66..98 levels 2..6 */
  PVPAR_MIP_RELINT = 306,       /* relative integrality tolerance */
  PVPAR_MIP_CUTAPPLY = 318,     /* 0 cuts at the root only, 1 at every node, else the solver chooses */
  PVPAR_MIP_TREECUTS = 310,     /* cut passes in the tree */
  PVPAR_MIP_REOPT_WARM = 328,   /* LP at the nodes: 0 automatic, 1 primal, 2 dual, 3 barrier */
  PVPAR_MIP_REOPT_COLD = 327,   /* LP at the root: 0 automatic, 1 primal, 2 dual, 3 barrier */
  PVPAR_MIP_INTTOL = 305,       /* integrality tolerance */
  PVPAR_MIP_ABSGAP = 307,       /* absolute optimality gap */
  PVPAR_MIP_RELGAP = 308,       /* relative optimality gap */
  PVPAR_MIP_CUTPASS_ROOT = 309, /* cut passes at the root */
  PVPAR_MIP_HEURISTICS = 319,   /* heuristic level 0 (none) to 100 */
  PVPAR_MIP_CUTMASK = 314,      /* cut classes (bit mask) */
  PVPAR_MIP_CUTOFF = 322,       /* objective cutoff (hurdle) */
  PVPAR_MIP_USECUTOFF = 323,    /* 0: no cutoff */
  PVPAR_MIP_STRONG = 324,       /* strong branching candidates */
  PVPAR_MIP_BRANCHDIR = 326,    /* 0 both, 1 up first, 2 down first */
  PVPAR_MIP_BRANCHPRIO = 335,   /* 0 none, else binaries first */
  PVPAR_MIP_ITERLIM = 342,      /* MIP node limit */
  PVPAR_NLP_FEASTOL = 206,      /* nonlinear feasibility tolerance */
  PVPAR_NLP_OPTTOL = 207,       /* nonlinear optimality tolerance */
  PVPAR_NLP_ITERLIM = 213,      /* nonlinear iteration limit (0: none) */
  PVPAR_NLP_MULTISTARTS = 221,  /* local solves from different starts */
  PVPAR_GOP_OPTTOL = 400,       /* global search: optimality tolerance */
  PVPAR_GOP_DELTA = 404,        /* global search: row tolerance of the relaxations */
  PVPAR_GOP_VARBOUND = 405,     /* global search: limit of unbounded columns */
  PVPAR_GOP_BRANCH = 408,       /* global search: branching rule 0 to 5 */
  PVPAR_GOP_BOXSEL = 412,       /* global search: 0 depth first, 1 worst bound first */
  PVPAR_GOP_REFORM = 414,       /* global search: reformulation level */
  PVPAR_GOP_USEBOUND = 417,     /* global search: 0 no limit, 1 all columns, 2 nonlinear ones */
  PVPAR_THREADS = 345           /* thread count (stored; the solvers run on one thread) */
};

/* ---- parameter ids that are stored only: kept and read back, acted on by no solver ---- */
enum {
  PVPAR_LP_PRINTLEVEL = 31,          /* output of the simplex, 0 quiet (the library prints nothing) */
  PVPAR_NLP_SOLVER = 201,            /* nonlinear solver choice (the model's kind decides) */
  PVPAR_NLP_SLPDIR = 210,            /* 1: search directions by linear programs */
  PVPAR_NLP_SELCONEVAL = 211,        /* 1: rows evaluated selectively */
  PVPAR_NLP_OPTIONS = 212,           /* option bits of the nonlinear solver */
  PVPAR_LINEARIZE = 214,             /* linearization 0 automatic, 1 none, 2 low, 3 high */
  PVPAR_NLP_DERIVTYPE = 220,         /* derivatives 0 numerical, 1 analytic (they are exact) */
  PVPAR_MIP_PREPROCESS = 304,        /* integer preprocessing (the search does none) */
  PVPAR_MIP_RELCUTLIM = 311,         /* cuts allowed, relative to the rows */
  PVPAR_MIP_CUTMASK2 = 315,          /* a second cut mask, bits as PVPAR_MIP_CUTMASK */
  PVPAR_MIP_CUTAPPLY2 = 317,         /* a second cut application setting */
  PVPAR_MIP_HEURISTICS_MINTIME = 334,/* least seconds given to heuristics */
  PVPAR_LINEARIZE_BIGM = 338,        /* big M of the linearization */
  PVPAR_LINEARIZE_DELTA = 339        /* tolerance of the linearization */
};

/* ---- information items (PVgetInfo, PVgetCallbackInfo); value type in brackets ---- */
enum {
  PVINF_OBJ = 1252,              /* [double] objective value of the current point */
  PVINF_INFEASIBILITY = 1254,    /* [double] sum of primal infeasibilities */
  PVINF_SIM_ITER = 1259,         /* [int] simplex iterations */
  PVINF_BAR_ITER = 1260,         /* [int] barrier iterations */
  PVINF_NLP_ITER = 1261,         /* [int] nonlinear iterations */
  PVINF_MSW_BEST = 1263,         /* [double] multistart best objective */
  PVINF_MSW_STARTS = 1264,       /* [int] multistart starts */
  PVINF_MIP_BEST_OBJ = 1301,     /* [double] incumbent objective */
  PVINF_MIP_BOUND = 1302,        /* [double] best bound */
  PVINF_MIP_SIM_ITER = 1303,     /* [int] simplex iterations of the search */
  PVINF_MIP_BAR_ITER = 1304,     /* [int] barrier iterations of the search */
  PVINF_MIP_NLP_ITER = 1305,     /* [int] nonlinear iterations of the search */
  PVINF_MIP_BRANCHES = 1306,     /* [int] nodes (branches) */
  PVINF_MIP_ACTIVE = 1309,       /* [int] active nodes */
  PVINF_GOP_BEST = 1650,         /* [double] global search best objective */
  PVINF_GOP_BOUND = 1654,        /* [double] global search bound */
  PVINF_GOP_BRANCHES = 1661,     /* [int] global search branches */
  PVINF_GOP_ITER = 1662,         /* [int] global search iterations */
  PVINF_GOP_SUBITER = 1663,      /* [int] global search sub-iterations */
  PVINF_GOP_ACTIVE = 1664,       /* [int] global search active boxes */
  PVINF_LOAD_PROGRESS = 1800,    /* [double] load progress 0..100 */
  PVINF_LOAD_NONZEROS = 1801,    /* [int] nonzeros so far */
  PVINF_LOAD_NLNONZ = 1802,      /* [int] nonlinear nonzeros so far */
  PVINF_LOAD_NLROWS = 1803,      /* [int] nonlinear rows so far */
  PVINF_LOAD_NLVARS = 1804       /* [int] nonlinear variables so far */
};

/* ---- call-back locations ---- */
enum {
  PVLOC_LP = 1,          /* simplex or barrier iterations */
  PVLOC_NLP = 2,         /* interior-point iterations, multistart */
  PVLOC_MIP = 3,         /* branch and bound */
  PVLOC_GOP = 4,         /* global search */
  PVLOC_LOAD_START = 7,  /* instruction list load starts */
  PVLOC_LOAD = 8,        /* instruction list load in progress */
  PVLOC_LOAD_END = 9     /* instruction list analysed */
};

#define PV_INFINITY 1e30
/* A starting value that stands for "no value": such a column is given no start. */
#define PV_NO_VALUE 1.2345678806304932
#define PV_MAX_ERROR_MESSAGE_LENGTH 256
#define PV_MAX_NAME_LENGTH 256

/* environment and model */
PVAPI pvEnv PVcreateEnv(int* error);
PVAPI int PVdeleteEnv(pvEnv* env);
PVAPI pvModel PVcreateModel(pvEnv env, int* error);
PVAPI int PVdeleteModel(pvModel* model);
PVAPI int PVgetErrorMessage(pvEnv env, int code, char* text);

/* parameters */
PVAPI int PVsetEnvIntParameter(pvEnv env, int id, int value);
PVAPI int PVsetEnvDouParameter(pvEnv env, int id, double value);
PVAPI int PVsetModelIntParameter(pvModel model, int id, int value);
PVAPI int PVsetModelDouParameter(pvModel model, int id, double value);
PVAPI int PVgetModelIntParameter(pvModel model, int id, int* value);
PVAPI int PVgetModelDouParameter(pvModel model, int id, double* value);

/* load */
PVAPI int PVloadNLPCode(pvModel model, int ncons, int nobjs, int nvars, int nnums,
                        const int* objsense, const char* contype, const char* vartype,
                        const int* code, int lsize, const int* varndx, const double* numval,
                        const double* varval, const int* objs_beg, const int* objs_length,
                        const int* cons_beg, const int* cons_length, const double* lower,
                        const double* upper);
PVAPI int PVloadNameData(pvModel model, const char* title, const char* objname,
                         const char* rhsname, const char* rngname, const char* bndname,
                         char** connames, char** varnames);
PVAPI int PVloadVarStartPoint(pvModel model, const double* values);
PVAPI int PVsetCallback(pvModel model, pvCallback fn, void* data);
PVAPI int PVsetUserInstructCallback(pvModel model, pvUserFunc fn, void* data);
PVAPI int PVgetCallbackInfo(pvModel model, int location, int item, void* value);

/* read-back */
PVAPI int PVgetDimensions(pvModel model, int* nvars, int* ncons, int* nonzeros, int* qnonzeros,
                          int* nlcons_nonzeros, int* nlobj_nonzeros, int* varname_size,
                          int* conname_size);
PVAPI int PVgetVarType(pvModel model, char* vartype);
PVAPI int PVgetLPData(pvModel model, int* objsense, double* objconst, double* c, double* rhs,
                      char* contype, int* colbeg, int* collen, double* value, int* rowind,
                      double* lower, double* upper);
PVAPI int PVgetNLPData(pvModel model, int* colbeg, int* colcnt, double* value, int* rowind,
                       int* nobj, int* objcols, double* objvals, int* nlcons);
PVAPI int PVgetQCData(pvModel model, int* qrows, int* qcol1, int* qcol2, double* qval);
PVAPI int PVgetQCDatai(pvModel model, int row, int* count, int* qcol1, int* qcol2,
                       double* qval);
PVAPI int PVgetNameData(pvModel model, char* title, char* objname, char* rhsname,
                        char* rngname, char* bndname, char** connames, char* conname_data,
                        char** varnames, char* varname_data);

/* solve */
PVAPI int PVoptimize(pvModel model, int method, int* status);
PVAPI int PVsolveMIP(pvModel model, int* status);
PVAPI int PVsolveGOP(pvModel model, int* status);

/* ranges: decreases then increases, 1e30 when unlimited */
PVAPI int PVgetObjectiveRanges(pvModel model, double* decrease, double* increase);
PVAPI int PVgetConstraintRanges(pvModel model, double* decrease, double* increase);
PVAPI int PVgetNLPRanges(pvModel model, double* valdec, double* valinc, double* rowdec,
                         double* rowinc, double* objdec, double* objinc);

/* diagnosis: irreducible infeasible set (rows and bounds), irreducible unbounded set */
PVAPI int PVfindIIS(pvModel model, int level);
PVAPI int PVgetIIS(pvModel model, int* nsufrows, int* nrows, int* rows, int* nsufbnds,
                   int* nbnds, int* cols, int* kinds);
PVAPI int PVfindIUS(pvModel model, int level);
PVAPI int PVgetIUS(pvModel model, int* nsuf, int* ncols, int* cols);

/* results */
PVAPI int PVgetInfo(pvModel model, int item, void* value);
PVAPI int PVgetSolutionStatus(pvModel model, int* status);
PVAPI int PVgetMIPSolutionStatus(pvModel model, int* status);
PVAPI int PVgetPrimalSolution(pvModel model, double* values);
PVAPI int PVgetSlacks(pvModel model, double* slacks);
PVAPI int PVgetDualSolution(pvModel model, double* duals);
PVAPI int PVgetReducedCosts(pvModel model, double* reduced);
PVAPI int PVgetMIPSolution(pvModel model, double* objective, double* values);
PVAPI int PVgetMIPSlacks(pvModel model, double* slacks);
PVAPI int PVgetDualMIPsolution(pvModel model, double* duals, double* reduced);
PVAPI int PVgetCurrentMIPSolutionInfo(pvModel model, double* objective, double* values);
PVAPI int PVgetErrorRowIndex(pvModel model, int* row);

/* files */
PVAPI int PVreadMPSFile(pvModel model, const char* name, int format);
PVAPI int PVwriteMPSFile(pvModel model, const char* name, int format);
PVAPI int PVwriteMPIFile(pvModel model, const char* name);
PVAPI int PVwritePERVAFile(pvModel model, const char* name);
PVAPI int PVreadPERVAFile(pvModel model, const char* name);
PVAPI int PVgetFileError(pvModel model, int* line, char* text);

#ifdef __cplusplus
}
#endif
#endif
