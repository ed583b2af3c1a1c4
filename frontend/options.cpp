// The option snapshot, the option-field helpers and the options sheet.
#include "options.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include "app.h"
#include "core/context.h"
#include "core/messages.h"
#include "dialogs.h"
#include "mainframe.h"

namespace {
// The snapshot's arrays hold this many parameters. LoadTolerances offers it as the count before
// the engine fills the snapshot, and RestoreDefaults never walks past it.
constexpr int32_t kCapacity = 100;      // slots of a snapshot
// Stands in for a -1 real upper bound and for the missing lower bound, so any value
// ParseOptionReal accepts (at most 1e30 in size) passes an open side.
constexpr float kRealNoLimit = 1e30f;   // the engine's infinity
// One-based parameter numbers read directly from a snapshot: the memory limit (also field 1082 of
// the General table), then the status window, status bar and toolbar boxes of the Interface table.
constexpr int32_t kParMxmemb = 12;
constexpr int32_t kParStawin = 24;
constexpr int32_t kParStabar = 29;
constexpr int32_t kParToolbr = 31;

const QString kInvalid = QStringLiteral("The selected field contains an invalid value.");
const QString kRestart = QStringLiteral("You must restart TAVRO to have\nthe new memory limit take affect.");
const QString kAskSave = QStringLiteral(
    "You will need to save your\noptions and restart TAVRO to\nhave the new memory limit take\naffect.\n\n"
    "Save your options now?");

// ask - a message box through the modal runner; the button pressed.
int ask(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QStringLiteral("TAVRO"), text, buttons, parent);
    box.setObjectName(QStringLiteral("OptionsMessage"));
    return RunModal(box);
}

// %g keeps six significant digits, so 0.000001 shows as "1e-06" and 1e30 as "1e+30".
QString fmtReal(float v) { return QString::asprintf("%g", static_cast<double>(v)); }

// The whole string must match, ignoring case, with no trimming, so " Off" is not the word.
bool isWord(const QString& s, const char* word) {
    return s.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
}  // namespace

// ---- the snapshot -------------------------------------------------------------------------

void LoadTolerances(CTAVROTolerances& t) {
    // Without the application or its engine context, the snapshot is left as it came in.
    if (!theApp || !theApp->context()) return;
    t.count = kCapacity;
    RETTOLS(*theApp->context(), t.count, t.type, t.fvalue, t.fdefault, t.flower, t.fupper, t.ivalue,
            t.idefault, t.ilower, t.iupper);
}

void StoreTolerances(CTAVROTolerances& t) {
    if (!theApp || !theApp->context()) return;
    // Only the count and the two value arrays go back. Types, defaults and bounds stay as the
    // engine has them.
    RECTOLS(*theApp->context(), t.count, t.fvalue, t.ivalue);
}

void RestoreDefaults(CTAVROTolerances& t) {
    // Bounded by both the engine's count and the capacity. Each slot gets its real and its integer
    // default.
    for (int32_t i = 0; i < t.count && i < kCapacity; ++i) {
        t.fvalue[i] = t.fdefault[i];
        t.ivalue[i] = t.idefault[i];
    }
}

CTAVROTolerances FreshTolerances() {
    // Value-initialised, so with no engine context the count is 0 and every array is zero.
    CTAVROTolerances t{};
    LoadTolerances(t);
    return t;
}

// The engine marks "no upper limit" with -1; a lower bound is always a true bound, except the
// real value of the on/off parameter (the hurdle), which has none.
int64_t TolIntLower(const CTAVROTolerances& t, int32_t k) { return t.ilower[k - 1]; }
// k is one-based: parameter k lives in slot k-1, so parameter 12 reads iupper[11].
int64_t TolIntUpper(const CTAVROTolerances& t, int32_t k) {
    return t.iupper[k - 1] == -1 ? OPENMX : t.iupper[k - 1];
}
float TolRealLower(const CTAVROTolerances& t, int32_t k) {
    return t.type[k - 1] == 0 ? -kRealNoLimit : t.flower[k - 1];
}
float TolRealUpper(const CTAVROTolerances& t, int32_t k) {
    return t.fupper[k - 1] == -1.0f ? kRealNoLimit : t.fupper[k - 1];
}

// ---- option fields ------------------------------------------------------------------------

bool IntOptionInRange(const CTAVROTolerances& t, const QString& text, int32_t k) {
    // None text reads as 0 without error, so it passes exactly where 0 lies within the bounds. A
    // parse error always fails.
    int32_t none = 0, error = 0;
    const int64_t v = ParseOptionInt(text, none, error);
    return !error && v >= TolIntLower(t, k) && v <= TolIntUpper(t, k);
}

bool RealOptionInRange(const CTAVROTolerances& t, const QString& text, int32_t k) {
    int32_t none = 0, error = 0;
    // Same as the integer check: a None text is 0, and text that does not parse is out of range.
    const float v = ParseOptionReal(text, none, error);
    return !error && v >= TolRealLower(t, k) && v <= TolRealUpper(t, k);
}

// ---- the page tables ----------------------------------------------------------------------

