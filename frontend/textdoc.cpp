// The text documents: window kinds and file types, the two file formats, titles, saving and
// the hand-over of a model window's text to the engine.
#include "textdoc.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <cstring>
#include <string>
#include "app.h"
#include "model/modtext.h"
#include "dialogs.h"
#include "docdlgs.h"
#include "mainframe.h"
#include "modelcmds.h"
#include "rtf.h"
#include "statuswnd.h"
#include "tv4.h"

const char* const FileFilters[7] = {
    "TAVRO Models (*.tv4)|*.tv4|", "TAVRO Text Models (*.tvr)|*.tvr|", "TAVRO Data (*.tvd)|*.tvd|",
    "TAVRO Script (*.tvs)|*.tvs|", "TAVRO Report (*.tvg)|*.tvg|", "MPS Models (*.mps)|*.mps|",
    "All Files (*.*)|*.*|",
};

int32_t KindFilterIndex(int32_t kind) {
    switch (kind) {
    case WK_NONE: return 6;
    case WK_MODEL: return 0;
    case WK_DATA: return 2;
    case WK_SCRIPT: return 3;
    case WK_TEXTMODEL: return 1;
    case WK_GRAPH: case WK_PICTURE: return -1;
    default: return 4;
    }
}

QString BuildFileFilter(int32_t kind, int32_t skip) {
    const int32_t own = KindFilterIndex(kind);
    QString f;
    if (own >= 0) f += QLatin1String(FileFilters[own]);
    for (int32_t i = 0; i < 7; ++i)
        if (i != own && i != skip) f += QLatin1String(FileFilters[i]);
    return f + QLatin1Char('|');
}

int32_t GetDocKindOfPath(const QString& path) {
    const QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == QLatin1String("tv4")) return WK_MODEL;
    if (ext == QLatin1String("tvr")) return WK_TEXTMODEL;
    if (ext == QLatin1String("tvp")) return WK_REPORT;
    if (ext == QLatin1String("tvd")) return WK_DATA;
    if (ext == QLatin1String("tvs")) return WK_SCRIPT;
    return WK_NONE;
}

QString GetFileBaseName(const QString& path) {
    QString base = path.section(QLatin1Char('/'), -1);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) base.truncate(dot);
    return base;
}

// NormaliseTextLineEnds - into a new string that grows as it must.
void NormaliseTextLineEnds(QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 2 < n && text[i + 1] == '\r' && text[i + 2] == '\n') i += 2;
            else if (i + 1 < n && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    text.swap(out);
}

namespace {
// errorBox - the system's text for a failure in a box titled "Error".
void errorBox(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), text, QMessageBox::Ok,
                    theApp ? theApp->mainFrame() : nullptr);
    box.setObjectName(QStringLiteral("ErrorBox"));
    RunModal(box);
}

// damagedBox - a file that cannot be opened because it is damaged: its name, what is wrong,
// and the error icon.
void damagedBox(const QString& path, const QString& what) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                    QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + what, QMessageBox::Ok,
                    theApp ? theApp->mainFrame() : nullptr);
    box.setObjectName(QStringLiteral("ErrorBox"));
    RunModal(box);
}

// Text of the files: the engine and its files use the local 8-bit code.
QString fromFileBytes(const QByteArray& b) { return QString::fromLocal8Bit(b); }
QByteArray toFileBytes(const QString& s) { return s.toLocal8Bit(); }

// The pane's message while a file is read or written, and the wait cursor.
struct Busy {
    explicit Busy(const QString& text) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (theApp && theApp->mainFrame()) theApp->mainFrame()->SetPaneText(text, 1);
    }
    ~Busy() {
        if (theApp && theApp->mainFrame()) theApp->mainFrame()->SetPaneText(QString(), 0);
        QApplication::restoreOverrideCursor();
    }
};
}  // namespace

CTextDoc::CTextDoc(int32_t kind) : kind_(kind) {}

int32_t FreeTitleNumber(const QString& title, const QWidget* self) {
    if (!theApp || !theApp->mainFrame()) return 1;
    QStringList taken;
    for (QMdiSubWindow* s : theApp->mainFrame()->mdiArea()->subWindowList())
        if (s != self) taken << s->windowTitle();
    int32_t n = 1;
    while (taken.contains(NumberedTitle(title, n))) ++n;
    return n;
}

