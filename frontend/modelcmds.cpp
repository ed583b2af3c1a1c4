// The engine commands of a model window.
#include "modelcmds.h"
#include "docdlgs.h"
#include <QAction>
#include <QMessageBox>
#include <climits>
#include <cstring>
#include "app.h"
#include "appcmds.h"
#include "commands/commands.h"
#include "core/context.h"
#include "core/hostcb.h"
#include "model/modtext.h"
#include "dialogs.h"
#include "generator/genmod.h"
#include "mainframe.h"
#include "smalldlgs.h"
#include "solve/reports.h"
#include "solve/solver.h"
#include "statuswnd.h"
#include "textdoc.h"

namespace {
// Indexes passed to theApp->Link: the first gives the model's line count that OnLook needs, and a
// positive value at the second is passed as true to the status window's RefreshAndShow.
constexpr int32_t kLinkLines = 5, kLinkStawin = 35;
// A mode beside the SM* values: RunEngine sends it to DODEBUG instead of SOLVER, and
// ReportKindOfMode turns it into a WK_DEBUG report.
constexpr int32_t kDebugMode = 6;
// The smallest name length handed to SOLVER; the larger of this and the encoded file name's size
// is passed.
constexpr int32_t kNameLength = 200;

bool isModel(const CTextDoc* d) { return d->kind() == WK_MODEL || d->kind() == WK_TEXTMODEL; }
// Null when there is no application object, so the helpers below that use it then do nothing.
CMainFrame* frame() { return theApp ? theApp->mainFrame() : nullptr; }
// The lock passes straight to SetPaneText: 1 locks the message pane, 0 unlocks it, -1 leaves the
// lock as it is.
void pane(const QString& text, int lock) { if (frame()) frame()->SetPaneText(text, lock); }
// The commands pair busyUp before their engine call with busyDown after it.
void busyUp() { theApp->ChangeBusy(false); }
void busyDown() { theApp->ChangeBusy(true); }
void setStatusModelName(CTextDoc* doc) { if (StatusWindow()) StatusWindow()->SetModelName(doc->baseTitle()); }
// False when there is no status window at all.
bool solving() { return StatusWindow() && StatusWindow()->solving(); }

// Per-document rows of the Look dialog, kept between uses.
const char* const kLookRows = "tavroLookRows";
// Property names set on the document itself, so each window keeps its own Look choices between
// uses.
const char* const kLookFirst = "tavroLookFirst";
const char* const kLookLast = "tavroLookLast";
}  // namespace

// ---------------------------------------------------------------------------------------------
// CModelRun

namespace {
// Head of a chain of nested runs; each run links to the one that was innermost when it was made.
CModelRun* innermost = nullptr;
}

// Pushes itself onto the chain and starts gathering messages; depth_ is set only when capture was
// asked for and the push succeeded, so Finish pops only a buffer this run owns.
CModelRun::CModelRun(CTextDoc* doc, bool capture) : doc_(doc), outer_(innermost) {
    innermost = this;
    theApp->BeginGathering();
    if (capture && theApp->PushCaptureBuffer()) depth_ = theApp->captureDepth();
}

// A run not finished by hand is finished here with no report; then the outer run becomes innermost
// again.
CModelRun::~CModelRun() {
    Finish(WK_NONE, false);
    innermost = outer_;
}

// Null once the window is gone or closed, so steps after the engine call skip a window closed
// during the run.
CTextDoc* CModelRun::doc() const { return doc_ && !doc_->closed() ? doc_.data() : nullptr; }

// Walks outward from the innermost run and returns the first document that is still open.
CTextDoc* CModelRun::Running() {
    for (CModelRun* r = innermost; r; r = r->outer_)
        if (CTextDoc* d = r->doc()) return d;
    return nullptr;
}

