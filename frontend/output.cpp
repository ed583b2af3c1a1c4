// CTAVROApp - output routing: the line buffer, the capture stack, the log file and the
// command window, and the front end's own messages.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdlib>
#include <cstring>
#include "app.h"
#include "dialogs.h"
#include "mainframe.h"
#include "textdoc.h"

namespace {
constexpr int32_t kLinkOroute = 34, kLinkErrdlg = 41, kLinkOutunt = 42, kLinkScrunt = 43;
constexpr int32_t kLinkLines = 5, kLinkChars = 30;
constexpr int32_t kCaptureStart = 1024, kCaptureGrowth = 8000;
}

// AppendOutputLine - a complete line joins the buffer with CR LF; a piece without line end
// (a prompt) goes straight to the command window after what is buffered.
void CTAVROApp::AppendOutputLine(const char* text, bool newline) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    if (n + lineFill_ + 3 >= lineCap_ || !newline) FlushOutput();
    if (!newline) {
        if (CTextDoc* cw = GetCommandWindowDoc()) cw->view()->AppendToCommandWindow(QString::fromLocal8Bit(text), true);
        return;
    }
    // A buffer that could not be emptied keeps its lines; what does not fit then is dropped.
    if (n + lineFill_ + 3 > lineCap_) return;
    std::memcpy(lineBuffer_ + lineFill_, text, static_cast<size_t>(n));
    lineFill_ += n;
    lineBuffer_[lineFill_++] = '\r';
    lineBuffer_[lineFill_++] = '\n';
    lineBuffer_[lineFill_] = '\0';
}

// FlushOutput - one place for the buffered lines: the capture buffer on top, else the log
// file, the command window, or both when echo is on.
void CTAVROApp::FlushOutput() {
    PumpWaitingMessages();
    if (!lineBuffer_ || lineFill_ == 0) return;
    if (IsCapturing()) {
        CaptureBuffer& top = captures_.back();
        if (top.length + lineFill_ >= top.capacity) {
            const int32_t cap = top.length + lineFill_ + kCaptureGrowth;
            char* grown = static_cast<char*>(std::realloc(top.text, static_cast<size_t>(cap)));
            if (!grown) { ShowMessage(MSG_REPORTMEM); return; }
            top.text = grown;
            top.capacity = cap;
        }
        std::memcpy(top.text + top.length, lineBuffer_, static_cast<size_t>(lineFill_));
        top.length += lineFill_;
        top.text[top.length] = '\0';
    } else {
        bool toWindow = true;
        if (log_) {
            WriteLog(lineBuffer_, static_cast<size_t>(lineFill_));
            toWindow = echo;
        }
        if (toWindow) {
            if (!OpenCommandWindow()) return;
            CTextDoc* cw = GetCommandWindowDoc();
            cw->view()->AppendToCommandWindow(QString::fromLocal8Bit(lineBuffer_, lineFill_));
            cw->SetModified(false);
        }
    }
    lineFill_ = 0;
    lineBuffer_[0] = '\0';
}

// WriteLog - a failed write is reported once per log file; the log stays open.
void CTAVROApp::WriteLog(const char* text, size_t n) {
    if (!log_) return;
    const bool ok = std::fwrite(text, 1, n, log_) == n && std::fflush(log_) == 0;
    if (!ok && !logFailed_) {
        logFailed_ = true;
        ShowMessage(MSG_LOGWRITE);
    }
}

bool CTAVROApp::OpenLogFile(const QString& path, bool appendTo) {
    CloseLog();
    const std::string p = path.toStdString();
    log_ = std::fopen(p.c_str(), appendTo ? "ab" : "wb");
    logFailed_ = false;
    return log_ != nullptr;
}

void CTAVROApp::CloseLog() {
    if (log_) std::fclose(log_);
    log_ = nullptr;
}

bool CTAVROApp::PushCaptureBuffer() {
    CaptureBuffer b;
    b.text = static_cast<char*>(std::malloc(kCaptureStart));
    if (!b.text) return false;
    b.text[0] = '\0';
    b.capacity = kCaptureStart;
    captures_.push_back(b);
    return true;
}

// PopCaptureBuffer - the top buffer's text, after a flush; the caller frees it.
char* CTAVROApp::PopCaptureBuffer() {
    FlushOutput();
    if (captures_.empty()) return nullptr;
    CaptureBuffer b = captures_.back();
    captures_.pop_back();
    if (char* shrunk = static_cast<char*>(std::realloc(b.text, static_cast<size_t>(b.length) + 1))) b.text = shrunk;
    return b.text;
}

const char* CTAVROApp::TopCaptureText() const { return captures_.empty() ? nullptr : captures_.back().text; }

bool CTAVROApp::IsCapturing() const {
    return !captures_.empty() && (const_cast<CTAVROApp*>(this)->Link(kLinkOroute) == 0 || recording_);
}

bool CTAVROApp::IsOutputDiverted() const {
    auto* self = const_cast<CTAVROApp*>(this);
    return self->Link(kLinkOutunt) != self->Link(kLinkScrunt);
}