QString NumberedTitle(const QString& title, int32_t number) {
    return number > 1 ? title + QStringLiteral(" (%1)").arg(number) : title;
}

// UpdateTitle - the kind's name, " - " and the base title; the name alone for the command
// window, the base title alone for a kind without a name; a report's number after it.
void CTextDoc::UpdateTitle() {
    const QString before = baseTitle_;
    if (!path_.isEmpty()) baseTitle_ = GetFileBaseName(path_);
    const QString name = QString::fromLatin1(WindowKindName(kind_));
    if (baseTitle_.isEmpty() || kind_ == WK_COMMAND || kind_ == WK_GRAPH) title_ = name;
    else if (name.isEmpty()) title_ = baseTitle_;
    else title_ = name + QStringLiteral(" - ") + baseTitle_;
    title_ = NumberedTitle(title_, number_);
    if (frame_) frame_->setWindowTitle(title_);
    if (baseTitle_ != before) emit baseTitleChanged();
}

void FollowTitle(QObject* follower, CTextDoc* source, const QWidget* frame,
                 const std::function<QString(const QString&, int32_t)>& retitle) {
    auto follow = [source = QPointer<CTextDoc>(source), frame, retitle] {
        if (!source) return;
        const QString title = retitle(source->baseTitle(), 1);
        retitle(source->baseTitle(), FreeTitleNumber(title, frame));
    };
    follow();
    if (source) QObject::connect(source, &CTextDoc::baseTitleChanged, follower, follow);
}

void CTextDoc::FollowTitleOf(CTextDoc* source) {
    source_ = source;
    FollowTitle(this, source, frame_, [this](const QString& base, int32_t number) {
        baseTitle_ = base;
        number_ = number;
        UpdateTitle();
        return title_;
    });
}

bool CTextDoc::IsModified() const { return view_ && view_->document()->isModified(); }
void CTextDoc::SetModified(bool on) {
    if (!view_) return;
    view_->document()->setModified(on);
    if (!on) view_->MarkSaved();
}

// SaveModified - only models, data, scripts and unnamed kinds ask; Yes saves (Save As for a
// window without a file) and keeps the window when that fails.
bool CTextDoc::SaveModified() {
    const bool asks = kind_ == WK_NONE || kind_ == WK_MODEL || kind_ == WK_DATA || kind_ == WK_SCRIPT ||
                      kind_ == WK_TEXTMODEL;
    if (!asks || !IsModified()) return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("TAVRO"),
                    QStringLiteral("Save changes to ") + (path_.isEmpty() ? title_ : path_) + QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    theApp ? theApp->mainFrame() : nullptr);
    box.setObjectName(QStringLiteral("SaveChangesBox"));
    const int r = RunModal(box);
    if (r == QMessageBox::No) return true;
    if (r != QMessageBox::Yes) return false;
    return DoSave();
}

// SerializeStore - the stamp, then the editor's text as rich text.
QByteArray CTextDoc::SerializeStore() const {
    QByteArray out(4, '\0');
    const uint32_t s = static_cast<uint32_t>(stamp);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((s >> (8 * i)) & 0xFF);
    if (view_) out += WriteRtf(*view_->document());
    return out;
}

// SerializeLoad - a stamped stream of 16 bytes or more is rich text; anything else is plain
// text without its LOOK line numbers, in the default character format. The contents stream
// of a compound file is damaged when it is empty, holds NUL bytes in its text, or its rich
// text is cut short.
bool CTextDoc::SerializeLoad(const QByteArray& stream, bool compound) {
    if (!view_) return false;
    QByteArray text = stream;
    while (text.endsWith('\0')) text.chop(1);   // the NUL that plain-text saves end with
    bool stamped = false;
    if (stream.size() >= 16) {
        uint32_t s = 0;
        for (int i = 0; i < 4; ++i) s |= static_cast<uint32_t>(static_cast<unsigned char>(stream[i])) << (8 * i);
        stamped = s == static_cast<uint32_t>(stamp);
    }
    if (stamped) text.remove(0, 4);
    if (compound && (text.isEmpty() || text.contains('\0'))) return false;
    objects_ = 0;
    objectsWarned_ = false;
    if (stamped) {
        int objects = 0;
        bool complete = false;
        if (ReadRtf(text, view_->document(), &objects, &complete)) {
            if (compound && !complete) return false;
            objects_ = objects;
            QTextCursor c(view_->document());
            view_->setTextCursor(c);
            view_->ensureCursorVisible();
            SetModified(false);
            return true;
        }
        // Stamped but no rich text: the rest is the text.
    }
    view_->setPlainText(fromFileBytes(StripLineNumbers(text)));
    CTextView::ApplyDefaultCharFormat(view_);
    return true;
}