// Runs once only. The buffer is popped only while the capture depth still equals this run's own. A
// report needs show, an open document, a kind other than WK_NONE and text in the buffer. Gathered
// messages appear before the report, and the popped text is released with free.
void CModelRun::Finish(int32_t kind, bool show) {
    if (finished_) return;
    finished_ = true;
    char* text = nullptr;
    bool report = false;
    if (depth_ > 0 && theApp->captureDepth() == depth_) {
        theApp->FlushOutput();
        report = show && doc() && kind != WK_NONE && theApp->ReportHasText(depth_, theApp->TopCaptureText());
        text = theApp->PopCaptureBuffer();
        if (!text) theApp->ShowMessage(MSG_REPORTMEM);
    }
    ShowGatheredMessages(theApp->EndGathering());
    if (report && text && doc()) doc()->ShowReport(kind, QString::fromLocal8Bit(text));
    std::free(text);
}

// Joins every gathered text with a blank line between them under the first message's number;
// messages a, b and c give "a\n\nb\n\nc" in one dialog.
void ShowGatheredMessages(const std::vector<CTAVROApp::GatheredMessage>& list) {
    if (list.empty()) return;
    QString text = list.front().text;
    for (size_t i = 1; i < list.size(); ++i) text += QStringLiteral("\n\n") + list[i].text;
    ShowErrorDialog(list.front().number, text);
}

// True only when this document is the one whose solution the application holds; otherwise a
// message is shown.
bool HasOwnSolution(CTextDoc* doc) {
    if (theApp->solvedDocument() == doc) return true;
    theApp->ShowMessage(MSG_NOSOLUTION);
    return false;
}

// ---------------------------------------------------------------------------------------------

SolutionGraphHooks& SolutionGraph() {
    // One shared set of hooks, made on first use; any member may be empty, and OnSolution checks
    // each one before calling it.
    static SolutionGraphHooks hooks;
    return hooks;
}

void RefuseSpreadsheetFileExport() {
    if (theApp) theApp->ShowMessage(MSG_XLINIT);
}

// The ten ids that RunModelWindowCommand routes.
bool IsModelWindowCommand(int32_t id) {
    switch (id) {
    case ID_SOLVE: case ID_GENERATE: case ID_GENERATE_ONLY: case ID_EXPORT_MPS: case ID_EXPORT_MPI:
    case ID_MODEL_STATS: case ID_DEBUG: case ID_SOLUTION: case ID_RANGE: case ID_LOOK:
        return true;
    default:
        return false;
    }
}