bool CTAVROApp::IsRecordingAllowed() const { return const_cast<CTAVROApp*>(this)->Link(kLinkErrdlg) != 0; }

CTextDoc* CTAVROApp::GetCommandWindowDoc() const {
    for (CTextDoc* d : docs_)
        if (d->kind() == WK_COMMAND) return d;
    return nullptr;
}

// OpenCommandWindow - activates the command window, or makes it with its prompt.
bool CTAVROApp::OpenCommandWindow() {
    if (CTextDoc* cw = GetCommandWindowDoc()) {
        if (frame_) frame_->mdiArea()->setActiveSubWindow(cw->frame());
        return true;
    }
    CTextDoc* cw = NewWindowOfKind(WK_COMMAND);
    if (!cw) return false;
    cw->setBaseTitle(QStringLiteral("Command"));
    cw->UpdateTitle();
    cw->view()->AppendToCommandWindow(QStringLiteral(": "), true);   // the window opens on a prompt
    cw->SetModified(false);
    return true;
}

// OnCommandWindow - the command window in front, also from behind others or minimised, with
// the keyboard, so that what is typed next goes to it.
void CTAVROApp::OnCommandWindow() {
    if (!OpenCommandWindow()) { ShowMessage(MSG_NOWINDOW); return; }
    CTextDoc* cw = GetCommandWindowDoc();
    QMdiSubWindow* w = cw->frame();
    if (w->isMinimized()) w->showNormal();
    w->raise();
    if (frame_) {
        frame_->activateWindow();
        frame_->mdiArea()->setActiveSubWindow(w);
    }
    cw->view()->setFocus(Qt::ShortcutFocusReason);
}

void CTAVROApp::ShowMessage(int32_t code, const QString& text) { ShowErrorDialog(code, AppMessageText(code, text)); }

// OnLogOutput - closes an open log; otherwise asks for a file and opens it.
void CTAVROApp::OnLogOutput() {
    if (log_) {
        CloseLog();
    } else {
        CLogFileDialog dlg(echo, append, frame_);
        if (RunModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            if (!OpenLogFile(dlg.selectedFiles().first(), append)) ShowMessage(MSG_LOGOPEN);
        }
    }
    if (QAction* a = action(ID_LOG_OUTPUT)) a->setChecked(logOpen());
}

void CTAVROApp::BeginGathering() {
    if (gathering_++ == 0) {
        gathered_.clear();
        spans_.clear();
    }
}

std::vector<CTAVROApp::GatheredMessage> CTAVROApp::EndGathering() {
    if (gathering_ <= 0 || --gathering_ > 0) return {};
    std::vector<GatheredMessage> list;
    list.swap(gathered_);
    spans_.clear();
    return list;
}

// MessageRecorded - the text of a message just written for its box joins the report captured
// under its own capture, as the console prints it there.
void CTAVROApp::MessageRecorded(const char* text) {
    if (!gathering_ || captures_.empty() || !text) return;
    FlushOutput();
    CaptureBuffer& top = captures_.back();
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    if (top.length + n >= top.capacity) {
        const int32_t cap = top.length + n + kCaptureGrowth;
        char* grown = static_cast<char*>(std::realloc(top.text, static_cast<size_t>(cap)));
        if (!grown) return;   // the box still shows it
        top.text = grown;
        top.capacity = cap;
    }
    std::memcpy(top.text + top.length, text, static_cast<size_t>(n));
    spans_.push_back({captures_.size(), top.length, n});
    top.length += n;
    top.text[top.length] = '\0';
}

bool CTAVROApp::ReportHasText(size_t depth, const char* text) const {
    if (!text) return false;
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    std::vector<bool> message(static_cast<size_t>(n), false);
    for (const MessageSpan& s : spans_)
        if (s.capture == depth)
            for (int32_t i = s.start; i < s.start + s.length && i < n; ++i) message[static_cast<size_t>(i)] = true;
    for (int32_t i = 0; i < n; ++i)
        if (!message[static_cast<size_t>(i)] && text[i] != ' ' && text[i] != '\r' && text[i] != '\n') return true;
    return false;
}

// NoteEngineText - the window's text is now the engine's; its size tells later whether the
// engine still holds it (a command window may have replaced it since).
void CTAVROApp::NoteEngineText(CTextDoc* doc) {
    engineTextDoc_ = doc;
    engineTextLines_ = Link(kLinkLines);
    engineTextChars_ = Link(kLinkChars);
}

// NoteEngineRun - the engine generates (or solves) the text it holds: the model and solution
// in memory become that window's, or no window's when the engine's text is not a window's.
void CTAVROApp::NoteEngineRun() {
    const bool same = engineTextDoc_ && Link(kLinkLines) == engineTextLines_ && Link(kLinkChars) == engineTextChars_;
    solvedDoc_ = same ? engineTextDoc_.data() : nullptr;
}

CTextDoc* CTAVROApp::solvedDocument() const { return solvedDoc_.data(); }
