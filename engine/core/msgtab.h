// MSGTAB - the texts of the numbered messages: for each number its body lines, the items that
// they show and how the message ends; and the look-ups that some bodies need from tables that
// other modules own.
#pragma once
#include <cstdint>
#include "context.h"

// The numbered messages by name, in number order, each with the first words of its text.
enum MsgNo : int32_t {
    MSG_OUT_OF_MEMORY = 0,              // The model generator ran out of memory.
    MSG_TOO_MANY_LINES = 1,             // Too many lines of text in model.
    MSG_TOO_MANY_CHARS = 2,             // Too many characters in model text.
    MSG_LINE_TOO_LONG = 3,              // Overlength line, characters may have been lost off end.
    MSG_LINE_RANGE = 4,                 // Valid lines are 1 to
    MSG_NO_MODEL = 5,                   // There is no current model.
    MSG_TAKE_NESTING = 6,               // Too many nested TAKE commands.
    MSG_CANNOT_OPEN = 7,                // Unable to open file:
    MSG_TOO_MANY_ERRORS = 8,            // Too many consecutive command errors. Revert to ...
    MSG_SYNTAX = 11,                    // Invalid input. A syntax error has occurred.
    MSG_UNMATCHED_PAREN = 12,           // Unmatched parenthesis.
    MSG_RANGE_NOT_FOUND = 13,           // A specified spreadsheet range was not found.
    MSG_OPERATOR_STACK = 14,            // Not enough temporary operator stack space.
    MSG_NO_RELATION = 15,               // No relational operator found.
    MSG_PARENT_SET_DIFFERS = 16,        // All model objects must have the same parent set for this
    MSG_INDEX_STACK = 17,               // Not enough index stack space.
    MSG_SET_STACK = 18,                 // Out of set stack space.
    MSG_INDEX_FN_USE = 19,              // Invalid use of @INDEX() function.
    MSG_SET_NAME_USE = 20,              // Improper use of set name.
    MSG_ATTRIBUTE_NAME_USE = 21,        // Improper use of attribute name.
    MSG_TOO_MANY_RELATIONS = 22,        // Too many inequality or equality relations.
    MSG_ARGUMENT_COUNT = 23,            // Improper number of arguments.
    MSG_BAD_SET_NAME = 24,              // Invalid set name.
    MSG_INDEX_COUNT = 26,               // Improper number of index variables.
    MSG_RANGE_DISCONTINUOUS = 27,       // The following spreadsheet range is discontinuous:
    MSG_ROW_NAME_USE = 28,              // Invalid use of a row name.
    MSG_DATA_VALUE_COUNT = 29,          // Invalid number of values in a DATA: or an INIT: ...
    MSG_SHEET_LINK_FAILED = 30,         // A general failure occurred while attempting a link to ...
    MSG_TEXT_ARGUMENTS = 31,            // Invalid argument list for an @TEXT() function call.
    MSG_BLANK_MEMBER = 32,              // Attempt to import a blank set member name.
    MSG_OLE_ARGUMENTS = 33,             // Invalid argument list for an @OLE() function call.
    MSG_RANGE_LENGTHS = 34,             // Range lengths must be identical when importing ...
    MSG_OUTPUT_NAME = 35,               // Unrecognized name in an output function.
    MSG_BAD_MEMBER_NAME = 36,           // Attempt to import invalid primitive set element name:
    MSG_NAME_IN_USE = 37,               // Name already in use:
    MSG_ODBC_ERROR = 38,                // The ODBC server returned the following error message:
    MSG_MEMBER_NOT_DERIVED = 39,        // The following set element was not derived from its
    MSG_DERIVED_INDEX_COUNT = 40,       // Invalid number of derived set index elements.
    MSG_ATTRIBUTE_INDEX_SPACE = 41,     // Out of attribute index space.
    MSG_VARIABLE_IN_CONDITION = 42,     // Explicit variable in set condition for set:
    MSG_CONDITION_ERROR = 43,           // Executor error in set condition for set:
    MSG_UNTERMINATED_CONDITION = 44,    // Unterminated condition.
    MSG_ODBC_ARGUMENTS = 45,            // Invalid argument list for an @ODBC function call.
    MSG_BAD_FILE_NAME = 46,             // Inadmissable file name:
    MSG_TOO_MANY_FILES = 47,            // Too many files open:
    MSG_FILE_OPEN = 48,                 // Unable to open file:
    MSG_FILE_READ = 49,                 // Error reading file:
    MSG_FOR_USE = 50,                   // Improper use of @FOR() function.
    MSG_COMPILE_MEMORY = 51,            // Ran out of generator memory compiling model.
    MSG_IN_FN_USE = 52,                 // Improper use of @IN() function.
    MSG_RANGE_NAME = 53,                // Unable to locate range name:
    MSG_SHEET_READ = 54,                // Error (n) reading spreadsheet.
    MSG_TEXT_OPEN = 55,                 // Unable to open @TEXT data file:
    MSG_TEXT_READ = 56,                 // Error reading from @TEXT data file:
    MSG_TEXT_INPUT = 57,                // Invalid input encountered in @TEXT data file:
    MSG_TEXT_TOO_FEW = 58,              // Not enough values found in @TEXT data file:
    MSG_TEXT_TOO_MANY = 59,             // Too many values encountered in @TEXT data file:
    MSG_TEXT_NO_FILE = 60,              // File name required in an @TEXT() input operation.
    MSG_DISREGARDED = 61,               // Command disregarded.
    MSG_GEN_WORKSPACE = 62,             // Ran out of work space in model generation. (n)
    MSG_ILL_DEFINED = 63,               // Model is ill defined.
    MSG_FOR_NESTING = 64,               // Too many nested @FOR operators.
    MSG_WARN_USE = 65,                  // Improper use of @WARN() function.
    MSG_NONUNIQUE_ROOTS = 66,           // Warning: Total fixed rows with non-unique roots:
    MSG_NONZERO_SPACE = 67,             // Ran out of space for row nonzero lists.
    MSG_MULTIPLE_OBJECTIVES = 68,       // Multiple objective functions in model.
    MSG_UNDEFINED_ARITHMETIC = 69,      // Undefined arithmetic operation in constraint:
    MSG_SUBSCRIPT_RANGE = 70,           // Subscript out of range on attribute:
    MSG_DOMAIN_FN_USE = 71,             // Improper use of a variable domain function
    MSG_FIXED_UNSOLVED = 72,            // Unable to solve for fixed variable:
    MSG_ANALYSIS_INTERRUPT = 73,        // User interrupt during structural analysis.
    MSG_BOUND_MAGNITUDE = 74,           // Magnitude of bound exceeds:
    MSG_CONFLICTING_BOUNDS = 75,        // Conflicting bounds on variable:
    MSG_GEN_ERROR = 76,                 // Error generating model.
    MSG_GEN_ARITHMETIC = 77,            // Arithmetic error generating model. (n)
    MSG_GEN_SPACE = 80,                 // Not enough work space generating model.
    MSG_INFEASIBLE = 81,                // No feasible solution found.
    MSG_UNBOUNDED = 82,                 // Unbounded solution.
    MSG_LINEAR_FORM_SPACE = 84,         // Not enough linear form space - break up long expressions.
    MSG_STACK_OVERFLOW = 85,            // Stack overflow. Expression too complex. (n n n)
    MSG_ROW_ARITHMETIC = 86,            // Arithmetic error in constraint:
    MSG_IN_FN_GEN = 87,                 // Improper use of @IN function.
    MSG_NO_SOLUTION = 88,               // Solution is currently undefined.
    MSG_SOLVER_RUNTIME = 89,            // Runtime error in solver routines. Contact PERVA Systems.
    MSG_GEN_INTERRUPT = 90,             // User interrupt during model generation.
    MSG_BAD_RUNTIME_PARAM = 91,         // Invalid runtime parameter value.
    MSG_SOLUTION_STALE = 92,            // Warning: The current solution may be ...
    MSG_BAD_SWITCH = 93,                // Invalid switch in command line.
    MSG_SOLVER_INTERRUPT = 95,          // The solver was interrupted prior to completion.
    MSG_NAMES_MERGED = 96,              // Warning: Several TAVRO names may have been ...
    MSG_UNRECOGNIZED_SYNTAX = 97,       // Unrecognized model syntax near line:
    MSG_TRANSLATION_SYNTAX = 98,        // Model syntax error near line:
    MSG_EXPECTED_VARIABLE = 99,         // Syntax error - expected variable
    MSG_EXPECTED_NUMBER = 100,          // Syntax error - expected number
    MSG_SHEET_WRITE = 101,              // Error (n) writing worksheet file:
    MSG_UNRECOGNIZED_VARIABLE = 102,    // Unrecognized variable name:
    MSG_SHEET_TOO_MANY = 103,           // Attempt to write too many values to output sheet.
    MSG_EMPTY_MODEL = 104,              // Model not solved yet, or the model has been solved
    MSG_OTHER_OUTPUT_NAME = 105,        // Use a different file name for output.
    MSG_WIDTH_RANGE = 106,              // Minimum and maximum values for width are:
    MSG_POINTER_INDEX = 107,            // Invalid @POINTER() index value:
    MSG_ITERATION_LIMIT = 109,          // Iteration limit exceeded/optimizer interrupted.
    MSG_PASSWORD_LENGTH = 110,          // Passwords are limited to
    MSG_HIDDEN = 111,                   // Command not available when model is hidden.
    MSG_WRONG_PASSWORD = 112,           // Incorrect password ... model remains hidden.
    MSG_LINE_TOO_WIDE = 113,            // LOOK/SAVE failed ... the following line is too long:
    MSG_PASSWORD_MISMATCH = 114,        // Password verification failed ... model will not be ...
    MSG_ARGUMENTS_TOO_LONG = 115,       // Argument list too long ... command disregarded.
    MSG_FILE_NAME_LENGTH = 116,         // The maximum number of characters in a file name is:
    MSG_INVALID_COMMAND = 117,          // Invalid command:
    MSG_AMBIGUOUS_COMMAND = 118,        // Ambiguous command:
    MSG_BATCH_ERRORS = 119,             // Too many consecutive command errors in batch mode. ...
    MSG_CNF_WRITE = 120,                // Unable to write CNF file to startup and working ...
    MSG_RANGE_INTEGER = 121,            // Range analysis not allowed on integer programming models.
    MSG_RANGE_DISABLED = 122,           // Range reports not possible when range analysis is ...
    MSG_DEBUG_NEEDS_LP = 123,           // Models must be linear and either infeasible or ...
    MSG_NULL_SET_INIT = 124,            // Attempt to initialize an attribute of a null set.
    MSG_EMPTY_SET = 125,                // The following set contains no members:
    MSG_VARIABLE_NOT_FOUND = 126,       // The following variable name was not recognized:
    MSG_VARIABLE_DIMENSION = 127,       // The following variable is of a different dimension:
    MSG_PARAM_INDEX = 128,              // The parameter index must be between 1 and
    MSG_PARAM_VALUE = 129,              // The parameter value was invalid.
    MSG_PARAM_NAME = 130,               // The following parameter name was not recognized:
    MSG_PARAM_WRITE = 131,              // Unable to write parameters to configuration file.
    MSG_CNF_READ = 132,                 // One or more errors occurred while reading ...
    MSG_SHEET_INIT = 133,               // Unable to initialize spreadsheet for OLE transfers.
    MSG_OUTPUT_INCOMPLETE = 134,        // Unable to complete all output operations.
    MSG_TIME_LIMIT = 135,               // Solver time limit exceeded.
    MSG_TEXT_OUTPUT = 136,              // Error (n) performing @TEXT() output operation.
    MSG_SHEET_FORMAT = 137,             // Spreadsheet file format not recognized.
    MSG_DIVERT_NESTING = 138,           // Too many nested divert files.
    MSG_DIVERT_OPEN = 139,              // Divert command failed. Unable to open file.
    MSG_DUALS_OFF = 140,                // Dual values were requested by an output function
    MSG_RANGE_SUBSTITUTED = 141,        // Range values were requested on a row that was
    MSG_UNEXPECTED = 142,               // An unexpected error occurred. Please contact PERVA.
    MSG_OUTPUT_LENGTHS = 143,           // Output operation failed. Model objects not of same ...
    MSG_POINTER_ARGUMENTS = 144,        // Invalid argument list for @POINTER function.
    MSG_POINTER_OUTPUT = 145,           // Error (n) performing @POINTER() output operation.
    MSG_NAMES_IN_BOTH = 146,            // The following names appeared in the model and the data:
    MSG_WARN_UNEVALUATED = 147,         // Unable to evaluate all @WARN() functions.
    MSG_NO_OLE = 148,                   // @OLE() function not supported on this platform.
    MSG_NO_WORKSHEET = 149,             // Worksheet functions not supported on this platform.
    MSG_NO_ODBC = 150,                  // ODBC interface not supported on this platform.
    MSG_NO_POINTER = 151,               // @POINTER() not supported on this platform.
    MSG_NO_COMMAND = 152,               // Command not supported on this platform.
    MSG_SET_IN_INIT = 153,              // Set definitions not allowed in init sections.
    MSG_SET_REDEFINED = 154,            // Attempt to redefine a previously defined set.
    MSG_MEMBERS_OMITTED = 155,          // Set member names may not be omitted in Data statements.
    MSG_DATA_ARGUMENTS = 156,           // Incorrect number of arguments in a Data statement.
    MSG_INDEX_UNDEFINED_SET = 157,      // Attempt to use @INDEX() on an undefined set.
    MSG_MEMBER_EXPECTED = 158,          // A set member name was expected.
    MSG_MEMBER_NOT_IN_PARENT = 159,     // The following derived set member is not contained
    MSG_ONE_SET_PER_DATA = 160,         // Only one set may be defined in each data statement.
    MSG_WKX_SETS = 161,                 // Set transfers not allowed with @WKX. Use @OLE instead.
    MSG_MIXED_TYPES = 162,              // Mixed data types (text and numeric) in a single
    MSG_OBJECT_VALUE_COUNT = 163,       // Invalid number of data values for object:
    MSG_BAD_NAME = 164,                 // Invalid TAVRO name:
    MSG_SET_EXPORT = 165,               // Set exports not supported with this function.
    MSG_VARYING_LENGTHS = 166,          // Attempt to output objects of varying length to a
    MSG_RANGE_COUNT = 167,              // Incorrect number of ranges specified:
    MSG_TEXT_MODIFIERS = 168,           // Output modifiers not allowed on text data.
    MSG_RUNTIME_MEMBERS = 169,          // Runtime input of set members is not allowed.
    MSG_SOLVER_INTERNAL = 172,          // Internal solver error. Contact PERVA Systems.
    MSG_SOLVER_NUMERIC = 173,           // A numeric error occurred in the solver. Check for ...
    MSG_PRESOLVE_MEMORY = 174,          // Out of memory in preprocessor.
    MSG_SOLVER_MEMORY = 175,            // Out of memory in solver.
    MSG_POSTSOLVE_MEMORY = 176,         // Out of memory during solver postprocessing.
    MSG_SET_ALLOCATION = 177,           // Error allocating set:
    MSG_SET_STACK_ALLOCATION = 178,     // Out of stack space allocating set:
    MSG_MPS_NAMES_PATCHED = 179,        // The MPS reader had to patch names to make them ...
    MSG_MODEL_CREATE = 180,             // Unable to create model data structure.
    MSG_MPS_EXTRACT = 181,              // Error extracting MPS data from model structure.
    MSG_MPS_LINE = 182,                 // Error in MPS file on line number:
    MSG_MPS_QUADRATIC = 183,            // Quadratic MPS files not currently supported.
    MSG_RANGE_VALUES_DISABLED = 184,    // Range values can't be reported when range
    MSG_QRAND_SET = 186,                // Sets may not be intialized with @QRAND.
    MSG_QRAND_ONE_ATTRIBUTE = 187,      // Only one attribute may be intitialized in an @QRAND ...
    MSG_QRAND_DENSE = 188,              // Attributes initialized with @QRAND must belong to ...
    MSG_BAD_SEED = 189,                 // Invalid seed.
    MSG_IMPLICIT_SET = 190,             // Invalid implicit set definition.
    MSG_SOLVER_API = 191,               // The PERVA API returned the following error code:
    MSG_WKX_GONE = 192,                 // @WKX() no longer supported. Use @OLE() instead.
    MSG_NO_SOLUTION_AVAILABLE = 193,    // A solution is not available for this model.
    MSG_ENV_CREATE = 194,               // Unable to create environment data structure.
    MSG_WRITE_FAILED = 195,             // An error occurred while attempting to write to a file.
    MSG_NO_DUALS = 196,                 // A dual solution does not exist for this model. Only the
    MSG_DEBUG_INTEGER = 197,            // Integer programs may not currently be debugged.
    MSG_NOT_CONVEX = 198,               // Quadratic model is not convex. Please verify model is
    MSG_DUALS_FAILED = 200,             // Unable to compute dual solution. Try turning off dual
    MSG_LOCALLY_INFEASIBLE = 201,       // The model is locally infeasible. However, feasible ...
    MSG_ROW_BOUND = 202,                // Bound too large for a row-oriented model statement:
    MSG_SHARED_PREFIX = 203,            // Variable names that share their first 8 characters ...
    MSG_POORLY_SCALED = 205,            // The model is poorly scaled. The units of the rows and
    MSG_LINEARIZE_GLOBAL = 206,         // A model may not be solved with linearization and the
    MSG_RUN_STOPPED = 210,              // The run was asked to stop by a signal and ends here:
    MSG_OUTPUT_SKIPPED = 211,           // Output operations skipped, there is no solution:
    MSG_SHEET_LINK_REASON = 212,        // The spreadsheet link failed: (its reason)
    MSG_HOST_LINE_LENGTH = 215,         // The calling program handed over a command line whose
    MSG_ENGINE_BUSY = 216,              // The engine is at work on another context record in
    MSG_SERIOUS = 9999,                 // The optimizer failed due to a serious error. Please refer
};