namespace {
// The table helpers fill OptField's six leading members in order, then set the rest. Column 0 is
// the left column, 1 the right and 2 the full-width row below them.
OptField check(int32_t id, int32_t par, const char* group, const char* label, int32_t col = 0) {
    OptField f{id, OPT_CHECK, par, group, label, nullptr};
    f.column = col;
    return f;
}
OptField combo(int32_t id, int32_t par, const char* group, const char* label, const char* items, int32_t col = 0) {
    OptField f{id, OPT_COMBO, par, group, label, items};
    f.column = col;
    return f;
}
OptField radio(int32_t id, int32_t id2, int32_t par, const char* group, const char* items, int32_t flags,
               int32_t col = 0) {
    OptField f{id, OPT_RADIO, par, group, nullptr, items};
    f.id2 = id2;
    f.flags = flags;
    f.column = col;
    return f;
}
// spin is the object name of the arrow pair, or 0 for none. noneValue is the number that stepping
// shows as "None".
OptField number(int32_t id, OptKind kind, int32_t par, const char* group, const char* label, OptShow show,
                int32_t col = 0, int32_t spin = 0, int32_t noneValue = kNoNoneValue, int32_t flags = 0) {
    OptField f{id, kind, par, group, label, nullptr};
    f.show = show;
    f.column = col;
    f.spin = spin;
    f.noneValue = noneValue;
    f.flags = flags;
    return f;
}

const OptPageDef& interfacePage() {
    // Each table holds the page's object name, its tab caption, a number, the fields in display
    // order, and the order in which FindInvalidField checks fields. Fields missing from that last
    // list are never range-checked. In a group string, the text before '#' is the frame's title,
    // so "General#" makes a frame titled "General" and "#calc" an untitled one.
    static const OptPageDef d{
        "COptInterfaceDlg", "Interface", 158,
        {check(1003, 34, "General#", "Errors in Dialogs"),
         check(1094, 25, "General#", "Splash Screen"),
         check(1097, 29, "General#", "Status Bar"),
         check(1092, 24, "General#", "Status Window"),
         check(1104, 23, "General#", "Terse Output"),
         check(1098, 31, "General#", "Toolbar"),
         number(1172, OPT_REAL, 51, "General#", "Solution Cutoff:", SHOW_NONE0),
         radio(1001, 1002, 30, "&File Format:", "tv4 (extended)|tvr (text only)", OPTF_REVERSE),
         number(1194, OPT_INT, 67, "Syntax Coloring", "Line Limit:", SHOW_NUMBER, 0, 0, kNoNoneValue, OPTF_DIGITS),
         number(1195, OPT_INT, 68, "Syntax Coloring", "Delay:", SHOW_NUMBER, 0, 0, kNoNoneValue, OPTF_DIGITS),
         check(1099, 69, "Syntax Coloring", "Paren Match"),
         check(1096, 26, "Command Window#", "Send &Reports to Command Window", 1),
         check(1089, 33, "Command Window#", "&Echo Input", 1),
         number(1070, OPT_INT, 27, "Line Count Limits:", "Ma&ximum:", SHOW_NUMBER, 1, 1112),
         number(1076, OPT_INT, 28, "Line Count Limits:", "Mi&nimum:", SHOW_NUMBER, 1, 1009),
         number(1081, OPT_INT, 21, "Page Size Limits:", "&Length:", SHOW_NONE0, 1, 1011, 0),
         number(1086, OPT_INT, 22, "Page Size Limits:", "&Width:", SHOW_NONE0, 1, 1013)},
        {1081, 1086, 1070, 1076, 1194, 1172}};
    return d;
}

const OptPageDef& generalPage() {
    // The memory limit has an empty label, so its edit starts at column 0 and spans two columns.
    // Stepping it down to 0 shows "None".
    static const OptPageDef d{
        "COptGeneralDlg", "General Solver", 1542,
        {number(1082, OPT_INT, 12, "Generator &Memory Limit (MB):", "", SHOW_NONELE0, 0, 1109, 0),
         number(1071, OPT_INT, 9, "Runtime Limits:", "&Iterations:", SHOW_NONELE0, 0, 1110, 0),
         number(1077, OPT_INT, 10, "Runtime Limits:", "&Time (sec):", SHOW_NONELE0, 0, 1111, 0),
         combo(1164, 46, "#calc", "Dua&l Computations:", "None|Prices|Prices & Ranges", 1),
         combo(1166, 48, "#calc", "Mod&el Regeneration:",
               "Only when text changes|When text changes or with external references|Always", 1),
         combo(1201, 73, "Lineari&zation:", "Degree:", "Solver Decides|None|Low|High", 1),
         number(1202, OPT_REAL, 74, "Lineari&zation:", "Big M:", SHOW_NUMBER, 1),
         number(1203, OPT_REAL, 75, "Lineari&zation:", "Delta:", SHOW_NUMBER, 1),
         check(1093, 35, "#names", "Allow &unrestricted use of primitive set member names", 2),
         check(1091, 32, "#names", "Check for duplicate &names in data and model", 2),
         check(1165, 47, "#names", "Use &R/C format names for MPS I/O", 2)},
        {1082, 1071, 1077, 1202, 1203}};
    return d;
}

const OptPageDef& linearPage() {
    // The trailing true sets refillCombos: this page's combo boxes get their items on every
    // OnInitDialog rather than once in build.
    static const OptPageDef d{
        "COptLinearDlg", "Linear Solver", 160,
        {combo(1159, 41, "#method", "&Method:", "Solver Decides|Primal Simplex|Dual Simplex|Barrier"),
         number(1079, OPT_REAL, 1, "#tol", "&Initial Linear Feasibility Tol:", SHOW_NONELE0),
         number(1069, OPT_REAL, 2, "#tol", "&Final Linear Feasibility Tol:", SHOW_NONELE0),
         combo(1160, 42, "#method", "Model &Reduction:", "Off|On|Solver Decides"),
         combo(1162, 44, "#pricing", "Primal Solver:", "Solver Decides|Devex|Partial", 1),
         combo(1163, 45, "#pricing", "Dual Solver:", "Solver Decides|Dantzig|Steepest-edge", 1),
         check(1164, 79, "#boxes", "Matrix D&ecomposition", 1),
         check(1161, 43, "#boxes", "&Scale Model", 1)},
        {1069, 1079},
        true};
    return d;
}

const OptPageDef& nonlinearPage() {
    // The Derivatives radio has no OPTF_REVERSE, so the checked button's index is the stored
    // value: 0 Numerical, 1 Analytical.
    static const OptPageDef d{
        "COptionsNlDlg", "Nonlinear Solver", 161,
        {number(1099, OPT_REAL, 3, "#tol", "&Initial Nonl Feasibility Tol:", SHOW_NUMBER),
         number(1100, OPT_REAL, 4, "#tol", "&Final Nonl Feasibility Tol:", SHOW_NUMBER),
         number(1074, OPT_REAL, 6, "#tol", "&Nonlinear Optimality Tol:", SHOW_NUMBER),
         number(1084, OPT_INT, 7, "#tol", "S&low Progress Iteration Limit:", SHOW_NUMBER, 0, 1007),
         radio(1088, 1101, 8, "&Derivatives:", "Numerical|Analytical", 0, 1),
         check(1144, 37, "Strategies#", "Crash Initial Solution", 1),
         check(1146, 71, "Strategies#", "Quadratic Recognition", 1),
         check(1150, 39, "Strategies#", "Selective Constraint Eval", 1),
         check(1145, 38, "Strategies#", "SLP Directions", 1),
         check(1143, 36, "Strategies#", "Steepest Edge", 1)},
        {1100, 1099, 1074, 1084}};
    return d;
}

const OptPageDef& integerPage() {
    // The hurdle field (OPT_HURDLE) uses both halves of parameter 16: the integer as an on/off
    // flag and the real as the value.
    static const OptPageDef d{
        "COptIntegerDlg", "Integer Solver", 162,
        {combo(1159, 49, "&Branching:", "Direction:", "Both|Up|Down"),
         combo(1160, 50, "&Branching:", "Priority:", "TAVRO Decides|Binary"),
         number(1086, OPT_REAL, 14, "&Integrality:", "Absolute Integrality:", SHOW_NONE0),
         number(1085, OPT_REAL, 5, "&Integrality:", "Relative Integrality:", SHOW_NONE0),
         combo(1161, 53, "&LP Solver:", "Warm Start:", "TAVRO Decides|Primal|Dual|Barrier"),
         combo(1162, 54, "&LP Solver:", "Cold Start:", "TAVRO Decides|Primal|Dual|Barrier"),
         number(1087, OPT_REAL, 17, "O&ptimality:", "Absolute:", SHOW_NONE0, 1),
         number(1080, OPT_REAL, 18, "O&ptimality:", "Relative:", SHOW_NONE0, 1),
         number(1077, OPT_INT, 19, "O&ptimality:", "Time to Relative:", SHOW_NUMBER, 1),
         number(1075, OPT_HURDLE, 16, "&Tolerances:", "Hurdle:", SHOW_NUMBER, 1),
         combo(1163, 20, "&Tolerances:", "Node Selection:", "TAVRO Decides|Depth First|Worst Bound|Best Bound", 1),
         number(1076, OPT_INT, 52, "&Tolerances:", "Strong Branch:", SHOW_NUMBER, 1)},
        {1075, 1087, 1080, 1085, 1086, 1077, 1076}};
    return d;
}

const OptPageDef& presolverPage() {
    // The combo index is stored as it stands, so "Solver Decides" in the probing list is 0.
    static const OptPageDef d{
        "COptPreSolverDlg", "Integer Pre-Solver", 201,
        {number(1186, OPT_INT, 15, "&Heuristics", "Level:", SHOW_NUMBER, 0, 1190),
         number(1192, OPT_INT, 78, "&Heuristics", "Min Seconds:", SHOW_NUMBER, 0, 1193),
         combo(1187, 40, "#probing", "&Probing Level:",
               "Solver Decides|1 - None|2 - Lowest|3|4|5|6|7 - Highest"),
         combo(1174, 13, "Constraint &Cuts:", "Application:", "Root Only|All Nodes|Solver Decides"),
         number(1175, OPT_REAL, 56, "Constraint &Cuts:", "Relative Limit:", SHOW_NUMBER),
         number(1173, OPT_INT, 55, "&Max Passes:", "Root:", SHOW_NUMBER, 0, 1189),
         number(1194, OPT_INT, 77, "&Max Passes:", "Tree:", SHOW_NUMBER, 0, 1195),
         check(1188, 76, "&Types:", "Basis", 1),
         check(1176, 65, "&Types:", "Coefficient Reduction", 1),
         check(1177, 61, "&Types:", "Disaggregation", 1),
         check(1178, 58, "&Types:", "Flow Cover", 1),
         check(1180, 66, "&Types:", "GCD", 1),
         check(1179, 64, "&Types:", "Gomory", 1),
         check(1181, 57, "&Types:", "GUB", 1),
         check(1182, 62, "&Types:", "Knapsack Cover", 1),
         check(1183, 63, "&Types:", "Lattice", 1),
         check(1184, 59, "&Types:", "Lifting", 1),
         check(1191, 11, "&Types:", "Objective", 1),
         check(1185, 60, "&Types:", "Plant Location", 1)},
        {1173, 1194, 1192, 1186, 1175}};
    return d;
}

const OptPageDef& globalPage() {
    // The attempts field 1206 (OPT_ATTEMPTS) is also rewritten by COptGlobalDlg's AfterFieldChange
    // and BeforeSpin.
    static const OptPageDef d{
        "COptGlobalDlg", "Global Solver", 205,
        {check(1207, 72, "#use", "Use Global Solver"),
         number(1210, OPT_REAL, 82, "Variable Upper Bound:", "Value:", SHOW_NUMBER),
         combo(1211, 83, "Variable Upper Bound:", "Application:", "None|All|Selected"),
         number(1208, OPT_REAL, 80, "Tolerances:", "Optimality:", SHOW_NUMBER),
         number(1209, OPT_REAL, 81, "Tolerances:", "Delta:", SHOW_NUMBER),
         combo(1212, 84, "Strategies:", "Branching:",
               "Abs Width|Local Width|Global Width|Global Dist|Abs Violation|Rel Violation", 1),
         combo(1213, 85, "Strategies:", "Box Selection:", "Depth First|Worst Bound", 1),
         combo(1214, 86, "Strategies:", "Reformulation:", "None|Low|Medium|High", 1),
         number(1206, OPT_ATTEMPTS, 70, "&Multistart Solver:", "Attempts:", SHOW_NUMBER, 1, 1199)},
        {1206, 1210, 1208, 1209}};
    return d;
}

// makeSpin - the up and down arrows beside a field; up adds one.
QWidget* makeSpin(int32_t id, std::function<void(int)> step) {
    auto* w = new QWidget;
    // Named by the spin id from the table, so control() can find the pair on the page.
    w->setObjectName(QString::number(id));
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // Up is added first, so it sits above down.
    for (int delta : {1, -1}) {
        auto* b = new QToolButton;
        b->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        // Auto-repeat lets a held button keep emitting clicked, stepping once per repeat.
        b->setAutoRepeat(true);
        QObject::connect(b, &QToolButton::clicked, w, [step, delta] { step(delta); });
        lay->addWidget(b);
    }
    return w;
}
}  // namespace