// StripLineNumbers - blanks, digits, blanks and "]" at the start of a line go.
QByteArray CTextDoc::StripLineNumbers(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j] == ' ') ++j;
        while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
        while (j < n && text[j] == ' ') ++j;
        if (j < n && text[j] == ']') i = j + 1;
        qsizetype e = text.indexOf('\n', i);
        e = e < 0 ? n : e + 1;
        out.append(text.constData() + i, e - i);
        i = e;
    }
    return out;
}

// OnOpenDocument - the file's stream (a compound file's contents stream, or the whole of any
// other file) into the editor.
bool CTextDoc::OnOpenDocument(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    std::string stream, error;
    bool compound = false;
    if (!ReadContentsStream(bytes.toStdString(), &stream, &compound, &error)) {
        damagedBox(path, QString::fromStdString(error));
        return false;
    }
    if (!compound && LooksBinary(bytes) && !AskOpenBinary(path)) return false;
    if (!SerializeLoad(QByteArray::fromStdString(stream), compound)) {
        damagedBox(path, QStringLiteral("The document stream is damaged: the file cannot be opened."));
        return false;
    }
    path_ = QFileInfo(path).absoluteFilePath();
    RememberDisk(path_, bytes);
    return true;
}

namespace {
QByteArray digestOf(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }
}  // namespace

// RememberDisk - the file as it is after a read or a write of it.
void CTextDoc::RememberDisk(const QString& path, const QByteArray& bytes) {
    const QFileInfo f(path);
    disk_ = {f.absoluteFilePath(), bytes.size(), f.lastModified(), digestOf(bytes)};
}

// ChangedOnDisk - a file whose size and time are as they were is taken as unchanged; one
// written again with the same bytes (or only touched) is unchanged too. A file that is gone
// has nothing to lose.
bool CTextDoc::ChangedOnDisk(const QString& path) const {
    const QFileInfo f(path);
    if (disk_.path.isEmpty() || f.absoluteFilePath() != disk_.path || !f.exists()) return false;
    if (f.size() == disk_.size && f.lastModified() == disk_.time) return false;
    if (f.size() != disk_.size) return true;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return true;
    return digestOf(in.readAll()) != disk_.digest;
}

// SaveOverChanged - true when the save may go on: the file is as this window left it, or the
// user chooses to replace what another program wrote.
bool CTextDoc::SaveOverChanged(const QString& path) const {
    if (!ChangedOnDisk(path)) return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"),
                    QStringLiteral("%1\n\nAnother program has changed this file since it was opened here.\n"
                                   "Save this window's text over it, and lose those changes?")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Yes | QMessageBox::No, theApp ? theApp->mainFrame() : nullptr);
    box.setDefaultButton(QMessageBox::No);
    box.setObjectName(QStringLiteral("ChangedOnDiskBox"));
    return RunModal(box) == QMessageBox::Yes;
}

// LooksBinary - the bytes hold NULs (apart from those that end a plain-text save) or more
// control characters than a text has: one in fifty of the first 4096. A model document's
// stamp at the start does not count.
bool CTextDoc::LooksBinary(const QByteArray& bytes) {
    QByteArray b = bytes.left(4096);
    while (b.endsWith('\0')) b.chop(1);
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == (DocumentStamp & 0xFF) &&
        static_cast<unsigned char>(b[1]) == ((DocumentStamp >> 8) & 0xFF) &&
        static_cast<unsigned char>(b[2]) == ((DocumentStamp >> 16) & 0xFF) &&
        static_cast<unsigned char>(b[3]) == ((DocumentStamp >> 24) & 0xFF))
        b.remove(0, 4);
    int controls = 0;
    for (char ch : std::as_const(b)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) ++controls;
    }
    return controls * 50 > b.size();
}

