// CTAVROApp - the command loop: the nested message loop behind EVENTLOOP, the busy counter,
// Exit, Take Commands and Import, and the documents that the loop hands lines from.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include "app.h"
#include "appcmds.h"
#include "commands/commands.h"
#include "core/context.h"
#include "core/io.h"
#include "dialogs.h"
#include "mainframe.h"
#include "textdoc.h"

namespace {

// The six file types of the engine's file dialogs.
const QStringList& sixTypes() {
    static const QStringList t = {
        QStringLiteral("TAVRO Models (*.tv4)"), QStringLiteral("TAVRO Text Models (*.tvr)"),
        QStringLiteral("TAVRO Data (*.tvd)"), QStringLiteral("TAVRO Script (*.tvs)"),
        QStringLiteral("TAVRO Report (*.tvg)"), QStringLiteral("All Files (*)")};
    return t;
}

}  // namespace

// PumpWaitingMessages - dispatches what is waiting, without waiting for more.
void CTAVROApp::PumpWaitingMessages() {
    pumped_.start();
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        d->processEvents(QEventLoop::AllEvents);
}

bool CTAVROApp::PumpIfDue() {
    if (pumped_.isValid() && pumped_.elapsed() < PumpMs) return false;
    PumpWaitingMessages();
    return true;
}