// ---- the page -----------------------------------------------------------------------------

COptionsPage::COptionsPage(const OptPageDef& def, COptionsPropertySheet* sheet) : def_(def), sheet_(sheet) {
    // The page is found by this name (the table's class name) as well as by type.
    setObjectName(QString::fromLatin1(def_.className));
    build();
}

// build - the page's frames and controls from its table: two columns and a full-width row.
void COptionsPage::build() {
    auto* outer = new QVBoxLayout(this);
    auto* cols = new QHBoxLayout;
    // Columns 0 and 1 sit side by side with equal stretch. Column 2 is added below them and takes
    // the full width.
    QVBoxLayout* column[3] = {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
    cols->addLayout(column[0], 1);
    cols->addLayout(column[1], 1);
    outer->addLayout(cols);
    outer->addLayout(column[2]);
    outer->addStretch(1);
    QMap<QString, QGridLayout*> groups;
    // One slot per field, null except for radio fields. index() and show() find a field's button
    // group by the field's position in the table.
    radios_.assign(def_.fields.size(), nullptr);
    for (size_t i = 0; i < def_.fields.size(); ++i) {
        const OptField& f = def_.fields[i];
        // The key joins column and group string, so the same group in two columns makes two
        // frames, and later fields of a group join the frame the first one created.
        const QString key = QString::number(f.column) + QString::fromLatin1(f.group);
        QGridLayout* g = groups.value(key, nullptr);
        if (!g) {
            const QString title = QString::fromLatin1(f.group).section(QLatin1Char('#'), 0, 0);
            auto* box = new QGroupBox(title);
            g = new QGridLayout(box);
            // Column 1 stretches, so fields use the width left after the labels.
            g->setColumnStretch(1, 1);
            column[f.column]->addWidget(box);
            groups.insert(key, g);
        }
        const int row = g->rowCount();
        const QString label = QString::fromLatin1(f.label ? f.label : "");
        const QStringList items = QString::fromLatin1(f.items ? f.items : "").split(QLatin1Char('|'));
        switch (f.kind) {
        case OPT_CHECK: {
            auto* c = new QCheckBox(label);
            c->setObjectName(QString::number(f.id));
            // clicked, unlike toggled, is not emitted by setChecked, so show() filling the box
            // raises no change.
            connect(c, &QCheckBox::clicked, this, &COptionsPage::changed);
            g->addWidget(c, row, 0, 1, 3);
            break;
        }
        case OPT_RADIO: {
            auto* bg = new QButtonGroup(this);
            auto* lay = new QHBoxLayout;
            // Buttons get ids 0 and 1 and are named by id and id2. A missing item gives an empty
            // caption.
            for (int b = 0; b < 2; ++b) {
                auto* r = new QRadioButton(items.value(b));
                r->setObjectName(QString::number(b == 0 ? f.id : f.id2));
                bg->addButton(r, b);
                lay->addWidget(r);
            }
            // buttonClicked comes only from a click, not from show()'s setChecked.
            connect(bg, &QButtonGroup::buttonClicked, this, &COptionsPage::changed);
            g->addLayout(lay, row, 0, 1, 3);
            radios_[i] = bg;
            break;
        }
        case OPT_COMBO: {
            auto* c = new QComboBox;
            c->setObjectName(QString::number(f.id));
            // Pages with refillCombos get their items in OnInitDialog instead.
            if (!def_.refillCombos) c->addItems(items);
            // currentIndexChanged fires on programmatic changes too. OnInitDialog raises quiet_
            // around show() for that reason.
            connect(c, &QComboBox::currentIndexChanged, this, &COptionsPage::changed);
            if (!label.isEmpty()) {
                auto* l = new QLabel(label);
                l->setBuddy(c);
                g->addWidget(l, row, 0);
            }
            g->addWidget(c, row, label.isEmpty() ? 0 : 1, 1, label.isEmpty() ? 3 : 2);
            break;
        }
        default: {
            auto* e = new QLineEdit;
            e->setObjectName(QString::number(f.id));
            // Digits only: no sign, no point and no "None" can be typed.
            if (f.flags & OPTF_DIGITS)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            // textChanged fires on setText as well. The page's own writes go through setText,
            // which raises quiet_.
            connect(e, &QLineEdit::textChanged, this, &COptionsPage::changed);
            if (!label.isEmpty()) {
                auto* l = new QLabel(label);
                l->setBuddy(e);
                g->addWidget(l, row, 0);
            }
            // With a label, the edit sits in column 1 and spans one column, leaving column 2 for
            // the spin. Without one, it starts at column 0 and spans two.
            g->addWidget(e, row, label.isEmpty() ? 0 : 1, 1, label.isEmpty() ? 2 : 1);
            if (f.spin) {
                const int32_t id = f.id;
                // Captures the field id, not a pointer, and looks the field up again on each step.
                g->addWidget(makeSpin(f.spin, [this, id](int delta) {
                    if (const OptField* ff = field(id)) StepSpinField(*ff, delta);
                }), row, 2);
            }
            break;
        }
        }
    }
}

// Returns the first child whose object name is the id, searching this page only. Spin widgets
// carry their spin ids, and their buttons are named "up" and "down".
QWidget* COptionsPage::control(int32_t id) const { return findChild<QWidget*>(QString::number(id)); }

// Linear search returning the first match, or null for an id not in the table.
const OptField* COptionsPage::field(int32_t id) const {
    for (const OptField& f : def_.fields)
        if (f.id == id) return &f;
    return nullptr;
}

// Empty for an id that is not a line edit, which parses as None.
QString COptionsPage::text(int32_t id) const {
    auto* e = qobject_cast<QLineEdit*>(control(id));
    return e ? e->text() : QString();
}

// quiet_ is a counter, so nested writes, such as those from OnInitDialog or StepSpinField, still
// leave it raised until the outermost one ends.
void COptionsPage::setText(int32_t id, const QString& s) {
    if (auto* e = qobject_cast<QLineEdit*>(control(id))) {
        ++quiet_;
        e->setText(s);
        --quiet_;
    }
}

// index - the choice of a check box, combo box or radio group as the control shows it.
int32_t COptionsPage::index(const OptField& f) const {
    switch (f.kind) {
    case OPT_CHECK: return static_cast<QCheckBox*>(control(f.id))->isChecked() ? 1 : 0;
    case OPT_COMBO: return static_cast<QComboBox*>(control(f.id))->currentIndex();
    case OPT_RADIO: {
        // The pointer difference gives the field's table position, so f must be an element of
        // def_.fields, not a copy.
        const size_t i = static_cast<size_t>(&f - def_.fields.data());
        return radios_[i]->checkedId();
    }
    default: return 0;
    }
}

// attemptsValue - the multistart field: the two words, else the integer reading.
static int32_t attemptsValue(const QString& s, bool& words, int32_t& error) {
    error = 0;
    // Case-insensitive and untrimmed. "Off" is 1 and "Solver Decides" is 0, matching what show()
    // writes.
    words = isWord(s, "Solver Decides") || isWord(s, "Off");
    if (words) return isWord(s, "Off") ? 1 : 0;
    int32_t none = 0;
    // Otherwise the integer reading applies. A None text gives 0 without error.
    return ParseOptionInt(s, none, error);
}

// show - one control from the snapshot.
void COptionsPage::show(const OptField& f, const CTAVROTolerances& t) {
    // par is one-based. Both halves are read for every kind, though each kind uses only what it
    // needs.
    const int32_t iv = t.ivalue[f.par - 1];
    const float rv = t.fvalue[f.par - 1];
    switch (f.kind) {
    case OPT_CHECK: static_cast<QCheckBox*>(control(f.id))->setChecked(iv != 0); break;
    case OPT_COMBO: static_cast<QComboBox*>(control(f.id))->setCurrentIndex(iv); break;
    case OPT_RADIO: {
        // Reversed fields swap 0 and 1. For File Format, a stored 1 checks button 0, "tv4
        // (extended)".
        const int32_t idx = (f.flags & OPTF_REVERSE) ? std::abs(1 - iv) : iv;
        if (QAbstractButton* b = radios_[static_cast<size_t>(&f - def_.fields.data())]->button(idx))
            b->setChecked(true);
        break;
    }
    case OPT_INT: {
        // SHOW_NONE0 turns only an exact 0 into "None". SHOW_NONELE0 does so for any value at or
        // below 0, so an iteration limit of -1 shows "None".
        const bool none = (f.show == SHOW_NONE0 && iv == 0) || (f.show == SHOW_NONELE0 && iv <= 0);
        setText(f.id, none ? QStringLiteral("None") : QString::number(iv));
        break;
    }
    case OPT_REAL: {
        const bool none = (f.show == SHOW_NONE0 && rv == 0.0f) || (f.show == SHOW_NONELE0 && rv <= 0.0f);
        setText(f.id, none ? QStringLiteral("None") : fmtReal(rv));
        break;
    }
    // A flag of 1 means the hurdle is on and shows its value. Any other flag shows "None".
    case OPT_HURDLE: setText(f.id, iv == 1 ? fmtReal(rv) : QStringLiteral("None")); break;
    case OPT_ATTEMPTS:
        // 0 and 1 show as words; any other count, such as 5, shows as "5".
        setText(f.id, iv == 0 ? QStringLiteral("Solver Decides") : iv == 1 ? QStringLiteral("Off") : QString::number(iv));
        break;
    }
}

// differs - the control's value is not the snapshot's; an invalid text always differs.
bool COptionsPage::differs(const OptField& f, const CTAVROTolerances& t) const {
    const int32_t iv = t.ivalue[f.par - 1];
    const float rv = t.fvalue[f.par - 1];
    int32_t none = 0, error = 0;
    switch (f.kind) {
    case OPT_CHECK:
    // Check boxes and combo boxes compare their index with the stored integer directly.
    case OPT_COMBO: return index(f) != iv;
    case OPT_RADIO: return index(f) != ((f.flags & OPTF_REVERSE) ? std::abs(1 - iv) : iv);
    case OPT_INT: {
        // "None" parses as 0 without error, so it matches a stored 0.
        const int32_t v = ParseOptionInt(text(f.id), none, error);
        return error || v != iv;
    }
    case OPT_REAL: {
        const float v = ParseOptionReal(text(f.id), none, error);
        // The parsed value is the second argument, so a typed 0 or "None" matches a stored value
        // within 1e-10 of zero.
        return error || RealsDiffer(rv, v);
    }
    case OPT_HURDLE: {
        const QString s = text(f.id);
        // "None" differs exactly when the hurdle is currently on.
        if (IsNoneText(s)) return iv == 1;
        const float v = ParseOptionReal(s, none, error);
        // A number while the hurdle is off switches it on, so it differs too.
        return error || iv != 1 || RealsDiffer(rv, v);
    }
    case OPT_ATTEMPTS: {
        bool words = false;
        // The words compare as 0 and 1, so "off" over a stored 1 is no difference.
        const int32_t v = attemptsValue(text(f.id), words, error);
        return error || v != iv;
    }
    }
    // Reached only for a kind that no case above handles; such a field never counts as different.
    return false;
}

// valid - the bounds check of a numeric field.
bool COptionsPage::valid(const OptField& f, const CTAVROTolerances& t) const {
    const QString s = text(f.id);
    switch (f.kind) {
    case OPT_INT: return IntOptionInRange(t, s, f.par);
    case OPT_REAL: return RealOptionInRange(t, s, f.par);
    // "None" is always accepted, whatever the real bounds, because it turns the hurdle off.
    case OPT_HURDLE: return IsNoneText(s) || RealOptionInRange(t, s, f.par);
    case OPT_ATTEMPTS: {
        bool words = false;
        int32_t error = 0;
        attemptsValue(s, words, error);
        // The words pass without a bounds test. Any other text is read again and range-checked.
        return words || IntOptionInRange(t, s, f.par);
    }
    default: return true;
    }
}

// store - the control's value into the snapshot.
void COptionsPage::store(const OptField& f, CTAVROTolerances& t) const {
    int32_t& iv = t.ivalue[f.par - 1];
    float& rv = t.fvalue[f.par - 1];
    int32_t none = 0, error = 0;
    switch (f.kind) {
    case OPT_CHECK:
    // A check box stores 0 or 1, and a combo box its current index.
    case OPT_COMBO: iv = index(f); break;
    case OPT_RADIO: iv = (f.flags & OPTF_REVERSE) ? std::abs(1 - index(f)) : index(f); break;
    // Parse errors are not looked at here. ApplyToEngine calls store only after FindInvalidField
    // has passed the fields in checkOrder.
    case OPT_INT: iv = ParseOptionInt(text(f.id), none, error); break;
    case OPT_REAL: rv = ParseOptionReal(text(f.id), none, error); break;
    case OPT_HURDLE:
        // None clears both the flag and the value. A number sets the flag to 1 and stores the
        // value.
        if (IsNoneText(text(f.id))) {
            iv = 0;
            rv = 0.0f;
        } else {
            iv = 1;
            rv = ParseOptionReal(text(f.id), none, error);
        }
        break;
    case OPT_ATTEMPTS: {
        bool words = false;
        iv = attemptsValue(text(f.id), words, error);
        break;
    }
    }
}

// OnInitDialog - the controls from the engine's values, then the three states.
void COptionsPage::OnInitDialog() {
    // Each opening reads the engine's current values, not the saved ones.
    const CTAVROTolerances t = FreshTolerances();
    ++quiet_;
    if (def_.refillCombos) {
        for (const OptField& f : def_.fields) {
            if (f.kind != OPT_COMBO) continue;
            auto* c = static_cast<QComboBox*>(control(f.id));
            // Cleared first, so repeated openings do not append the items twice.
            c->clear();
            c->addItems(QString::fromLatin1(f.items).split(QLatin1Char('|')));
        }
    }
    for (const OptField& f : def_.fields) show(f, t);
    --quiet_;
    // Set only after filling, so changed() ignores every signal raised while building and filling
    // the page.
    inited_ = true;
    // The save and default states compare the controls with the saved options and with the
    // defaults; the modified state compares them with the engine's values.
    UpdateSaveState();
    UpdateDefaultState();
    UpdateModified();
}

bool COptionsPage::DiffersFrom(const CTAVROTolerances& t) const {
    // The page differs as soon as any one field differs.
    return std::any_of(def_.fields.begin(), def_.fields.end(), [&](const OptField& f) { return differs(f, t); });
}

void COptionsPage::setModified(bool on) {
    modified_ = on;
    // The sheet's Apply button follows the modified flag of every page.
    if (sheet_) sheet_->RefreshApplyButton();
}

void COptionsPage::UpdateModified() { setModified(DiffersFrom(FreshTolerances())); }

void COptionsPage::UpdateSaveState() {
    // Without the application this is 0, so Save stays disabled for this page.
    differsFromSaved = theApp && DiffersFrom(theApp->savedOptions()) ? 1 : 0;
    if (sheet_) sheet_->RefreshSaveButton();
}

void COptionsPage::UpdateDefaultState() {
    CTAVROTolerances t = FreshTolerances();
    // The defaults are restored in a copy; the engine keeps its values.
    RestoreDefaults(t);
    differsFromDefaults = DiffersFrom(t) ? 1 : 0;
    if (sheet_) sheet_->RefreshDefaultButton();
}

void COptionsPage::OnFieldChange() {
    UpdateModified();
    UpdateSaveState();
    UpdateDefaultState();
    // AfterFieldChange may rewrite fields. Raising quiet_ keeps those writes from calling
    // OnFieldChange again.
    ++quiet_;
    AfterFieldChange();
    --quiet_;
}

// changed - a control's own change notification; the page's own writes do not count.
void COptionsPage::changed() {
    // quiet_ filters the page's own writes, and inited_ filters signals that arrive before
    // OnInitDialog has run.
    if (quiet_ == 0 && inited_) OnFieldChange();
}

// AllowedText - what the field takes, by its parameter's bounds: the sentence that follows the
// refusal of an invalid value.
QString COptionsPage::AllowedText(const QWidget* c) const {
    const OptField* f = nullptr;
    // Looked up by control pointer, so a widget that belongs to no field gives an empty text.
    for (const OptField& g : def_.fields)
        if (control(g.id) == c) f = &g;
    if (!f) return QString();
    const CTAVROTolerances t = FreshTolerances();
    QString range;
    bool zero = false;                 // whether 0, which None stands for, is within the bounds
    // Real and hurdle fields use the real bounds. All other fields, attempts included, use the
    // integer ones.
    if (f->kind == OPT_REAL || f->kind == OPT_HURDLE) {
        const float lo = TolRealLower(t, f->par), hi = TolRealUpper(t, f->par);
        range = QStringLiteral("a number from %1 to %2").arg(fmtReal(lo), fmtReal(hi));
        // A hurdle always allows None, since None switches it off.
        zero = f->kind == OPT_HURDLE || (lo <= 0.0f && hi >= 0.0f);
    } else {
        const int64_t lo = TolIntLower(t, f->par), hi = TolIntUpper(t, f->par);
        range = QStringLiteral("a whole number from %1 to %2").arg(lo).arg(hi);
        zero = lo <= 0 && hi >= 0;
    }
    if (f->kind == OPT_ATTEMPTS) return QStringLiteral("Allowed: Solver Decides, Off, or %1.").arg(range);
    // None is offered only for fields that can show it and whose bounds contain 0. For example,
    // bounds 0 to 500 on a SHOW_NONE0 field give "Allowed: a whole number from 0 to 500, or None."
    const bool none = f->kind == OPT_HURDLE || f->show != SHOW_NUMBER;
    return QStringLiteral("Allowed: %1%2.").arg(range, none && zero ? QStringLiteral(", or None") : QString());
}

QWidget* COptionsPage::FindInvalidField() const {
    const CTAVROTolerances t = FreshTolerances();
    // Follows checkOrder, so the first refusal is the first invalid field in that order, not the
    // one highest on the page.
    for (int32_t id : def_.checkOrder) {
        const OptField* f = field(id);
        if (f && !valid(*f, t)) return control(id);
    }
    return nullptr;
}

QWidget* COptionsPage::ApplyToEngine() {
    // A page never initialised returns null without touching the engine.
    if (!inited_) return nullptr;
    if (QWidget* bad = FindInvalidField()) return bad;
    // Starts from the engine's values, so parameters with no field on this page are written back
    // unchanged.
    CTAVROTolerances t = FreshTolerances();
    for (const OptField& f : def_.fields) store(f, t);
    // AfterApply sees the new values before the engine receives them.
    AfterApply(t);
    StoreTolerances(t);
    // Cleared without comparing again, since the controls now match the engine.
    setModified(false);
    return nullptr;
}

// StepSpinField - one step of a spin: within the parameter's bounds as last saved; the value
// noneValue shows as "None".
void COptionsPage::StepSpinField(const OptField& f, int32_t delta) {
    if (!theApp) return;
    ++quiet_;
    // BeforeSpin runs inside quiet_, so its rewrite of the text raises no change.
    BeforeSpin(f);
    int32_t none = 0, error = 0;
    int64_t v = ParseOptionInt(text(f.id), none, error);
    if (!error) {
        // A None text steps from noneValue: with noneValue 0, "None" plus one gives 1, and 1 minus
        // one shows "None" again.
        if (none) v = f.noneValue;
        // The bounds come from the saved options, not from the engine's current ones.
        const CTAVROTolerances& saved = theApp->savedOptions();
        int64_t n = v + delta;
        // Clamped at both ends. At the upper bound, up leaves n equal to v and the text unchanged.
        n = std::min(n, TolIntUpper(saved, f.par));
        n = std::max(n, TolIntLower(saved, f.par));
        if (n != v) setText(f.id, n == f.noneValue ? QStringLiteral("None") : QString::number(n));
    }
    --quiet_;
    // Runs even when the text did not parse, so the sheet's buttons are brought up to date.
    OnFieldChange();
}

// ---- the pages with steps of their own ----------------------------------------------------

COptInterfaceDlg::COptInterfaceDlg(COptionsPropertySheet* s) : COptionsPage(interfacePage(), s) {}

// AfterApply - the status bar and the toolbar follow their boxes at once; a cleared Status
// Window box hides the solver status window now (a set one shows it at the next solve).
void COptInterfaceDlg::AfterApply(const CTAVROTolerances& t) {
    CMainFrame* frame = theApp ? theApp->mainFrame() : nullptr;
    if (!frame) return;
    // Slot 28 is parameter 29, the Status Bar box, and slot 30 is parameter 31, the Toolbar box.
    frame->statusBar()->setVisible(t.ivalue[kParStabar - 1] != 0);
    if (auto* bar = frame->findChild<QToolBar*>(QStringLiteral("Toolbar"))) bar->setVisible(t.ivalue[kParToolbr - 1] != 0);
    // Status dialogs are found among top-level widgets by class name, and only visible ones are
    // hidden.
    if (t.ivalue[kParStawin - 1] == 0) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CSolverStatusDlg") && w->isVisible()) w->hide();
    }
}