// AskOpenBinary - a file that is no text is opened only when the user asks for it.
bool CTextDoc::AskOpenBinary(const QString& path) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"),
                    QStringLiteral("%1\n\nThis file does not hold text: it looks like binary data. Open it "
                                   "anyway?").arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Yes | QMessageBox::No, theApp ? theApp->mainFrame() : nullptr);
    box.setDefaultButton(QMessageBox::No);
    box.setObjectName(QStringLiteral("BinaryFileBox"));
    return RunModal(box) == QMessageBox::Yes;
}

// OnSaveDocument - a ".tv4" name gets the model document, any other the plain text. The file
// is replaced only once the new one is complete.
bool CTextDoc::OnSaveDocument(const QString& path) {
    bool ok = false;
    {
        Busy busy(QStringLiteral("Saving document..."));
        if (GetDocKindOfPath(path) == WK_MODEL) {
            if (objects_ > 0 && !objectsWarned_) {
                objectsWarned_ = true;
                QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"),
                                QStringLiteral("This document held embedded objects, which cannot be kept; they are "
                                               "saved as the text that stands in for them."),
                                QMessageBox::Ok, theApp ? theApp->mainFrame() : nullptr);
                box.setObjectName(QStringLiteral("ObjectsDroppedBox"));
                RunModal(box);
            }
            std::string file, error;
            if (!BuildCompoundFile(SerializeStore().toStdString(), &file, &error)) {
                errorBox(QString::fromStdString(error));
            } else {
                QSaveFile out(path);
                if (!out.open(QIODevice::WriteOnly) ||
                    out.write(file.data(), static_cast<qint64>(file.size())) != static_cast<qint64>(file.size()) ||
                    !out.commit()) {
                    errorBox(out.errorString());
                } else {
                    ok = true;
                    RememberDisk(path, QByteArray::fromStdString(file));
                }
            }
        } else {
            path_ = QFileInfo(path).absoluteFilePath();
            ok = SaveAsPlainText();
        }
    }
    SetModified(!ok);
    return ok;
}

// SaveAsPlainText - the text with CR LF line ends. No NUL follows it: the engine's own
// readers (TAKE, @FILE) take a NUL for a damaged file, and these files are theirs to read.
bool CTextDoc::SaveAsPlainText() {
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly)) { errorBox(out.errorString()); return false; }
    const QByteArray text = GetText();
    if (out.write(text) != text.size() || !out.commit()) {
        errorBox(out.errorString());
        out.cancelWriting();
        return false;
    }
    RememberDisk(path_, text);
    return true;
}

// NormaliseLineEnds - after a plain-text open. The editor keeps each line as a block, so the
// line ends of any kind are already one line end each; the load is not a change.
void CTextDoc::NormaliseLineEnds() { SetModified(false); }

// DoSave - Save: to the file, or Save As when there is none.
bool CTextDoc::DoSave() {
    bool ok;
    if (path_.isEmpty()) return DoSaveAs();
    if (!SaveOverChanged(path_)) return false;
    ok = OnSaveDocument(path_);
    if (!ok && theApp) theApp->ShowMessage(MSG_SAVE);
    UpdateTitle();
    return ok;
}

// DoSaveAs - Save As: a model saved under a text name warns first; the kind follows the name.
bool CTextDoc::DoSaveAs() {
    if (kind_ == WK_GRAPH || kind_ == WK_PICTURE) return false;
    QString path = path_.isEmpty() ? baseTitle_ : path_;
    if (!DoFileDialog(false, path, QStringLiteral("File Save As ..."), 123140, QString(), 0,
                      BuildFileFilter(kind_, 5)))
        return false;
    const int32_t newKind = GetDocKindOfPath(path);
    if (newKind != kind_ && kind_ == WK_MODEL && theApp && theApp->showTextFormatWarning) {
        CTextFormatWarningDlg dlg(theApp->mainFrame());
        if (RunModal(dlg) != QDialog::Accepted) return false;
        theApp->showTextFormatWarning = dlg.dontShowAgain == 0;
    }
    if (!SaveOverChanged(path)) return false;
    if (newKind != kind_) {
        kind_ = newKind;
        if (view_) view_->RequestColoring();
    }
    const bool ok = OnSaveDocument(path);
    if (ok) {
        path_ = QFileInfo(path).absoluteFilePath();
        if (theApp) theApp->AddToRecentFileList(path_);
    } else if (theApp) {
        theApp->ShowMessage(MSG_SAVE);
    }
    UpdateTitle();
    return ok;
}

