// HELP: the general help text and the text of each command, by command number. The SET text
// also lists every parameter with its current value.
#include <cstring>
#include <string>
#include "commands/commands.h"
#include "core/io.h"
#include "core/numfmt.h"
#include "core/params.h"

namespace {
using Text = const char* const[];

// Each text is an array of lines ended by nullptr, the mark at which puttext stops, so a new text
// needs that last entry. An empty string in it becomes a blank line through put. This one is shown
// for plain HELP, which commands() passes as topic 0.
Text GENERAL = {
    " TAVRO solves mathematical models entered in their natural form:",
    " linear and nonlinear models, with continuous, integer and binary",
    " variables.  A model is typed with the MODEL command, read from a file",
    " with TAKE, or imported from an MPS file with RMPS or FRMPS; GO solves",
    " it.",
    "",
    " Type COMMANDS for a list of the available commands by category.",
    " Type HELP followed by a command name for help on that command, for",
    " example HELP GO.",
    " Type HELP MODEL for how to enter a formulation.",
    nullptr};

// Shown for HELP MODEL. Every entry is written exactly as it stands, so the leading blank on each
// line is what indents the text by one column on the output unit.
Text T_MODEL = {
    " MODEL command:",
    "",
    " Starts a new model, typed line by line at the '?' prompt.  The model",
    " ends with a line that holds only END.  Each statement ends with a",
    " semicolon; a statement may run over several lines.  Text from '!' to",
    " the next semicolon is a comment.",
    "",
    " The objective is written  MIN = expression;  or  MAX = expression;",
    " A constraint is an expression, a relation and an expression:",
    "    relations:  <  <=  =  >  >=   (< means <=, > means >=)",
    "    infix operators:  +  -  *  /  ^  and parentheses",
    "    logical operators:  #EQ# #NE# #LT# #LE# #GT# #GE# #AND# #OR# #NOT#",
    " A constraint may be named in square brackets: [CAPACITY] X + Y <= 10;",
    " Variables are continuous and not negative unless declared otherwise.",
    " SETS: ... ENDSETS declares sets and their attributes, DATA: ... ENDDATA",
    " gives data, INIT: ... ENDINIT starting values; TITLE text; names the",
    " model.",
    "",
    " Prefix functions:",
    "    @ABS(X)  @COS(X)  @EXP(X)  @FLOOR(X)  @LGM(X) (log of gamma)",
    "    @LOG(X) (natural logarithm)  @SIGN(X)  @SIN(X)  @TAN(X)",
    "    @IF(CONDITION, TRUEVALUE, FALSEVALUE)  @SMAX(X1,...,XN)",
    "    @SMIN(X1,...,XN)  @WRAP(I, N)  @RAND(SEED)",
    "    @FPA(I, N) present value of an annuity of 1 per period",
    "    @FPL(I, N) present value of a lump sum of 1 after N periods",
    "    @USER(X1,...,XN) a function of your own library libmyuser.so",
    "    @WARN('TEXT', CONDITION) shows the text when a condition on",
    "    the data holds",
    "    @BIN(X)  X is 0 or 1        @GIN(X)  X is a whole number",
    "    @FREE(X) X may be negative  @BND(LOWER, X, UPPER)  bounds on X",
    " Probability functions:",
    "    @PSN(Z) @PSL(Z) standard normal distribution and linear loss",
    "    @PBN(P, N, X) binomial      @PHG(POP, G, N, X) hypergeometric",
    "    @PPS(A, X) @PPL(A, X) Poisson distribution and linear loss",
    "    @PTD(N, X) t   @PCX(N, X) chi-square   @PFD(N, D, X) F distribution",
    "    @PEL(A, C) Erlang loss   @PEB(A, C) Erlang busy probability",
    "    @PFS(A, C, K) expected number in a finite-source queue",
    " Set functions:",
    "    @SUM(SET(I) | CONDITION: EXPRESSION)   also @MAX, @MIN and @FOR",
    "    @IN(SET, MEMBER)  @INDEX(SET, MEMBER) or @INDEX(MEMBER)  @SIZE(SET)",
    "    X = @QRAND(SEED); in a DATA section fills an attribute with",
    "    evenly spread random numbers",
    " Input and output functions:",
    "    @FILE('NAME') reads model text or data from a text file",
    "    @TEXT('NAME') writes values to a text file (in a DATA section)",
    "    @ODBC('SOURCE', 'TABLE', 'COLUMNS') database link over ODBC",
    "    @OLE('WORKBOOK.xlsx', 'RANGES') spreadsheet link (.xlsx files)",
    "    @POINTER(N) values passed by a calling program",
    "    @DUAL(X) @RANGED(X) @RANGEU(X) @STATUS()  in output statements",
    "    @WKX is no longer supported; use @OLE",
    "",
    " Example (a product mix):",
    "    MODEL:",
    "    MAX = 20 * STANDARD + 30 * DELUXE;",
    "    [LABOR] STANDARD + 2 * DELUXE <= 120;",
    "    STANDARD <= 60;",
    "    DELUXE <= 50;",
    "    END",
    "    GO",
    nullptr};

// The word after HELP goes through the same CMDMAT matcher as a command word. So HELP LOOK, and
// any abbreviation that CMDMAT resolves to C_LOOK alone, both reach this text.
Text T_LOOK = {
    " LOOK command:",
    "",
    " Lists lines of the current model with their line numbers.",
    "    LOOK ALL            lists the whole model",
    "    LOOK line1,line2    lists lines line1 to line2",
    "    LOOK line           lists one line",
    " Without a range LOOK asks for one.",
    nullptr};

Text T_QUIT = {
    " QUIT command:",
    "",
    " Ends the program.  The current model is not saved: use SAVE first to",
    " keep it.",
    nullptr};

Text T_COM = {
    " COMMAND command:",
    "",
    " Lists all commands by category.  HELP followed by a command name",
    " explains that command.",
    nullptr};

// Text of CAT. The COM text above belongs to C_COM; the two are separate rows of TOPICS, although
// the interpreter sends both commands to DOCAT with a different mode.
Text T_CAT = {
    " CATEGORY command:",
    "",
    " Lists the categories of commands, then asks for a category number and",
    " lists the commands of that category.  An empty answer ends the",
    " command.",
    nullptr};

Text T_TAKE = {
    " TAKE command:",
    "",
    " Runs the commands of a text file, exactly as if they were typed:",
    "    TAKE filename",
    " The file may hold a model (MODEL:, its lines, END) followed by",
    " commands such as GO.  A file written by SAVE can be taken to read",
    " the model back.  TAKE files may take further files.  File names are",
    " used as typed (letter case matters); a name without a directory is",
    " looked up in the working directory.",
    nullptr};

Text T_GO = {
    " GO command:",
    "",
    " Solves the current model: the model is compiled and generated, then",
    " solved by the solver library (linear programs by the simplex method,",
    " integer programs by branch and bound, nonlinear programs by an",
    " interior-point method).  The solution report follows unless TERSE is",
    " set.",
    nullptr};

Text T_DEL = {
    " DELETE command:",
    "",
    " Deletes lines of the current model:",
    "    DELETE linerange",
    " where linerange is one line number, two line numbers (first and",
    " last), or ALL.  Use LOOK to see the line numbers.",
    nullptr};

Text T_EXT = {
    " EXTEND command:",
    "",
    " Adds lines at the end of the current model, typed as with MODEL,",
    " until a line that holds only END.",
    nullptr};

// The form described here is what DOALT reads: a range through RDRNG, then the old and the new
// text between matching single quotes, or double quotes when the single-quote pair is not found.
Text T_ALT = {
    " ALTER command:",
    "",
    " Replaces a text by another in a range of model lines:",
    "    ALTER linerange 'oldtext'newtext'",
    " A line range is one line number (ALTER 3 'X'Y') or two line numbers,",
    " first and last (ALTER 3 7 'X'Y'); ALL means every line.  Letter case",
    " is ignored when oldtext is looked for; newtext is put in as typed.",
    " The double quote may be used instead of the single quote.  Changed",
    " lines are listed.",
    nullptr};

// The RVRT text below is shown for both RVRT and REV, which the interpreter runs through the same
// DORVRT call.
Text T_DIV = {
    " DIVERT command:",
    "",
    " Asks for a file name; from then on high-volume output, such as",
    " solution reports, listings and help texts, is written to that file",
    " instead of the screen, until RVRT.  An existing file is overwritten.",
    nullptr};

Text T_RVRT = {
    " RVRT command:",
    "",
    " Undoes the last DIVERT: the diversion file is closed and output",
    " returns to the terminal, or to the previous diversion file when",
    " DIVERT was used more than once.",
    nullptr};

// Unlike most texts, this one has no title line of its own. It is shown for HELP EDIT, while the
// EDIT command itself only answers with a message and drops the rest of the line.
Text T_EDIT = {
    " Switches  TAVRO  to full  screen  edit  mode.   Cursor keys,",
    " Home, End, PgUp and PgDn move about the model; Cntrl-S saves and",
    " Cntrl-E ends the edit; Cntrl-right arrow and Shift-left arrow move by",
    " words; Cntrl-P prints.",
    "",
    " Full screen editing is not available on this platform: use ALTER,",
    " DELETE and EXTEND, or edit a SAVE file and TAKE it back.",
    nullptr};

Text T_SOLU = {
    " SOLUTION command:",
    "",
    " Prints the standard solution report of the model last solved: the",
    " objective value, each variable's value and reduced cost, and each",
    " row's slack or surplus and dual price.  Use DIVERT to send it to a",
    " file.  NONZEROES gives the nonzero values only.  SOLUTION does not",
    " solve the model; use GO for that.",
    nullptr};

Text T_NONZ = {
    " NONZEROES command:",
    "",
    " The short solution report: only nonzero variables and binding rows.",
    "    NONZEROES 'header text' name",
    " The optional quoted text is printed at the start of the report.  The",
    " optional name selects what is reported: a variable, a row, or an",
    " attribute with all its elements (NONZ 'Plan' MAKE).",
    nullptr};

Text T_SAVE = {
    " SAVE command:",
    "",
    " Saves the current model as a text file:",
    "    SAVE filename",
    " The file holds MODEL:, the numbered lines and END, so that TAKE reads",
    " the model back.  A hidden model is saved scrambled and is read back",
    " with HMODEL.",
    nullptr};

Text T_GENL = {
    " GENL command:",
    "",
    " Like GEN, but the generated model is written in the older row-oriented",
    " syntax (the one that MIN and MAX read), with variable names compressed",
    " to at most 8 characters; names may then repeat, which is reported.",
    " Use DIVERT to capture the model in a file.",
    nullptr};

Text T_GEN = {
    " GEN command:",
    "",
    " Generates the scalar model and displays it, one row after the other.",
    " Linear coefficients are shown exactly; the coefficients of nonlinear",
    " terms are shown as '?'.  A model that can be computed directly,",
    " without the solver, generates no rows.",
    nullptr};

Text T_HELP = {
    " HELP command:",
    "",
    " HELP alone gives general information.",
    " HELP command gives help on one command, for example HELP SET.",
    nullptr};

Text T_PAGE = {
    " PAGE command:",
    "",
    " Sets the page length in lines.  PAGE 25 pauses before the 25th line",
    " of output; a carriage return continues.  PAGE 0 means no limit.",
    nullptr};

// This text also opens without a title line; TOPICS gives it to C_IPTOL.
Text T_IPTOL = {
    " Form is:  IPTOL  F;   where  F  is a  nonnegative  fraction.",
    "",
    " When searching for another integer solution, only solutions better by",
    " the fraction F than the best one found so far are considered.  A",
    " larger F ends the search sooner, possibly short of the optimum.",
    nullptr};

Text T_RANGE = {
    " RANGE command:",
    "",
    " Prints the range report of the last solve: how far each right-hand",
    " side and each objective coefficient may change before the optimal",
    " basis changes.  WIDTH sets the report's width; DIVERT sends it to a",
    " file.  Ranges are computed only when the parameter DUALCO is 2",
    " (SET DUALCO 2), which makes solving slower.",
    nullptr};

Text T_TERS = {
    " TERSE command:",
    "",
    " Sets the terse output style: no solution report is printed",
    " automatically at the optimum (SOLUTION prints it).  VERBOSE undoes",
    " it.",
    nullptr};

Text T_VERB = {
    " VERBOSE command:",
    "",
    " Returns to the default verbose output style.",
    nullptr};

// The interpreter's C_BAT case sets BATFLG to the absolute value of BATFLG minus 1, so 0 becomes 1
// and 1 becomes 0. While BATFLG is above 0, the sixth bad command in a row ends the command loop.
Text T_BAT = {
    " BATCH command:",
    "",
    " Toggles batch mode.  In batch mode every command line read is echoed,",
    " so that the output reads well in a log, paging is off, and a run of",
    " six bad commands in a row ends the run.",
    nullptr};

Text T_MEM = {
    " MEM command:",
    "",
    " Summary statistics of the memory used by the model generator (the",
    " work array), apart from the memory of the solver library.",
    nullptr};

Text T_SMPS = {
    " SMPS command:",
    "",
    " Saves the generated model as a free-format MPS file:",
    "    SMPS filename",
    " FRMPS reads such a file back.  Only linear and quadratic programs can",
    " be saved.  MPS is a scalar format: sets, attributes and data are not",
    " kept, only the rows and variables they generate.",
    nullptr};

Text T_PAUS = {
    " PAUSE command:",
    "",
    " In a TAKE file: pauses until a carriage return is typed.  Any text",
    " after PAUSE is shown first.",
    nullptr};

Text T_TIME = {
    " TIME command:",
    "",
    " Shows the time elapsed since the program started, in hours, minutes",
    " and seconds.",
    nullptr};

// One text serves both MIN and MAX: two rows of TOPICS point at it.
Text T_MINMAX = {
    " MIN/MAX commands:",
    "",
    " Models in the older row-oriented syntax are read from command files",
    " with TAKE: a file that begins with MAX or MIN holds one such model,",
    " which is translated into this system's language and becomes the",
    " current model.  The syntax is:",
    "    MAX 2 X + 3 Y",
    "    ST",
    "    ROW1) X + Y < 4",
    "    END",
    "    GIN X            (also INTEGER, SUB, SLB and FREE declarations)",
    " Such files are made with DIVERT, LOOK ALL and RVRT in the row-oriented",
    " tool.  Typed at the terminal, MIN and MAX only show a hint.",
    nullptr};

Text T_BIP = {
    " BIP command:",
    "",
    " BIP F: only integer solutions better than F (bigger for MAX, smaller",
    " for MIN) are considered.  BIP NONE removes the value.",
    nullptr};

Text T_WIDTH = {
    " WIDTH command",
    "",
    " WIDTH N sets the terminal width to N characters (64 to 200); a wider",
    " terminal shows long names in the solution report.",
    nullptr};

// With BATFLG above 0 or ECHOIN above 0, the interpreter echoes a HIDE or DBPWD line only up to
// the end of its command word, so a password typed on it does not show.
Text T_HIDE = {
    " HIDE command:",
    "",
    " Hides the model text from viewing: the commands that would show it",
    " are disabled, copies saved to disk are scrambled, and solving and",
    " reports still work.  HIDE asks for a password of up to 8 characters;",
    " HIDE again with the same password unhides the model.  Scrambling",
    " deters casual reading; it is not encryption.",
    nullptr};

// This is only the head of the SET text. DOHELP writes it, then the live parameter table from
// partable, then T_SET_TAIL, so the column titles here have to match the row layout built in
// partable.
Text T_SET_HEAD = {
    " SET command:",
    "",
    " Changes a parameter:",
    "    SET <tolerance-index> <new-value>",
    "    SET <tolerance-name> <new-value>",
    " The parameters and their current settings are:",
    "",
    " Tolerance:",
    "  Index   Name        Value   Description",
    nullptr};

// Written after the parameter table and never shown on its own.
Text T_SET_TAIL = {
    "",
    "    SET DEFAULT                   restores every default",
    "    SET <tolerance-name>          shows the current and default value",
    "    SET <tolerance-index>         likewise",
    " FREEZE saves the settings in TAVRO.CNF for later runs.",
    nullptr};

Text T_FREEZE = {
    " FREEZE command:",
    "",
    " Saves all current parameter settings in the file TAVRO.CNF in the",
    " working directory; they are loaded again at the start of the next",
    " run.  TAVRO.CNF is read from the program's directory first, then from",
    " the working directory, whose values win.",
    nullptr};

Text T_STATS = {
    " STATS command:",
    "",
    " Summary statistics of the generated model: the numbers of rows,",
    " variables, integer variables and nonzeros, with their nonlinear",
    " parts, and the smallest and largest coefficients.",
    nullptr};

Text T_PICTURE = {
    " PICTURE command:",
    "",
    " Displays an abbreviated picture of the coefficient matrix.  Linear",
    " coefficients are shown by magnitude (each interval closed below and",
    " open above):",
    "    Z  above 0 to 0.1e-5     T  0.1 to 1.0      D  1000.0 to 1.0e+4",
    "    Y  0.1e-5 to 0.1e-4      A  1.0 to 10.0     E  1.0e+4 to 1.0e+5",
    "    X  0.1e-4 to 0.0001      B  10.0 to 100.0   F  1.0e+5 to 1.0e+6",
    "    W  0.0001 to 0.001       C  100.0 to 1000.0 G  1.0e+6 and up",
    "    V  0.001 to 0.01",
    "    U  0.01 to 0.1",
    " Integer coefficients 1 to 9 are shown as the digit; nonlinear",
    " coefficients as '?'.  Zero left-hand-side coefficients are not shown;",
    " zero right-hand sides are.",
    nullptr};

Text T_RMPS = {
    " RMPS command:",
    "",
    " Reads a fixed-format MPS file and converts its model to this system's",
    " language; the result becomes the current model (LOOK shows it, GO",
    " solves it):",
    "    RMPS filename",
    " Linear and quadratic models are read (sections OBJSENSE, ROWS,",
    " COLUMNS with integer markers, RHS, RANGES, BOUNDS, QUADOBJ, QMATRIX",
    " and QCMATRIX).  Names are up-cased; characters that are invalid in",
    " names become underscores and a leading digit gets an underscore in",
    " front.  A ranged row becomes two rows.  SET RCMPSN 1 replaces the",
    " file's names by generic ones: C1, C2, ... for variables and R1, R2,",
    " ... for rows, zero-padded to one length.",
    nullptr};

Text T_FRMPS = {
    " FRMPS command:",
    "",
    " Like RMPS, for free-format MPS files (fields separated by blanks, as",
    " SMPS writes them):",
    "    FRMPS filename",
    " Names longer than 32 characters are cut to 32.  Names that become",
    " equal are made unique and reported.",
    nullptr};

Text T_DBUID = {
    " DBUID command:",
    "",
    " Sets the user id for @ODBC database access, for the current run only;",
    " it is never saved.  DBPWD gives the password.",
    nullptr};

Text T_DBPWD = {
    " DBPWD command:",
    "",
    " Sets the database password for @ODBC access, for the current run",
    " only; it is neither shown nor saved.  DBUID gives the user id.",
    nullptr};

Text T_DEBUG = {
    " DEBUG command:",
    "",
    " Finds formulation errors in an infeasible or unbounded linear program",
    " after GO: for an infeasible model the sets of constraints and bounds",
    " that are necessary and sufficient for the infeasibility, for an",
    " unbounded model the sets of variables that make it unbounded.",
    nullptr};

// For SMPI, as for SMPS, the interpreter first opens the named file as a replacing stream and
// drops it, and only then hands the name to the solver.
Text T_SMPI = {
    " SMPI command:",
    "",
    " Saves the generated model in MPI format, the solver library's text",
    " form of the model's instruction list (nonlinear models included):",
    "    SMPI filename",
    " The solver library reads MPI files; this system itself does not.",
    nullptr};

// One row of the lookup from a command number to its help text; a text may sit in several rows.
struct Topic {
    // A Cmd value, compared with DOHELP's topic.
    int32_t cmd;
    // Points at a nullptr-ended line array such as T_GO.
    const char* const* text;
};
// DOHELP walks this table in order and takes the first row with the asked number. No number
// appears twice, so the order of rows does not change which text is shown. Commands with no row,
// such as TRACE and CLRMEM, get the fallback line instead.
const Topic TOPICS[] = {
    {C_MODEL, T_MODEL}, {C_LOOK, T_LOOK}, {C_QUIT, T_QUIT}, {C_COM, T_COM}, {C_CAT, T_CAT},
    {C_TAKE, T_TAKE}, {C_GO, T_GO}, {C_DEL, T_DEL}, {C_EXT, T_EXT}, {C_ALT, T_ALT}, {C_DIV, T_DIV},
    {C_RVRT, T_RVRT}, {C_REV, T_RVRT}, {C_EDIT, T_EDIT}, {C_SOLU, T_SOLU}, {C_NONZ, T_NONZ},
    {C_SAVE, T_SAVE}, {C_GENL, T_GENL}, {C_GEN, T_GEN}, {C_HELP, T_HELP}, {C_PAGE, T_PAGE},
    {C_IPTOL, T_IPTOL}, {C_RANGE, T_RANGE}, {C_TERS, T_TERS}, {C_VERB, T_VERB}, {C_BAT, T_BAT},
    {C_MEM, T_MEM}, {C_SMPS, T_SMPS}, {C_PAUS, T_PAUS}, {C_TIME, T_TIME}, {C_MIN, T_MINMAX},
    {C_MAX, T_MINMAX}, {C_BIP, T_BIP}, {C_WIDTH, T_WIDTH}, {C_HIDE, T_HIDE}, {C_SET, T_SET_HEAD},
    {C_FREEZE, T_FREEZE}, {C_STATS, T_STATS}, {C_PICTURE, T_PICTURE}, {C_RMPS, T_RMPS},
    {C_FRMPS, T_FRMPS}, {C_DBUID, T_DBUID}, {C_DBPWD, T_DBPWD}, {C_DEBUG, T_DEBUG}, {C_SMPI, T_SMPI},
};

// An empty line is written with SKIPLN rather than as a text of length 0, so each "" entry in a
// text gives exactly one blank line.
void put(TVRTYPE& ctx, int32_t unit, const std::string& s) {
    if (s.empty()) SKIPLN(ctx, unit, 1);
    else WRTLIN(ctx, unit, s.c_str(), static_cast<int32_t>(s.size()));
}
// Writes lines until the nullptr entry, so the array passed in must end with one.
void puttext(TVRTYPE& ctx, int32_t unit, const char* const* text) {
    for (; *text; ++text) put(ctx, unit, *text);
}

// The parameter table of the SET text: number, keyword, current value, description.
void partable(TVRTYPE& ctx, int32_t unit) {
    // The rule under the column titles: one blank, then 60 dashes, 61 characters in all.
    put(ctx, unit, " " + std::string(60, '-'));
    // Values come from the record that parwrk returns, the same one the interpreter's TERS and
    // VERB cases change, so the table shows settings as they stand at the moment of the HELP.
    const CtxParams& p = parwrk(ctx);
    for (int32_t k = 1; k <= NPARMS; ++k) {
        const PARDEF& d = parslot(k);
        // In the library build one parameter is left out. k still counts it, so that index is
        // simply absent from the list and the rows after it keep their numbers.
        if (LIBBLD() && d.ifld == &CtxParams::SUBOUT) continue;   // the callable-library build has none
        // help is a copy, so one row can show a different description without touching the shared
        // definition.
        std::string value, help = d.help;
        // An on/off parameter keeps its switch in ifld and its value in rfld. A switch of 0 prints
        // NONE with the description "IP hurdle value"; any other switch prints the real value in
        // exponent form.
        if (d.type == PTONOF) {
            if (p.*d.ifld == 0) { value = "NONE"; help = "IP hurdle value"; }
            else value = fmt_es(p.*d.rfld, 13, 2);
        } else if (d.type == PTINT) {
            // Whole-number parameters print from ifld. Any type that is neither on/off nor whole
            // falls to the branch below and prints from rfld.
            value = fmt_i(p.*d.ifld, 13);
        } else {
            value = fmt_es(p.*d.rfld, 13, 2);
        }
        // Left-padding to 13 characters keeps the values right-aligned when a formatter returns
        // fewer. A longer value is kept whole and pushes the description to the right.
        if (value.size() < 13) value = std::string(13 - value.size(), ' ') + value;
        // Row layout: k in a field of width 6, three blanks, exactly six characters of the key,
        // the value, three blanks, then the description. std::string(d.key, 6) reads six
        // characters, so every key must hold at least six.
        put(ctx, unit, fmt_i(k, 6) + "   " + std::string(d.key, 6) + value + "   " + help);
    }
}
}  // namespace