COptGeneralDlg::COptGeneralDlg(COptionsPropertySheet* s) : COptionsPage(generalPage(), s) {}
COptLinearDlg::COptLinearDlg(COptionsPropertySheet* s) : COptionsPage(linearPage(), s) {}
COptionsNlDlg::COptionsNlDlg(COptionsPropertySheet* s) : COptionsPage(nonlinearPage(), s) {}
COptIntegerDlg::COptIntegerDlg(COptionsPropertySheet* s) : COptionsPage(integerPage(), s) {}
COptPreSolverDlg::COptPreSolverDlg(COptionsPropertySheet* s) : COptionsPage(presolverPage(), s) {}
COptGlobalDlg::COptGlobalDlg(COptionsPropertySheet* s) : COptionsPage(globalPage(), s) {}

// AfterFieldChange - the attempts 0 and 1 show as their words.
void COptGlobalDlg::AfterFieldChange() {
    const QString s = text(1206);
    // Exact text only: "0" and "1" become words, while " 0" or "00" stay as typed.
    if (s == QLatin1String("0")) setText(1206, QStringLiteral("Solver Decides"));
    else if (s == QLatin1String("1")) setText(1206, QStringLiteral("Off"));
}

// BeforeSpin - the words become numbers again so that the spin can step them.
void COptGlobalDlg::BeforeSpin(const OptField& f) {
    // Only the attempts field has words to turn back into numbers.
    if (f.id != 1206) return;
    const QString s = text(1206);
    if (isWord(s, "Solver Decides")) setText(1206, QStringLiteral("0"));
    else if (isWord(s, "Off")) setText(1206, QStringLiteral("1"));
}