QByteArray CTextDoc::GetText() const {
    if (!view_) return QByteArray();
    QByteArray b = toFileBytes(view_->toPlainText());
    NormaliseTextLineEnds(b);
    return b;
}

bool CTextDoc::IsViewEmpty() const { return !view_ || view_->document()->isEmpty(); }

bool CTextDoc::CanRun() const { return theApp && theApp->IsIdle() && !IsViewEmpty(); }

// LoadIntoEngine - the engine's model text becomes this window's text, when it is not already.
void CTextDoc::LoadIntoEngine() {
    if (!theApp || !theApp->IsIdle() || textChanged != 1 || !theApp->context()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QByteArray text = GetText();
    int32_t size = static_cast<int32_t>(text.size()) + 6400;
    text.resize(size, '\0');
    LOADMODEL(theApp->workArray(), *theApp->context(), text.constData(), size);
    for (CTextDoc* d : theApp->documents()) d->textChanged = 1;
    // A text the engine could not take (out of memory) is handed over again next time.
    constexpr int32_t kLinkLines = 5;
    textChanged = theApp->Link(kLinkLines) > 0 || IsViewEmpty() ? 0 : 1;
    theApp->NoteEngineText(textChanged == 0 ? this : nullptr);
    QApplication::restoreOverrideCursor();
}

// ShowCapturedReport - the captured output becomes a report window titled after this document.
void CTextDoc::ShowCapturedReport(int32_t kind, bool show) {
    if (!theApp || !theApp->TopCaptureText() || kind == WK_GRAPH || kind == WK_PICTURE) return;
    char* text = theApp->PopCaptureBuffer();
    if (!text) { theApp->ShowMessage(MSG_REPORTMEM); return; }
    bool blank = true;
    for (const char* p = text; *p && blank; ++p) blank = *p == ' ' || *p == '\r' || *p == '\n';
    if (show && !blank) ShowReport(kind, QString::fromLocal8Bit(text));
    std::free(text);
}

void CTextDoc::ShowReport(int32_t kind, const QString& text) {
    if (!theApp || kind == WK_GRAPH || kind == WK_PICTURE) return;
    if (CTextDoc* d = theApp->NewWindowOfKind(kind)) {
        d->FollowTitleOf(this);
        d->view()->setPlainText(text);
        CTextView::ApplyDefaultCharFormat(d->view());
        d->SetModified(false);
    }
}

CChildFrame::CChildFrame(CTextDoc* doc) : doc_(doc) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (theApp && theApp->mainFrame()) setWindowIcon(theApp->mainFrame()->windowIcon());
}

// closeEvent - a model window offers its changes for saving; the document goes with it. The
// window of the engine command that runs asks first whether to interrupt its solve, and closes
// on Yes while the engine stops; it stays while a command that cannot be interrupted runs.
void CChildFrame::closeEvent(QCloseEvent* e) {
    if (doc_ == CModelRun::Running() && !interruptAgreed_) {
        e->ignore();
        CSolverStatusDlg* s = StatusWindow();
        if (!s || !s->solving()) {
            if (theApp) theApp->ShowMessage(MSG_BUSY);
            return;
        }
        QPointer<CChildFrame> self(this);
        s->AskToInterrupt(QStringLiteral("Interrupt the solve and close?"), [self] {
            if (!self) return;
            self->interruptAgreed_ = true;
            self->close();
            if (self) self->interruptAgreed_ = false;   // kept open (Cancel when asked to save)
        });
        return;
    }
    if (doc_->kind() == WK_COMMAND) doc_->SetModified(false);   // the command window never asks
    if (!doc_->SaveModified()) { e->ignore(); return; }
    doc_->MarkClosed();
    if (theApp) theApp->forgetDocument(doc_);
    // The document goes with the window, after the view that reads it: a deferred delete of
    // its own could come first, and the view would meet a document that is gone.
    doc_->setParent(this);
    QMdiSubWindow::closeEvent(e);
}