// Without an application or a document, or with any other id, nothing happens.
void RunModelWindowCommand(CTextDoc* doc, int32_t id) {
    if (!theApp || !doc) return;
    switch (id) {
    case ID_SOLVE: CModelCommands::OnSolve(doc); break;
    case ID_GENERATE: CModelCommands::RunEngine(doc, SMGEN); break;
    case ID_GENERATE_ONLY: CModelCommands::RunEngine(doc, SMGENONLY); break;
    case ID_EXPORT_MPS: CModelCommands::RunEngine(doc, SMSMPS); break;
    case ID_EXPORT_MPI: CModelCommands::RunEngine(doc, SMSMPI); break;
    case ID_MODEL_STATS: CModelCommands::OnModelStatistics(doc); break;
    case ID_DEBUG: CModelCommands::RunEngine(doc, kDebugMode); break;
    case ID_SOLUTION: CModelCommands::OnSolution(doc); break;
    case ID_RANGE: CModelCommands::OnRange(doc); break;
    case ID_LOOK: CModelCommands::OnLook(doc); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------

bool CModelCommands::CanRun(CTextDoc* doc) { return doc->CanRun(); }
void CModelCommands::LoadIntoEngine(CTextDoc* doc) { doc->LoadIntoEngine(); }

// Modes not listed, SMGENONLY and SMSMPI among them, give WK_NONE, so Finish shows no report for
// them.
int32_t CModelCommands::ReportKindOfMode(int32_t mode) {
    switch (mode) {
    case SMGO: return WK_SOLUTION;
    case SMGEN: case SMGENL: case SMSMPS: return WK_GENERATED;
    case SMSTATS: return WK_STATS;
    case kDebugMode: return WK_DEBUG;
    default: return WK_NONE;
    }
}

// RunEngine - checks, the export's file, the hand-over, capture, the status window, the
// engine call and the report window.
void CModelCommands::RunEngine(CTextDoc* doc, int32_t mode) {
    // A second press while a solve runs interrupts it instead of starting another run.
    if (solving()) { StatusWindow()->OnInterrupt(); return; }
    if (!CanRun(doc)) { theApp->ShowMessage(MSG_NOMODEL); return; }
    QString file;
    // The export modes ask for the file first; cancelling returns before the engine or the panes
    // are touched.
    if (mode == SMSMPS || mode == SMSMPI) {
        const bool mps = mode == SMSMPS;
        if (!DoFileDialog(true, file, mps ? QStringLiteral("Export MPS File...") : QStringLiteral("Export MPI File..."),
                                  105553, QString(), 1,
                                  mps ? QStringLiteral("MPS Files (*.mps)|*.mps||") : QStringLiteral("MPI Files (*.mpi)|*.mpi||")))
            return;
    }
    pane(mode == SMGO ? QStringLiteral("Initiating solver...") : QStringLiteral("Initiating model generator..."), 1);
    // When the application is busy, the locked start-up text is unlocked and cleared before
    // returning.
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); pane(QString(), 0); return; }
    LoadIntoEngine(doc);
    busyUp();
    setStatusModelName(doc);
    // The run captures output only when it is not already diverted; otherwise the outer buffer
    // receives it.
    CModelRun run(doc, !theApp->IsOutputDiverted());
    const int32_t zero = 0;
    // The engine entry points take their arguments by address, hence the named zero here and the
    // copy m of mode below.
    CLRSTS(&zero);
    if (StatusWindow()) StatusWindow()->RefreshAndShow(theApp->Link(kLinkStawin) > 0);
    pane(QString(), 0);
    if (mode == kDebugMode) {
        DODEBUG(theApp->workArray(), *theApp->context());
    } else {
        // Empty for every mode but the two exports.
        const QByteArray name = QFile::encodeName(file);
        int32_t m = mode;
        SOLVER(theApp->workArray(), *theApp->context(), m, name.constData(),
               std::max(kNameLength, static_cast<int32_t>(name.size())));
    }
    // The status window hears that the run is over before any report window opens.
    if (StatusWindow()) StatusWindow()->EndOfRun();
    run.Finish(ReportKindOfMode(mode), true);
    busyDown();
    // Clears the pane text without changing its lock.
    pane(QString(), -1);
}

void CModelCommands::OnSolve(CTextDoc* doc) {
    // The button shows pressed unless this press only interrupts a running solve; afterwards it is
    // released unless a solve is still going.
    if (frame()) frame()->SetSolveButtonPressed(!solving());
    RunEngine(doc, SMGO);
    if (frame() && !solving()) frame()->SetSolveButtonPressed(false);
}

// OnModelStatistics - the statistics report; with output diverted the outer buffer receives
// what the engine prints.
void CModelCommands::OnModelStatistics(CTextDoc* doc) {
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    LoadIntoEngine(doc);
    // This run is made first, so its buffer is already in place when RunEngine makes its own run.
    CModelRun run(doc, true);
    RunEngine(doc, SMSTATS);
    run.Finish(WK_STATS, true);
}

// No capture and no report; the result is bit 0 of GENMOD's value, so 3 gives true and 2 gives
// false.
bool CModelCommands::GenerateModel(CTextDoc* doc) {
    if (!CanRun(doc)) { theApp->ShowMessage(MSG_NOMODEL); return false; }
    pane(QStringLiteral("Initiating model generator..."), 1);
    LoadIntoEngine(doc);
    busyUp();
    setStatusModelName(doc);
    if (StatusWindow()) StatusWindow()->RefreshAndShow(theApp->Link(kLinkStawin) > 0);
    if (frame()) frame()->SetSolveButtonPressed(true);
    CModelRun run(doc, false);
    const int32_t result = GENMOD(theApp->workArray(), *theApp->context());
    run.Finish(WK_NONE, false);
    busyDown();
    pane(QString(), 0);
    if (frame()) frame()->SetSolveButtonPressed(false);
    return (result & 1) != 0;
}