// ---- the sheet ----------------------------------------------------------------------------

COptionsPropertySheet::COptionsPropertySheet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("COptionsPropertySheet"));
    setWindowTitle(QStringLiteral("TAVRO Options"));
    // Each page gets the sheet, so its state changes can refresh the sheet's buttons.
    interface_ = new COptInterfaceDlg(this);
    general_ = new COptGeneralDlg(this);
    linear_ = new COptLinearDlg(this);
    nonlinear_ = new COptionsNlDlg(this);
    integer_ = new COptIntegerDlg(this);
    presolver_ = new COptPreSolverDlg(this);
    global_ = new COptGlobalDlg(this);
    // The fixed order that the button refreshes, OnSave and OnDefault walk.
    members_ = {interface_, general_, linear_, nonlinear_, integer_, presolver_, global_};

    tabs_ = new QTabWidget;
    // Tab order puts the Pre-Solver page before the Integer page. The index remembered in
    // optionsPage counts tabs in this order.
    for (COptionsPage* p : {static_cast<COptionsPage*>(interface_), static_cast<COptionsPage*>(general_),
                            static_cast<COptionsPage*>(linear_), static_cast<COptionsPage*>(nonlinear_),
                            static_cast<COptionsPage*>(presolver_), static_cast<COptionsPage*>(integer_),
                            static_cast<COptionsPage*>(global_)})
        tabs_->addTab(p, p->caption());

    auto mk = [this](int32_t id, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::number(id));
        // No button takes Return on its own; only OK, the default, does.
        b->setAutoDefault(false);
        return b;
    };
    help_ = mk(9, QStringLiteral("&Help"));
    cancel_ = mk(2, QStringLiteral("&Cancel"));
    default_ = mk(100, QStringLiteral("&Default"));
    save_ = mk(101, QStringLiteral("&Save"));
    apply_ = mk(12321, QStringLiteral("&Apply"));
    ok_ = mk(1, QStringLiteral("&OK"));
    ok_->setDefault(true);
    help_->setEnabled(false);   // no help topics are installed
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(default_, &QPushButton::clicked, this, &COptionsPropertySheet::OnDefault);
    connect(save_, &QPushButton::clicked, this, &COptionsPropertySheet::OnSave);
    connect(apply_, &QPushButton::clicked, this, &COptionsPropertySheet::ApplyAllPages);
    connect(ok_, &QPushButton::clicked, this, &COptionsPropertySheet::OnOK);

    // Six buttons of one width along the bottom, OK on the right.
    auto* row = new QHBoxLayout;
    row->setSpacing(9);
    for (QPushButton* b : {help_, cancel_, default_, save_, apply_, ok_}) row->addWidget(b, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs_, 1);
    lay->addLayout(row);
    // Wide enough for every tab label, plus a margin.
    setMinimumWidth(tabs_->tabBar()->sizeHint().width() + 40);

    // Every page fills its controls; the page active when the sheet last closed comes first.
    const int remembered = theApp ? theApp->optionsPage : 0;
    // Every page is initialised here, not only the visible one, so each page's ApplyToEngine
    // writes its values.
    for (int i = 0; i < tabs_->count(); ++i) page(i)->OnInitDialog();
    // An index outside the tab range falls back to the first tab.
    tabs_->setCurrentIndex(remembered >= 0 && remembered < tabs_->count() ? remembered : 0);
    RefreshSaveButton();
    RefreshDefaultButton();
    RefreshApplyButton();
}

