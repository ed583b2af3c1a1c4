// The call-backs that the engine imports from the windowed front end, each handing over to
// the application object. Before start-up has made the application visible they do nothing
// (output is held for the command window).
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextBlock>
#include <algorithm>
#include <cstring>
#include <string>
#include "app.h"
#include "core/hostcb.h"
#include "core/msgtab.h"
#include "dialogs.h"
#include "enginedlgs.h"
#include "mainframe.h"
#include "statuswnd.h"
#include "textdoc.h"
#include "vstream.h"

namespace {
QWidget* owner() { return theApp ? theApp->mainFrame() : nullptr; }
// The model line that a message marked (GOTOLF); the message's dialog puts the caret on its column.
QPointer<CTextView> markedView;
int32_t markedLine = 0;
}

extern "C" {
int EVENTLOOP(char* line, int32_t* count, int32_t* quit) {
    *count = 0;
    *quit = 0;
    if (!theApp) { *quit = 1; return 1; }
    if (StatusWindow()) StatusWindow()->EndOfRun();
    theApp->WaitForCommand(line, count, quit);
    theApp->EchoCommandLine(line, *count);
    return 1;
}
int READCL(char* line) {
    line[0] = '\0';
    CTextDoc* cw = theApp ? theApp->GetCommandWindowDoc() : nullptr;
    if (!cw) return 1;
    const QByteArray last = cw->view()->LastLine().toLocal8Bit().left(200);
    std::memcpy(line, last.constData(), static_cast<size_t>(last.size()));
    return 1;
}
// The short prompt ("? ": model lines, the further words of a command) is answered in the
// command window, after the prompt, as a terminal takes it, and the line goes to the log;
// a longer prompt (a question, a password) is a dialog.
int GETRSPC(const char* prompt, int, char* line, int, int32_t* count) {
    *count = 0;
    const size_t plen = prompt ? std::strlen(prompt) : 0;
    if (theApp && theApp->mainFrame() && plen > 0 && plen <= 2 && theApp->OpenCommandWindow()) {
        CTextView* cw = theApp->GetCommandWindowDoc()->view();
        if (cw->LastLine().trimmed().isEmpty()) theApp->AppendOutputLine(prompt, false);
        int32_t quit = 0;
        theApp->WaitForCommand(line, count, &quit);
        theApp->EchoCommandLine(line, *count);
        if (quit) { *count = -1; return 1; }
        // the prompt typed over, or shown before the line, is no part of it
        int32_t i = 0;
        while (i < *count && line[i] == ' ') ++i;
        if (i < *count && line[i] == prompt[0]) {
            int32_t k = i + 1;
            if (k < *count && line[k] == ' ') ++k;
            std::memmove(line, line + k, static_cast<size_t>(*count - k));
            *count -= k;
        }
        return 1;
    }
    CResponseDlg dlg(QString::fromLocal8Bit(prompt), owner());
    if (RunModal(dlg) != QDialog::Accepted) return 1;
    const QByteArray a = dlg.edit()->text().toLocal8Bit().left(199);
    std::memcpy(line, a.constData(), static_cast<size_t>(a.size()));
    line[a.size()] = '\0';
    *count = static_cast<int32_t>(a.size());
    return 1;
}
int TEXTOUTF(const char* text, int, const int32_t* flag) {
    if (!theApp || !theApp->mainFrame()) { HoldEarlyOutput(text, *flag != 0); return 1; }
    if (*flag && !theApp->GetCommandWindowDoc() && !theApp->IsCapturing() && !theApp->OpenCommandWindow())
        return 1;
    theApp->AppendOutputLine(text, *flag != 0);
    return 1;
}
int PRINTB() {
    if (theApp && theApp->mainFrame()) theApp->FlushOutput();
    return 1;
}
int MORE() {
    if (!theApp || theApp->IsCapturing()) return 1;
    if (CMoreDlg* dlg = MoreDialog()) RunModal(*dlg);
    return 1;
}
int PAWS(TVRTYPE*, const char* text, int, const int32_t* count) {
    const QString t = *count >= 1 ? QString::fromLocal8Bit(text, *count)
                                  : QStringLiteral("TAVRO has encountered a PAUSE commmand.  Please press the "
                                                   "Resume button to proceed.");
    if (CPauseDlg* dlg = PauseDialog()) {
        dlg->setText(t);
        RunModal(*dlg);
    }
    return 1;
}
int FGETFILENAME2(const int32_t* mode, int32_t* length, char* name, int) {
    QFileDialog dlg(owner(), *mode == 1 ? QStringLiteral("File Open ...") : QStringLiteral("File Save As ..."));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(*mode == 1 ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    const QStringList types = {
        QStringLiteral("TAVRO Models (*.tv4)"), QStringLiteral("TAVRO Text Models (*.tvr)"),
        QStringLiteral("TAVRO Data (*.tvd)"), QStringLiteral("TAVRO Script (*.tvs)"),
        QStringLiteral("TAVRO Report (*.tvg)"), QStringLiteral("All Files (*)")};
    dlg.setNameFilters(types);
    dlg.selectNameFilter(types[3]);
    const int32_t cap = *length;
    *length = 0;
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return 1;
    const QByteArray p = dlg.selectedFiles().first().toLocal8Bit();
    if (p.size() >= cap) return 1;
    std::memcpy(name, p.constData(), static_cast<size_t>(p.size()) + 1);
    *length = static_cast<int32_t>(p.size());
    return 1;
}
int STSGNC(const int32_t*, const int32_t* item, const int32_t* value, int32_t* interrupt) {
    *interrupt = 0;
    if (CSolverStatusDlg* s = StatusWindow()) *interrupt = s->OnGeneratorStatus(*item, *value);
    else if (theApp) theApp->PumpIfDue();
    return 1;
}
int STSMEM(const int32_t* base, const int32_t* current) {
    if (theApp && theApp->commandLoopStarted() && StatusWindow()) StatusWindow()->OnMemoryUsed(*base, *current);
    return 1;
}
// Without a person to show it to, a message is not recorded for the error dialog: its text
// stays in the output (the command window, the log, or a script's output file).
int RECORD(TVRTYPE*, const int32_t* on) {
    if (!theApp || !theApp->mainFrame() || !theApp->IsRecordingAllowed() || theApp->unattended()) return 1;
    if (*on == 1) {
        if (theApp->PushCaptureBuffer()) theApp->SetRecording(true);
    } else {
        char* text = theApp->PopCaptureBuffer();
        theApp->SetRecording(false);
        theApp->MessageRecorded(text);
        std::free(text);
    }
    return 1;
}
// Message 0, the work array full, also says which option sizes it. While a model window's
// command runs, the message waits for the one box of that command.
int EBOX(const int32_t* msgno) {
    if (!theApp || !theApp->mainFrame() || !theApp->IsRecordingAllowed() || theApp->unattended()) return 1;
    const char* text = theApp->TopCaptureText();
    QString shown = text ? QString::fromLocal8Bit(text).trimmed() : QString();
    if (markedView) {
        const QTextBlock b = markedView->document()->findBlockByNumber(markedLine - 1);
        const int column = CTextView::ErrorColumn(shown, b.text());
        if (column >= 0) markedView->ShowErrorAt(markedLine, column);
        markedView = nullptr;
    }
    if (*msgno == MSG_OUT_OF_MEMORY)
        shown += QStringLiteral("\n\nThe work array of %1 MB is full. Raise \"Generator Memory Limit (MB)\" on the "
                                "General Solver page of TAVRO|Options, save the options and restart TAVRO.")
                     .arg(theApp->memoryLimitInEffect());
    if (theApp->gathering()) theApp->GatherMessage(*msgno, shown);
    else ShowErrorDialog(*msgno, shown);
    return 1;
}
// The caret goes to the start of the line, unless it is on that line already (a message that
// is written twice marks its line twice).
int GOTOLF(const int32_t* line) {
    CTextView* v = theApp ? theApp->activeTextView() : nullptr;
    if (!v || (v->doc()->kind() != WK_MODEL && v->doc()->kind() != WK_TEXTMODEL)) return 1;
    QTextBlock b = v->document()->findBlockByNumber(*line - 1);
    if (!b.isValid()) return 1;
    if (v->textCursor().blockNumber() != *line - 1) v->ShowErrorAt(*line, 0);
    markedView = v;
    markedLine = *line;
    return 1;
}
// An @WARN of a hidden server lets the run go on.
int WARN(const char* text, int, int32_t* cancel) {
    *cancel = 0;
    PRINTB();
    if (theApp && theApp->unattended()) return 1;
    CWarningDlg dlg(QString::fromLocal8Bit(text), owner());
    *cancel = RunModal(dlg) == QDialog::Accepted ? 0 : 1;
    return 1;
}
int WINDOZ() {
    if (theApp) theApp->PumpWaitingMessages();
    return 1;
}
// A result other than 0 refuses the pointer: the engine reports it.
int GETPTRVALS(const int32_t*, const int32_t* pointer, const int32_t* count, double* dest) {
    if (theApp) return theApp->GetPointerValues(*pointer, *count, dest);
    for (int32_t i = 0; i < *count; ++i) dest[i] = 0;
    return 0;
}
int PUTPTRVALS(const int32_t*, const int32_t* pointer, const int32_t* count, const double* src) {
    return theApp ? theApp->PutPointerValues(*pointer, *count, src) : 0;
}
// A result of 0 tells the engine that the user's function ran.
int CALLUSER(const int32_t* argc, const double* args, double* result) {
    return theApp && theApp->CallUser(argc, args, result) ? 0 : 1;
}
int TSBPOST(TVRTYPE*, const int32_t* range, const char* caption, int) {
    if (theApp && theApp->mainFrame()) theApp->mainFrame()->BeginProgress(*range, QString::fromLocal8Bit(caption));
    return 1;
}
int TSBUPDT(const int32_t* position) {
    if (theApp && theApp->mainFrame()) theApp->mainFrame()->StepProgress(*position);
    else if (theApp) theApp->PumpIfDue();
    return 1;
}
int TSBREMV() {
    if (theApp && theApp->mainFrame()) theApp->mainFrame()->EndProgress();
    return 1;
}
int NWATSUPC(const int32_t*, int32_t* slvint, double* slvreal) {
    slvint[5] = 0;
    if (CSolverStatusDlg* s = StatusWindow()) s->OnSolverProgress(slvint, slvreal);
    else if (theApp) theApp->PumpIfDue();
    return 1;
}
int WATSUPGEN(const int32_t* h, int32_t* si, double* sr) { return NWATSUPC(h, si, sr); }
int WATSUPC(const int32_t*, const int32_t*) {
    if (CSolverStatusDlg* s = StatusWindow()) s->OnWatchSolver();
    return 1;
}
int CLRSOLVETIME() {
    if (theApp) theApp->NoteEngineRun();
    if (CSolverStatusDlg* s = StatusWindow()) s->StartClock();
    return 1;
}
int CLRSTAT(const int32_t* flag) {
    if (CSolverStatusDlg* s = StatusWindow()) s->ResetForGeneration(*flag);
    return 1;
}
// CLRSTS - reset, write every field, and show the window when the status-window parameter is 1.
int CLRSTS(const int32_t* flag) {
    CSolverStatusDlg* s = StatusWindow();
    if (!s || !theApp) return 1;
    s->Reset(*flag);
    s->RefreshAndShow(theApp->Link(35) == 1);
    return 1;
}
int UPDTST(const int32_t* state) {
    if (CSolverStatusDlg* s = StatusWindow()) s->SetState(*state);
    return 1;
}
int GETRTIC(const char* name, int, const int32_t* kind, double* value, int32_t* cancel) {
    *value = 0.0;
    *cancel = 1;
    const QString prompt = *kind == 2 ? QStringLiteral("Please input an initial value for:")
                                      : QStringLiteral("Please input a value for:");
    CRuntimeInputDlg dlg(prompt, QString::fromLocal8Bit(name), owner());
    if (RunModal(dlg) != QDialog::Accepted) return 1;
    bool ok = false;
    const double d = QLocale::c().toDouble(dlg.edit()->text().trimmed(), &ok);
    if (!ok) return 1;
    *value = d;
    *cancel = 0;
    return 1;
}
int DUINCM(const int32_t*, const int32_t* n) {
    if (theApp) theApp->ChangeBusy(*n == 0);
    return 1;
}
int IN2WND(const int32_t*) {
    if (theApp) theApp->ShowMessage(MSG_EDIT);
    return 1;
}
int LOADW() {
    if (theApp && theApp->mainFrame()) theApp->LoadEngineModelIntoWindow(1);
    return 1;
}
int NULLNAME() {
    if (CSolverStatusDlg* s = StatusWindow()) s->SetModelName(QString());
    return 1;
}
int RECVAR(const char* name, int nlen, const double* value, const double* second) {
    return TheVStream().Add(std::string(name, static_cast<size_t>(std::max(nlen, 0))).c_str(), *value, *second);
}
int SETPANE0LOCK(const char* text, int) {
    if (theApp && theApp->mainFrame()) theApp->mainFrame()->SetPaneText(QString::fromLocal8Bit(text), 1);
    return 1;
}
int SETPANE0UNLOCK(const char* text, int) {
    if (theApp && theApp->mainFrame()) theApp->mainFrame()->SetPaneText(QString::fromLocal8Bit(text), 0);
    return 1;
}
int TIMETOUPDATE(int32_t* answer) {
    *answer = 1;
    return 1;
}
}