// OnSolution - the solution report of the names asked for; as a graph when the graphs are there.
void CModelCommands::OnSolution(CTextDoc* doc) {
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    if (!HasOwnSolution(doc)) return;
    SolutionRequest req;
    SolutionGraphHooks& hooks = SolutionGraph();
    // With a dialog hook, cancelling it ends the command; without one, the request's defaults are
    // used.
    if (hooks.dialog && !hooks.dialog(doc, req)) return;
    // A graph needs the request to ask for it and all three drawing hooks to be set.
    const bool graph = req.graph && hooks.startRecording && hooks.stopRecording && hooks.showGraph;
    LoadIntoEngine(doc);
    busyUp();
    CModelRun run(doc, true);
    if (graph) hooks.startRecording(req);
    const QByteArray header = req.header.toLocal8Bit(), name = req.name.toLocal8Bit();
    int32_t full = req.nonzerosOnly ? 0 : 1;
    int32_t hlen = static_cast<int32_t>(header.size()), nlen = static_cast<int32_t>(name.size());
    // An empty string is passed as a single space with a buffer length of 1 and a text length of
    // 0; an empty header gives " ", 1, 0.
    OUTSOL(theApp->workArray(), *theApp->context(), full, header.isEmpty() ? " " : header.constData(),
           std::max(hlen, 1), hlen, name.isEmpty() ? " " : name.constData(), std::max(nlen, 1), nlen);
    if (graph) hooks.stopRecording();
    // The text report is skipped when the solution is drawn as a graph.
    run.Finish(WK_SOLUTION, !graph);
    busyDown();
    // The graph is shown only while the window is still open; if showing it fails, a graphics
    // message appears.
    if (graph && run.doc() && !hooks.showGraph(doc, req)) theApp->ShowMessage(MSG_GRAPHICS);
}

void CModelCommands::OnRange(CTextDoc* doc) {
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    if (!HasOwnSolution(doc)) return;
    LoadIntoEngine(doc);
    busyUp();
    CModelRun run(doc, true);
    DORANGE(theApp->workArray(), *theApp->context());
    run.Finish(WK_RANGE, true);
    busyDown();
}

// OnLook - the model text with line numbers, all of it or the rows asked for.
void CModelCommands::OnLook(CTextDoc* doc) {
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    // Only model and text-model windows can use Look; any other window gets an information box.
    if (!isModel(doc)) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("TAVRO"),
                        QStringLiteral("Command available only for model windows."), QMessageBox::Ok, frame());
        box.setObjectName(QStringLiteral("LookRefused"));
        RunModal(box);
        return;
    }
    LoadIntoEngine(doc);
    const int32_t lines = theApp->Link(kLinkLines);
    // A model with no lines ends the command before the dialog opens.
    if (lines <= 0) return;
    CViewFormulationDlg dlg(frame());
    // On first use the defaults are rows choice 0 and rows 1 to 1; after that the values saved on
    // this document are used.
    dlg.rowsChoice = doc->property(kLookRows).isValid() ? doc->property(kLookRows).toInt() : 0;
    dlg.firstRow = doc->property(kLookFirst).isValid() ? doc->property(kLookFirst).toInt() : 1;
    dlg.lastRow = doc->property(kLookLast).isValid() ? doc->property(kLookLast).toInt() : 1;
    dlg.OnInitDialog(lines);
    // The choices are stored on the document only when the dialog is accepted.
    if (RunModal(dlg) != QDialog::Accepted) return;
    dlg.SaveData();
    doc->setProperty(kLookRows, dlg.rowsChoice);
    doc->setProperty(kLookFirst, dlg.firstRow);
    doc->setProperty(kLookLast, dlg.lastRow);
    busyUp();
    CModelRun run(doc, true);
    int32_t first = 1, last = INT32_MAX;
    // Choice 1 limits the listing to the given rows, for example 3 to 7; any other choice lists
    // rows 1 to INT32_MAX.
    if (dlg.rowsChoice == 1) { first = dlg.firstRow; last = dlg.lastRow; }
    int32_t mode = 0, flags = 0;
    LOOK2(theApp->workArray(), *theApp->context(), first, last, mode, "", flags);
    run.Finish(WK_FORMULATION, true);
    busyDown();
}