// ~COptionsPropertySheet - the active page is remembered for the next opening.
COptionsPropertySheet::~COptionsPropertySheet() {
    // Runs however the sheet closes, whether by OK, Cancel or the window's close box.
    if (theApp) theApp->optionsPage = tabs_->currentIndex();
}

// Every tab holds a COptionsPage, so the cast holds for any valid index.
COptionsPage* COptionsPropertySheet::page(int tab) const { return static_cast<COptionsPage*>(tabs_->widget(tab)); }

// Maps each button's object-name id back to its button; any other id gives null.
QPushButton* COptionsPropertySheet::button(int32_t id) const {
    switch (id) {
    case 1: return ok_;
    case 2: return cancel_;
    case 9: return help_;
    case 100: return default_;
    case 101: return save_;
    case 12321: return apply_;
    default: return nullptr;
    }
}

void COptionsPropertySheet::RefreshSaveButton() {
    if (!save_) return;
    // Enabled while any page with a window differs from the saved options.
    save_->setEnabled(std::any_of(members_.begin(), members_.end(),
                                  [](COptionsPage* p) { return p->hasWindow() && p->differsFromSaved; }));
}

void COptionsPropertySheet::RefreshDefaultButton() {
    if (!default_) return;
    default_->setEnabled(std::any_of(members_.begin(), members_.end(),
                                     [](COptionsPage* p) { return p->hasWindow() && p->differsFromDefaults; }));
}