// DOHELP - the help text of command number topic on one output unit; topic 0 or less gives
// the general text.
void DOHELP(TVRTYPE& ctx, int32_t& topic, int32_t& unit) {
    // commands() calls this once for the screen unit, and again for the diversion unit when OUTUNT
    // differs from SCRUNT. So every text, the SET table included, is written in full to each unit.
    SKIPLN(ctx, unit, 1);
    if (topic <= 0) {
        puttext(ctx, unit, GENERAL);
        SKIPLN(ctx, unit, 1);
        return;
    }
    // A linear search over TOPICS; the first row whose number equals topic wins.
    for (const Topic& t : TOPICS) {
        if (t.cmd != topic) continue;
        puttext(ctx, unit, t.text);
        // The SET text is assembled from three parts, with the parameter table between the head
        // and the tail.
        if (topic == C_SET) {
            partable(ctx, unit);
            puttext(ctx, unit, T_SET_TAIL);
        }
        // Every found text ends with a blank line, as the general text does.
        SKIPLN(ctx, unit, 1);
        return;
    }
    // Reached when TOPICS has no row for topic. For example, HELP TRACE matches C_TRACE (14),
    // which has no text, and ends here.
    SKIPLN(ctx, unit, 1);
    // Framed by blank lines like the other texts, so the fallback reads the same on the screen and
    // in a diversion file.
    put(ctx, unit, " No help available on this command");
    SKIPLN(ctx, unit, 1);
}