// How a message closes: two blank lines; one blank line; or a blank line, the position
// display of MSGINT 1 and a blank line.
enum class MsgEnd : int8_t { Two, One, Pos };

// MSGBODY - writes the body of message n on the unit and sets its ending; false (nothing
// written) when n has no text.
bool MSGBODY(int32_t* wa, TVRTYPE& ctx, int32_t unit, int32_t n, MsgEnd& end);

// Objects whose names messages show.
enum class MsgObj : int32_t {
    Set,         // set k (set-name table)
    Attribute,   // attribute at place num2 of set num's attribute list (attribute-name table)
    Member,      // primitive-set member k
    RowName,     // named row k (row-name table)
    Column,      // element k of the variable table, as the solution report names it
    Row          // generated row k, as the solution report names it
};

// A parameter's type and bounds as the parameter table holds them (type 1 integer, 2 real,
// 0 on/off real; a maximum of -1 means no upper limit).
struct MsgParRange {
    int32_t type;
    int32_t imin, imax;
    float rmin, rmax;
};

// The look-ups of message bodies, which read tables of higher floors (the compiler's names, the
// analyser's roots, the solver library's texts): INIT hands them over in MSGLKP.
struct MsgLookups {
    // Name of the object (no trailing blanks, at most cap characters) into out; its length.
    int32_t (*name)(int32_t* wa, TVRTYPE& ctx, MsgObj kind, int32_t num, int32_t num2, char* out,
                    int32_t cap);
    // Type and bounds of parameter parno; false when there is no such parameter.
    bool (*parrange)(TVRTYPE& ctx, int32_t parno, MsgParRange& r);
    // Count of fixed rows with non-unique roots, and the first (at most 3) row/variable pairs.
    int32_t (*nonunique)(int32_t* wa, TVRTYPE& ctx, int32_t rows[3], int32_t vars[3]);
    // The solver library's text for an error code (at most cap characters) into out; its length.
    int32_t (*solvererr)(TVRTYPE& ctx, int32_t code, char* out, int32_t cap);
};

// The parameter table's look-up (core/params.cpp).
bool MSGPARRNG(TVRTYPE& ctx, int32_t parno, MsgParRange& r);