void COptionsPropertySheet::RefreshApplyButton() {
    if (!apply_) return;
    // Apply needs no window test: any modified page enables it.
    apply_->setEnabled(std::any_of(members_.begin(), members_.end(), [](COptionsPage* p) { return p->modified(); }));
}

// ApplyAllPages - each page into the engine; the first invalid field stops it on its page.
bool COptionsPropertySheet::ApplyAllPages() {
    // Pages are applied in this order. Pages applied before an invalid one have already written
    // their values to the engine.
    for (COptionsPage* p : {static_cast<COptionsPage*>(interface_), static_cast<COptionsPage*>(general_),
                            static_cast<COptionsPage*>(linear_), static_cast<COptionsPage*>(integer_),
                            static_cast<COptionsPage*>(nonlinear_), static_cast<COptionsPage*>(presolver_),
                            static_cast<COptionsPage*>(global_)}) {
        QWidget* bad = p->ApplyToEngine();
        if (!bad) continue;
        tabs_->setCurrentWidget(p);
        // The whole invalid text is selected, so typing replaces it.
        if (auto* e = qobject_cast<QLineEdit*>(bad)) e->selectAll();   // the caret ends up in view
        bad->setFocus();
        // The warning is followed by AllowedText for the field that failed.
        ask(this, QMessageBox::Warning, kInvalid + QStringLiteral("\n\n") + p->AllowedText(bad), QMessageBox::Ok);
        return false;
    }
    return true;
}