// RunIdle - the idle steps: the actions' enabled states, then the deferred deletes.
void CTAVROApp::RunIdle() {
    UpdateActions();
    CTextView::IdleColouring();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CTAVROApp::UpdateActions() {
    if (!frame_) return;
    const bool idle = IsIdle();
    frame_->action(ID_TAKE_COMMANDS)->setEnabled(idle);
    frame_->action(ID_IMPORT_PERVA)->setEnabled(idle);
    frame_->action(ID_OPTIONS)->setEnabled(idle);
    frame_->action(ID_LOG_OUTPUT)->setChecked(logOpen());
    frame_->UpdateCommandStates();
}

QAction* CTAVROApp::action(int32_t id) const { return frame_ ? frame_->action(id) : nullptr; }

void CTAVROApp::ChangeBusy(bool lower) {
    if (lower) { if (--busy_ < 0) busy_ = 0; }
    else ++busy_;
}

// StartCommandLoop - the engine's interpreter runs until QUIT or an exit request; then Exit.
// After QUIT, Exit offers the documents for saving (after an Exit they were offered already);
// when the user cancels, the interpreter starts again, so the command window goes on taking
// commands.
void CTAVROApp::StartCommandLoop() {
    if (running_ || loopEnded_) return;
    for (;;) {
        running_ = true;
        int32_t mode = 888;
        COMMND(wa_, *ctx_, mode);
        running_ = false;
        if (!exitRequested_) OnAppExit();
        if (exitRequested_ || quitPosted_) break;
    }
    loopEnded_ = true;
    PostQuit();
}

// WaitForCommand - the nested loop: idle work and messages until a line is ready in the
// active text window, a command file was queued, or exit was requested.
void CTAVROApp::WaitForCommand(char* buffer, int32_t* length, int32_t* quit) {
    *length = 0;
    *quit = 0;
    loopStarted_ = true;
    struct Waiting {   // a script's loop runs nested in the main one: the outer wait goes on after it
        bool& w;
        bool was;
        explicit Waiting(bool& f) : w(f), was(f) { w = true; }
        ~Waiting() { w = was; }
    } waiting(waiting_);
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    bool idle = true;
    for (;;) {
        if (idle) { RunIdle(); idle = false; }
        if (!fileQueued_ && !exitRequested_ && !quitPosted_) {
            // A script line that can be handed out does not wait for events.
            d->processEvents(ScriptLineReady() ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
            idle = true;
        }
        if (quitPosted_) { *quit = 1; return; }
        if (fileQueued_ || exitRequested_) {
            *quit = exitRequested_ ? 1 : 0;
            fileQueued_ = false;
            return;
        }
        if (AnswerFromScript(buffer, length, quit)) return;
        if (AutomationClientsGone()) exitRequested_ = true;
        if (GetCommandWindowDoc()) {
            CTextView* v = activeTextView();
            if (v && v->linePending()) {
                v->GetCommandLine(buffer, length);
                return;
            }
        }
    }
}

// passwordCut - for a HIDE or DBPWD command line, the length up to the end of its command word
// (the password that may follow stays out of the log); otherwise the whole length.
static int32_t passwordCut(const char* line, int32_t length) {
    std::string up(line, static_cast<size_t>(length));
    for (char& ch : up) if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    int32_t p = 0;
    while (p < length && up[p] == ' ') ++p;
    if (p < length && up[p] == ':') ++p;   // the prompt typed over
    while (p < length && up[p] == ' ') ++p;
    if (p >= length) return length;
    int32_t cmd = 0;
    if (CMDMAT(up.c_str(), length, p + 1, cmd) > MATCH_PREFIX || (cmd != C_HIDE && cmd != C_DBPWD)) return length;
    while (p < length && up[p] != ' ') ++p;
    return p;
}

// EchoCommandLine - the line handed to the engine goes to the log file; an answer to a
// password prompt does not, nor the password of a HIDE or DBPWD command line.
void CTAVROApp::EchoCommandLine(const char* line, int32_t length) {
    if (!log_ || SECRETRD() == 1) return;
    if (length > 0) WriteLog(line, static_cast<size_t>(passwordCut(line, length)));
    WriteLog("\r\n", 2);
}

// OnAppExit - refused while busy; otherwise the documents are offered for saving and the
// command loop is asked to end.
void CTAVROApp::OnAppExit() {
    if (!IsIdle()) { ShowMessage(MSG_BUSY); return; }
    if (!SaveAllModified()) return;
    exitRequested_ = true;
    if (frame_) frame_->DestroyWindow();
    if (!running_) PostQuit();
}

// SaveAllModified - every document that asks is offered for saving; false on Cancel.
bool CTAVROApp::SaveAllModified() {
    for (CTextDoc* d : docs_)
        if (!d->SaveModified()) return false;
    return true;
}

void CTAVROApp::TakeCommands(const QString& path) {
    const std::string p = path.toStdString();
    TAKE(wa_, *ctx_, p.c_str());
    fileQueued_ = true;
}

// commandFileDialog - the Open dialog of Take Commands and Import.
static QString commandFileDialog(const QString& title, int selected, const QString& start) {
    QFileDialog dlg(theApp->mainFrame(), title, start);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(sixTypes());
    dlg.selectNameFilter(sixTypes()[selected]);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

void CTAVROApp::OnTakeCommands() {
    if (!IsIdle()) return;
    const QString p = commandFileDialog(QStringLiteral("Take Commands..."), 3, lastPath_);
    if (p.isEmpty()) return;
    lastPath_ = p;
    TakeCommands(p);
}

void CTAVROApp::OnImportPervaFile() {
    if (!IsIdle()) return;
    const QString p = commandFileDialog(QStringLiteral("Import PERVA File..."), 5, lastPath_);
    if (p.isEmpty()) return;
    const std::string s = p.toStdString();
    TAKE(wa_, *ctx_, s.c_str());
    fileQueued_ = true;
}

void CTAVROApp::OnFileNew() {
    if (CTextDoc* d = NewWindowOfKind(DefaultModelKind())) d->view()->setFocus();
}

// NewWindowOfKind - a new text window; model windows are numbered by the open windows.
CTextDoc* CTAVROApp::NewWindowOfKind(int32_t kind) {
    if (!frame_) return nullptr;
    auto* doc = new CTextDoc(kind);
    auto* view = new CTextView(doc);
    auto* child = new CChildFrame(doc);
    child->setWidget(view);
    doc->attach(view, child);
    QMdiSubWindow* previous = frame_->GetActiveMDIChildWnd();
    frame_->mdiArea()->addSubWindow(child);
    // The number of open windows, or the next one no open window has in its title.
    int number = static_cast<int>(frame_->mdiArea()->subWindowList().size());
    auto taken = [this](const QString& t) {
        for (CTextDoc* d : docs_) if (d->baseTitle() == t) return true;
        return false;
    };
    while (taken(productName_ + QString::number(number))) ++number;
    doc->setBaseTitle(productName_ + QString::number(number));
    CTextView::ApplyDefaultCharFormat(view);
    doc->UpdateTitle();
    docs_.append(doc);
    frame_->PlaceNewChild(child, previous, QSize(300, 200));
    return doc;
}

// activeTextView - the view of the active child window when it is a text window.
CTextView* CTAVROApp::activeTextView() const {
    if (!frame_) return nullptr;
    QMdiSubWindow* s = frame_->GetActiveMDIChildWnd();
    return s ? qobject_cast<CTextView*>(s->widget()) : nullptr;
}