// OnOK - applies, then asks about a memory limit that needs a restart.
void COptionsPropertySheet::OnOK() {
    // An invalid field keeps the sheet open on its page.
    if (!ApplyAllPages()) return;
    const CTAVROTolerances now = FreshTolerances();
    // Parameter 12 as last saved; 0 without the application.
    const int32_t saved = theApp ? theApp->savedOptions().ivalue[kParMxmemb - 1] : 0;
    if (now.ivalue[kParMxmemb - 1] != saved) {
        const int answer = ask(this, QMessageBox::Question, kAskSave,
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel keeps the sheet open, but the values are already in the engine.
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Yes) {
            OnSave();
            ask(this, QMessageBox::Information, kRestart, QMessageBox::Ok);
        }
        // With No, the sheet closes without saving; the new limit stays in the engine's values
        // only.
        accept();
        return;
    }
    // The limit is unchanged now but differs from the one in effect, as after a save with no
    // restart since, so the restart reminder still appears.
    if (theApp && saved != theApp->memoryLimitInEffect()) ask(this, QMessageBox::Information, kRestart, QMessageBox::Ok);
    accept();
}

// OnSave - applies, then writes "TAVRO.CNF"; the saved options follow what was written.
bool COptionsPropertySheet::OnSave() {
    // Nothing is written while any page holds an invalid field.
    if (!ApplyAllPages()) {
        RefreshSaveButton();
        return false;
    }
    int32_t status = -1;
    if (theApp && theApp->context()) {
        const QByteArray prog = theApp->programDir().toLocal8Bit();
        const QByteArray work = theApp->workingDir().toLocal8Bit();
        // A buffer length of 260, passed by reference.
        int32_t len = 260;
        PUTCONFIG(*theApp->context(), prog.constData(), work.constData(), len, status);
        if (status == 0) {
            // The saved options are reloaded from the engine after a successful write, so later
            // comparisons use what was written.
            LoadTolerances(theApp->savedOptions());
            for (COptionsPage* p : members_) p->differsFromSaved = 0;
        } else {
            int32_t n = MSG_PARAM_WRITE;
            // A failed write reports MSG_PARAM_WRITE through the engine's message routine.
            ERRMSH(theApp->workArray(), *theApp->context(), n);
        }
    }
    RefreshSaveButton();
    // Without the application or its context, status stays -1 and Save reports failure.
    return status == 0;
}

// OnDefault - the pages show the defaults; the engine keeps its values until Apply, OK or Save.
void COptionsPropertySheet::OnDefault() {
    CTAVROTolerances a = FreshTolerances();
    // a becomes the defaults, and b keeps the current values to restore afterwards.
    CTAVROTolerances b = FreshTolerances();
    RestoreDefaults(a);
    // The defaults go into the engine only while the pages re-read it. OnInitDialog fills each
    // page from FreshTolerances and computes each page's default state meanwhile.
    StoreTolerances(a);
    for (COptionsPage* p : members_) p->OnInitDialog();
    // The engine's values come back. The pages still show the defaults, and default states
    // computed against them stay 0.
    StoreTolerances(b);
    for (COptionsPage* p : members_) {
        p->UpdateSaveState();
        // Compared with the restored engine values, any page whose defaults differ now counts as
        // modified, so Apply becomes enabled.
        p->UpdateModified();
    }
}

// ---- the command --------------------------------------------------------------------------

// OnOptions - the options sheet, modal, while the engine is idle.
void CTAVROApp::OnOptions() {
    // While the engine is busy, the command does nothing.
    if (!IsIdle()) return;
    // A local sheet: its destructor runs when the modal run returns, recording the active page.
    COptionsPropertySheet sheet;
    RunModal(sheet);
}
