// CTextView - the model editor: syntax colouring, bracket matching, its own five-step undo,
// Go To Line, Paste Function, fonts, and the command window's line capture and limit; and
// the document commands on the main frame's menus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <cstring>
#include <string>
#include "app.h"
#include "core/hostcb.h"
#include "dialogs.h"
#include "docdlgs.h"
#include "mainframe.h"
#include "smalldlgs.h"
#include "statuswnd.h"
#include "textdoc.h"

namespace {
constexpr int32_t kLinkSclrlm = 60, kLinkSclrdl = 62, kLinkPrnclr = 63, kLinkWnline = 36, kLinkWntrim = 37;
constexpr int kMaxRecords = 5;
constexpr int32_t kBigEdit = 1000;          // edits of this many characters are not recorded
constexpr quint64 kPauseMs = 2000;          // a pause this long between keys starts a new step of undo
const QColor kBlack(0, 0, 0), kBlue(0, 0, 255), kGreen(0, 175, 0), kRed(255, 0, 0);

// Command ids of the document commands.
enum : int32_t {
    CMD_GOTO_LINE = 32773, CMD_SELECT_FONT = 32779, CMD_NEW = 32879, CMD_MATCH_PAREN = 40022,
    CMD_FILE_NEW = 57600, CMD_FILE_OPEN = 57601, CMD_FILE_SAVE = 57603, CMD_FILE_SAVE_AS = 57604,
    CMD_COPY = 57634, CMD_CUT = 57635, CMD_PASTE = 57637, CMD_UNDO = 57643, CMD_REDO = 57644,
    CMD_PRINT_PREVIEW = 57609,
};

// Records carry what made them, so that a run of one kind of edit grows only its own record.
enum RecordKind { RK_TYPING = 1, RK_BACKSPACE, RK_DELETE, RK_OTHER };
QHash<const UndoRecord*, int>& recordKinds() { static QHash<const UndoRecord*, int> h; return h; }

// keywordMark - the character that makes a word a keyword for the compiler: "INIT:" opens a
// section, while INIT alone is a name like any other (an attribute may be called INIT, MAX or
// DATA); a null character for the words that are keywords on their own.
QChar keywordMark(const std::string& upper) {
    for (const char* w : {"DATA", "INIT", "SETS", "MODEL"})
        if (upper == w) return QLatin1Char(':');
    if (upper == "MIN" || upper == "MAX") return QLatin1Char('=');
    return QChar();
}

// markFollows - the mark stands after position at, past blanks and line ends (or none is needed).
bool markFollows(const QString& text, int32_t at, QChar mark) {
    if (mark.isNull()) return true;
    while (at < text.size() && text[at].isSpace()) ++at;
    return at < text.size() && text[at] == mark;
}

double nowSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

QString plain(QString s) {
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

int stackDepth(const UndoRecord* r) {
    int n = 0;
    for (; r; r = r->next) ++n;
    return n;
}

// trim - a stack keeps at most five records; the oldest go.
void trim(UndoRecord* top) {
    int n = 1;
    for (UndoRecord* r = top; r; r = r->next, ++n) {
        if (n == kMaxRecords) {
            UndoRecord* old = r->next;
            r->next = nullptr;
            while (old) {
                UndoRecord* next = old->next;
                recordKinds().remove(old);
                delete old;
                old = next;
            }
            return;
        }
    }
}

void freeStack(UndoRecord*& top) {
    while (top) {
        UndoRecord* next = top->next;
        recordKinds().remove(top);
        delete top;
        top = next;
    }
}
}  // namespace

CTextView::CTextView(CTextDoc* doc) : doc_(doc), editor_(this) {
    setObjectName(QStringLiteral("TextView"));
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    document()->setUndoRedoEnabled(false);
    const QTextCharFormat f = DefaultCharFormat();
    document()->setDefaultFont(f.font());
    setCurrentCharFormat(f);
    connect(document(), &QTextDocument::contentsChange, this, &CTextView::onContentsChange);
    connect(document(), &QTextDocument::modificationChanged, this, [this](bool on) { if (!on) MarkSaved(); });
    MarkSaved();
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, [] {});
    if (theApp && theApp->mainFrame()) {
        connect(theApp->mainFrame()->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (!w) return;
            const bool mine = doc_->frame() && w == doc_->frame();
            if (active_ && !mine) Deactivated();
            active_ = mine;
        });
    }
}

CTextView::~CTextView() {
    freeStack(undoTop_);
    freeStack(redoTop_);
}

bool CTextView::isModelWindow() const { return doc_->kind() == WK_MODEL || doc_->kind() == WK_TEXTMODEL; }

int32_t CTextView::textLength() const { return static_cast<int32_t>(document()->characterCount()) - 1; }

int CTextView::undoDepth() const { return stackDepth(undoTop_); }
int CTextView::redoDepth() const { return stackDepth(redoTop_); }

// DefaultCharFormat - Courier New, 10 point, automatic colour, no effects.
QTextCharFormat CTextView::DefaultCharFormat() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Courier New")});
    f.setFontStyleHint(QFont::TypeWriter);
    f.setFontPointSize(10);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.clearForeground();
    return f;
}

// ApplyDefaultCharFormat - the default format on all text, caret to the start, no undo, not
// modified.
void CTextView::ApplyDefaultCharFormat(CTextView* control) {
    QTextCursor c(control->document());
    c.select(QTextCursor::Document);
    c.setCharFormat(DefaultCharFormat());
    c.clearSelection();
    c.movePosition(QTextCursor::Start);
    control->setTextCursor(c);
    control->setCurrentCharFormat(DefaultCharFormat());
    control->clearStacks();
    control->document()->setModified(false);
}

// GoToLine - caret to the start of the line, clamped to the lines there are.
void CTextView::GoToLine(QTextEdit* control, int32_t line) {
    const int32_t count = control->document()->blockCount();
    line = std::clamp(line, 1, std::max(1, count));
    QTextCursor c(control->document()->findBlockByNumber(line - 1));
    control->setTextCursor(c);
    control->ensureCursorVisible();
}

// ErrorColumn - the message shows the line after its number and "] ", and under it a "^". The
// characters before the mark are found in the model line with blanks left out on both sides
// (the copy may be spaced otherwise, or start inside a long line); the caret goes to the next
// character that is not a blank.
int CTextView::ErrorColumn(const QString& message, const QString& line) {
    const QStringList lines = MessageLines(message);
    const MarkedLine m = FindMarkedLine(lines);
    if (m.line < 0 || m.mark < m.prefix) return -1;
    QString before = lines[m.line].mid(m.prefix, m.mark - m.prefix);
    before.remove(QLatin1Char(' '));
    QString solid;
    std::vector<int> at;                      // where each character of solid is in line
    for (int k = 0; k < line.size(); ++k)
        if (!line[k].isSpace()) { solid += line[k]; at.push_back(k); }
    const qsizetype found = solid.indexOf(before);
    if (found < 0) return -1;
    const qsizetype next = found + before.size();
    return next < qsizetype(at.size()) ? at[size_t(next)] : int(line.size());
}

void CTextView::ShowErrorAt(int32_t line, int column) {
    GoToLine(this, line);
    if (column > 0) {
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(column, c.block().length() - 1));
        setTextCursor(c);
    }
    ensureCursorVisible();
    if (CSolverStatusDlg* s = StatusWindow()) {
        const QRect caret = cursorRect();
        const QRect lineRect(viewport()->mapToGlobal(QPoint(0, caret.top())), QSize(viewport()->width(), caret.height()));
        s->MoveClearOf(QRect(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size()), lineRect);
    }
}

// onContentsChange - change tracking. Changes that the view did not record end its undo.
void CTextView::onContentsChange(int position, int removed, int added) {
    if (colouring_) return;
    (void)removed;
    doc_->textChanged = 1;
    needsColouring_ = 1;
    dirtyStart_ = std::min(dirtyStart_, static_cast<int32_t>(position));
    dirtyEnd_ = std::max(dirtyEnd_, static_cast<int32_t>(position + added));
    if (!ownEdit_) clearStacks();
    document()->setModified(true);
    const int32_t delay = theApp ? theApp->Link(kLinkSclrdl) : 0;
    if (delay > 0) wake_.start(delay * 1000 + 50);
}

void CTextView::clearStacks() {
    freeStack(undoTop_);
    freeStack(redoTop_);
}

// pushRecord - a new empty record on the undo stack; redo is gone.
void CTextView::pushRecord() {
    freeStack(redoTop_);
    auto* r = new UndoRecord;
    r->next = undoTop_;
    undoTop_ = r;
    recordKinds()[r] = RK_OTHER;
    trim(undoTop_);
}

// pausedBefore - whether the key comes after a pause since the last key of a run of edits
// (keys without a time, as a test sends, never do); the key's time is kept for the next.
bool CTextView::pausedBefore(const QKeyEvent* e) {
    const quint64 at = e->timestamp();
    const bool paused = at != 0 && lastKeyTime_ != 0 && at - lastKeyTime_ >= kPauseMs;
    lastKeyTime_ = at;
    return paused;
}

// typed - a character replaces the selection; a run of typing is one record, up to a line end
// (which starts the next one) or a pause.
void CTextView::typed(QKeyEvent* e) {
    QTextCursor c = textCursor();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (overwriteMode() && !c.hasSelection() && !c.atBlockEnd() && !enter) {
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    const int32_t start = c.selectionStart(), length = c.selectionEnd() - start;
    QKeyEvent plainKey(QEvent::KeyPress, enter ? Qt::Key_Return : e->key(),
                       enter ? Qt::NoModifier : e->modifiers(), enter ? QStringLiteral("\r") : e->text());
    if (length >= kBigEdit) { QTextEdit::keyPressEvent(&plainKey); return; }
    UndoRecord* r = undoTop_;
    const bool paused = pausedBefore(e);
    if (!r || recordKinds().value(r) != RK_TYPING || start != r->typingEnd || length > 0 ||
        r->end - r->start >= kBigEdit || enter || paused) {
        pushRecord();
        r = undoTop_;
        recordKinds()[r] = RK_TYPING;
        r->text = plain(c.selectedText());
        r->start = start;
    }
    if (isModelWindow()) {
        // New characters start black: a colour beside them is recoloured at the next pass.
        QTextCharFormat f = currentCharFormat();
        if (f.foreground().color() != kBlack || !f.hasProperty(QTextFormat::ForegroundBrush)) {
            f.setForeground(kBlack);
            setCurrentCharFormat(f);
        }
    }
    ownEdit_ = 1;
    QTextEdit::keyPressEvent(&plainKey);
    ownEdit_ = 0;
    r->end = r->typingEnd = textCursor().position();
}

// backspaceOrDelete - a run of Backspaces (or of Deletes) is one record, up to a pause.
void CTextView::backspaceOrDelete(QKeyEvent* e, bool backspace) {
    const QTextCursor c = textCursor();
    const int32_t start = c.selectionStart(), length = c.selectionEnd() - start;
    if (length >= kBigEdit) { QTextEdit::keyPressEvent(e); return; }
    const int kind = backspace ? RK_BACKSPACE : RK_DELETE;
    UndoRecord* r = undoTop_;
    const bool paused = pausedBefore(e);
    if (!r || recordKinds().value(r) != kind || r->start != start || length > 0 || r->end - r->start >= kBigEdit ||
        r->text.size() >= kBigEdit || paused) {
        pushRecord();
        r = undoTop_;
        recordKinds()[r] = kind;
        r->text = plain(c.selectedText());
        r->start = r->end = start;
    }
    if (length == 0) {
        if (backspace && start > 0) {
            r->text.prepend(plain(QString(document()->characterAt(start - 1))));
            r->start = r->end = start - 1;
        } else if (!backspace && start < textLength()) {
            r->text.append(plain(QString(document()->characterAt(start))));
        }
    }
    ownEdit_ = 1;
    QTextEdit::keyPressEvent(e);
    ownEdit_ = 0;
}

void CTextView::OnCut() {
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    RemoveParenHighlight();
    const int32_t start = c.selectionStart();
    if (c.selectionEnd() - start >= kBigEdit) { cut(); return; }
    pushRecord();
    undoTop_->text = plain(c.selectedText());
    undoTop_->start = undoTop_->end = start;
    ownEdit_ = 1;
    cut();
    ownEdit_ = 0;
}

// ReplaceRanges - one record spans the first range's start to the last one's end, whatever
// its size: a Replace All can always be undone.
void CTextView::ReplaceRanges(const QList<QPair<int32_t, int32_t>>& ranges, const QString& text) {
    if (ranges.isEmpty()) return;
    RemoveParenHighlight();
    const int32_t first = ranges.first().first, last = ranges.last().second;
    QTextCursor c(document());
    c.setPosition(first);
    c.setPosition(last, QTextCursor::KeepAnchor);
    pushRecord();
    UndoRecord* r = undoTop_;
    r->text = plain(c.selectedText());
    r->start = first;
    int32_t grown = 0;
    ownEdit_ = 1;
    c.beginEditBlock();
    for (qsizetype i = ranges.size() - 1; i >= 0; --i) {
        c.setPosition(ranges[i].first);
        c.setPosition(ranges[i].second, QTextCursor::KeepAnchor);
        if (isModelWindow()) {
            QTextCharFormat f = c.charFormat();
            f.setForeground(kBlack);
            c.setCharFormat(f);
        }
        c.insertText(text);
        grown += static_cast<int32_t>(text.size()) - (ranges[i].second - ranges[i].first);
    }
    c.endEditBlock();
    ownEdit_ = 0;
    r->end = last + grown;
    c.setPosition(r->end);
    setTextCursor(c);
}

void CTextView::OnCopy() {
    if (textCursor().hasSelection()) copy();
}

void CTextView::OnPaste() {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    if (!m || !m->hasText()) return;
    RemoveParenHighlight();
    const QTextCursor c = textCursor();
    const int32_t start = c.selectionStart(), length = c.selectionEnd() - start;
    if (length >= kBigEdit || m->text().size() >= kBigEdit) { paste(); return; }
    pushRecord();
    UndoRecord* r = undoTop_;
    r->text = plain(c.selectedText());
    r->start = start;
    pasteLength_ = length;
    if (isModelWindow()) {
        QTextCharFormat f = currentCharFormat();
        f.setForeground(kBlack);
        setCurrentCharFormat(f);
    }
    ownEdit_ = 1;
    paste();
    ownEdit_ = 0;
    r->end = textCursor().position();
    pasteLength_ = 0;
}

// swapRecord - puts the record's text back over what its edit produced, and keeps what it
// replaced for the way back.
void CTextView::swapRecord(UndoRecord*& from, UndoRecord*& to) {
    UndoRecord* r = from;
    if (!r) return;
    RemoveParenHighlight();
    from = r->next;
    const int32_t len = textLength();
    QTextCursor c(document());
    c.setPosition(std::clamp(r->start, 0, len));
    c.setPosition(std::clamp(r->end, 0, len), QTextCursor::KeepAnchor);
    const QString was = plain(c.selectedText());
    ownEdit_ = 1;
    c.insertText(r->text);
    ownEdit_ = 0;
    r->end = r->start + static_cast<int32_t>(r->text.size());
    r->typingEnd = -1;
    recordKinds()[r] = RK_OTHER;
    c.setPosition(std::clamp(r->end, 0, textLength()));
    setTextCursor(c);
    r->text = was;
    r->next = to;
    to = r;
    trim(to);
    CheckParens();
}

void CTextView::OnUndo() { swapRecord(undoTop_, redoTop_); BackAtSaved(); }
void CTextView::OnRedo() { swapRecord(redoTop_, undoTop_); BackAtSaved(); }

// MarkSaved - the text as it is now is the saved one (a document just loaded or saved).
void CTextView::MarkSaved() {
    if (doc_->kind() == WK_COMMAND) return;   // never saved: not worth a look at every line
    savedLength_ = document()->characterCount();
    savedHash_ = qHash(document()->toPlainText());
}

// BackAtSaved - an undo or redo that brings the text back to the saved one leaves the document
// unmodified.
void CTextView::BackAtSaved() {
    if (!document()->isModified() || savedLength_ != document()->characterCount()) return;
    if (qHash(document()->toPlainText()) == savedHash_) document()->setModified(false);
}

bool CTextView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const int key = k->key();
        const bool mine =
            (mods == Qt::ControlModifier && (key == Qt::Key_Z || key == Qt::Key_Y || key == Qt::Key_X ||
                                             key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_P ||
                                             key == Qt::Key_T || key == Qt::Key_J || key == Qt::Key_Insert)) ||
            (mods == Qt::AltModifier && key == Qt::Key_Backspace) ||
            (mods == Qt::ShiftModifier && (key == Qt::Key_Delete || key == Qt::Key_Insert));
        if (mine) { e->accept(); return true; }
    }
    return QTextEdit::event(e);
}

void CTextView::keyPressEvent(QKeyEvent* e) {
    if (theApp) theApp->SetLastEdit(nowSeconds());
    RemoveParenHighlight();
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = e->key();
    const bool ctrl = mods == Qt::ControlModifier;
    if ((ctrl && key == Qt::Key_Z) || (mods == Qt::AltModifier && key == Qt::Key_Backspace)) OnUndo();
    else if (ctrl && key == Qt::Key_Y) OnRedo();
    else if ((ctrl && key == Qt::Key_X) || (mods == Qt::ShiftModifier && key == Qt::Key_Delete)) OnCut();
    else if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert)) OnCopy();
    else if ((ctrl && key == Qt::Key_V) || (mods == Qt::ShiftModifier && key == Qt::Key_Insert)) OnPaste();
    else if (ctrl && key == Qt::Key_P) OnMatchParenthesis();
    else if (ctrl && key == Qt::Key_T) OnGoToLine();
    else if (ctrl && key == Qt::Key_J) OnSelectFont();
    else if (mods == 0 && key == Qt::Key_Insert) {
        insertMode_ = insertMode_ ? 0 : 1;
        setOverwriteMode(insertMode_ == 0);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (doc_->kind() == WK_COMMAND && !linePending_) {
            pendingLine_ = textCursor().block().text().left(200);
            linePending_ = 1;
            QTextCursor c = textCursor();
            c.movePosition(QTextCursor::End);
            setTextCursor(c);
        }
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) typed(e);
    } else if (key == Qt::Key_Backspace && (mods & ~Qt::ShiftModifier) == 0) {
        backspaceOrDelete(e, true);
    } else if (key == Qt::Key_Delete && mods == 0) {
        backspaceOrDelete(e, false);
    } else if (!e->text().isEmpty() && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
               (e->text()[0].isPrint() || e->text()[0] == QLatin1Char('\t'))) {
        typed(e);
    } else {
        QTextEdit::keyPressEvent(e);
    }
    CheckParens();
}

void CTextView::mousePressEvent(QMouseEvent* e) {
    RemoveParenHighlight();
    QTextEdit::mousePressEvent(e);
    CheckParens();
}

void CTextView::mouseReleaseEvent(QMouseEvent* e) {
    RemoveParenHighlight();
    QTextEdit::mouseReleaseEvent(e);
    CheckParens();
}

// isBlack - a character counts for the highlight only when it is black (or has no colour).
bool CTextView::isBlack(int32_t pos) const {
    const QTextBlock b = document()->findBlock(pos);
    if (!b.isValid()) return false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (pos >= f.position() && pos < f.position() + f.length()) {
            const QTextCharFormat cf = f.charFormat();
            return !cf.hasProperty(QTextFormat::ForegroundBrush) || cf.foreground().color() == kBlack;
        }
    }
    return true;
}

void CTextView::setColourAt(int32_t pos, const QColor& colour) {
    QTextCursor c(document());
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(colour);
    c.mergeCharFormat(f);
}

// CheckParens - the parenthesis before the caret and its partner go red.
void CTextView::CheckParens() {
    if (!isModelWindow() || !theApp || theApp->Link(kLinkPrnclr) <= 0) { RemoveParenHighlight(); return; }
    const QTextCursor cur = textCursor();
    if (cur.hasSelection() || cur.position() == 0) return;
    const int32_t pos = cur.position() - 1;
    const QChar ch = document()->characterAt(pos);
    if ((ch != QLatin1Char('(') && ch != QLatin1Char(')')) || !isBlack(pos)) return;
    const bool modified = document()->isModified();
    colouring_ = 1;
    const QString text = document()->toPlainText();
    setColourAt(pos, kRed);
    parenHighlighted_ = 1;
    if (ch == QLatin1Char(')')) {
        closeParen_ = pos;
        openParen_ = -1;
        int count = 1;
        for (int32_t i = pos - 1; i >= 0; --i) {
            const QChar t = text[i];
            if (t == QLatin1Char(')') && isBlack(i)) ++count;
            else if (t == QLatin1Char('(') && isBlack(i) && --count == 0) { setColourAt(i, kRed); openParen_ = i; break; }
        }
    } else {
        openParen_ = pos;
        closeParen_ = -1;
        int count = 1;
        for (int32_t i = pos + 1; i < text.size(); ++i) {
            const QChar t = text[i];
            if (t == QLatin1Char('(') && isBlack(i)) ++count;
            else if (t == QLatin1Char(')') && isBlack(i) && --count == 0) { setColourAt(i, kRed); closeParen_ = i; break; }
        }
    }
    colouring_ = 0;
    document()->setModified(modified);
}

void CTextView::RemoveParenHighlight() {
    if (!parenHighlighted_) return;
    const bool modified = document()->isModified();
    colouring_ = 1;
    const int32_t len = textLength();
    for (int32_t p : {openParen_, closeParen_}) {
        if (p < 0 || p >= len) continue;
        const QChar ch = document()->characterAt(p);
        if (ch == QLatin1Char('(') || ch == QLatin1Char(')')) setColourAt(p, kBlack);
    }
    colouring_ = 0;
    document()->setModified(modified);
    parenHighlighted_ = 0;
    openParen_ = closeParen_ = -1;
}

// OnMatchParenthesis - selects the partner of a selected parenthesis, or else the nearest one.
void CTextView::OnMatchParenthesis() {
    const QString text = document()->toPlainText();
    const QTextCursor c = textCursor();
    const int32_t s = c.selectionStart(), e = c.selectionEnd();
    auto select = [this](int32_t p) {
        QTextCursor k(document());
        k.setPosition(p);
        k.setPosition(p + 1, QTextCursor::KeepAnchor);
        setTextCursor(k);
    };
    if (e - s == 1 && (text[s] == QLatin1Char('(') || text[s] == QLatin1Char(')'))) {
        const bool forward = text[s] == QLatin1Char('(');
        int count = 1;
        for (int32_t i = forward ? s + 1 : s - 1; i >= 0 && i < text.size(); i += forward ? 1 : -1) {
            const QChar t = text[i];
            if (t == text[s]) ++count;
            else if ((t == QLatin1Char('(') || t == QLatin1Char(')')) && --count == 0) { select(i); return; }
        }
    } else {
        int32_t after = -1, before = -1;
        for (int32_t i = s; i < text.size(); ++i)
            if (text[i] == QLatin1Char('(') || text[i] == QLatin1Char(')')) { after = i; break; }
        for (int32_t i = std::min<int32_t>(s, static_cast<int32_t>(text.size()) - 1); i >= 0; --i)
            if (text[i] == QLatin1Char('(') || text[i] == QLatin1Char(')')) { before = i; break; }
        if (before >= 0 && (after < 0 || s - before < after - s)) { select(before); return; }
        if (after >= 0) { select(after); return; }
    }
    if (theApp) theApp->ShowMessage(MSG_NOPAREN);
}

void CTextView::OnGoToLine() {
    CGoToLineDlg dlg(document()->blockCount(), this);
    if (RunModal(dlg) == QDialog::Accepted) GoToLine(this, dlg.line());
}

// OnPasteFunction - a blank and the function's template over the selection, one step of the
// undo history.
void CTextView::OnPasteFunction(const QString& itemText) {
    if (doc_->kind() == WK_GRAPH) return;
    const QTextCursor c = textCursor();
    ReplaceRanges({{c.selectionStart(), c.selectionEnd()}}, QLatin1Char(' ') + itemText);
}

// OnSelectFont - the font dialog over the selection's format.
void CTextView::OnSelectFont() {
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    QTextCursor probe(document());
    probe.setPosition(c.selectionStart() + 1);
    QFontDialog dlg(probe.charFormat().font(), this);
    dlg.setObjectName(QStringLiteral("FontDlg"));
    if (RunModal(dlg) != QDialog::Accepted) return;
    const QFont f = dlg.currentFont();
    QTextCharFormat fmt;
    fmt.setFontFamilies({f.family()});
    fmt.setFontPointSize(f.pointSizeF() > 0 ? f.pointSizeF() : 10);
    fmt.setFontWeight(f.weight() >= QFont::Bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(f.italic());
    fmt.setFontUnderline(f.underline());
    fmt.setFontStrikeOut(f.strikeOut());
    ownEdit_ = 1;
    c.mergeCharFormat(fmt);
    ownEdit_ = 0;
}

void CTextView::RequestColoring() {
    forceColouring_ = 1;
    needsColouring_ = 1;
    doc_->textChanged = 1;
    const QTextCursor c = textCursor();
    dirtyStart_ = std::min(dirtyStart_, static_cast<int32_t>(c.selectionStart()));
    dirtyEnd_ = std::max(dirtyEnd_, static_cast<int32_t>(c.selectionEnd()));
}

void CTextView::MoveFrameToOrigin() {
    if (QWidget* f = doc_->frame()) {
        f->move(0, 0);
        f->show();
    }
}

// Deactivated - a model window hands its text to the engine; after the command window no
// window's text can be assumed to be the engine's.
void CTextView::Deactivated() {
    if (isModelWindow()) doc_->LoadIntoEngine();
    else if (doc_->kind() == WK_COMMAND && theApp)
        for (CTextDoc* d : theApp->documents()) d->textChanged = 1;
}

// RemoveColours - all text black; the selection and the modified flag stay.
void CTextView::RemoveColours() {
    const bool modified = document()->isModified();
    colouring_ = 1;
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setForeground(kBlack);
    c.mergeCharFormat(f);
    colouring_ = 0;
    document()->setModified(modified);
}

// ColorRange - keywords blue and comments green from first up to last (-1: the end).
void CTextView::ColorRange(int32_t first, int32_t last) {
    const bool modified = document()->isModified();
    colouring_ = 1;
    const int32_t len = textLength();
    first = std::max(first, 0);
    if (last < 0 || last > len) last = len;
    if (first >= last) { colouring_ = 0; return; }
    const QString text = document()->toPlainText().mid(first, last - first);
    QTextCursor c(document());
    c.beginEditBlock();
    auto paint = [&c, first](int32_t a, int32_t b, const QColor& col) {
        c.setPosition(first + a);
        c.setPosition(first + b, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(col);
        c.mergeCharFormat(f);
    };
    paint(0, static_cast<int32_t>(text.size()), kBlack);
    const int32_t n = static_cast<int32_t>(text.size());
    const bool progress = n > 10000 && theApp && theApp->context();
    if (progress) {
        int32_t range = n / 100;
        const char caption[] = "Syntax Coloring...";
        TSBPOST(theApp->context(), &range, caption, static_cast<int>(sizeof caption - 1));
    }
    enum { NORMAL, COMMENT, SINGLE, DOUBLE } state = NORMAL;
    int32_t commentStart = 0;
    for (int32_t i = 0; i < n;) {
        if (progress && i % 100 == 0) {
            int32_t step = i / 100;
            TSBUPDT(&step);
        }
        const QChar ch = text[i];
        switch (state) {
        case NORMAL:
            if (ch == QLatin1Char('!')) { state = COMMENT; commentStart = i; ++i; }
            else if (ch == QLatin1Char('"')) { state = DOUBLE; ++i; }
            else if (ch == QLatin1Char('\'')) { state = SINGLE; ++i; }
            else if (ch.isLetterOrNumber() || ch == QLatin1Char('@') || ch == QLatin1Char('_')) {
                int32_t j = i + 1;
                while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_'))) ++j;
                std::string word = text.mid(i, j - i).toLatin1().toStdString();
                if (theApp && theApp->IsKeyword(word) && markFollows(text, j, keywordMark(word))) paint(i, j, kBlue);
                i = j;
            } else ++i;
            break;
        case COMMENT:
            if (ch == QLatin1Char(';')) { paint(commentStart, i + 1, kGreen); state = NORMAL; }
            ++i;
            break;
        case SINGLE: case DOUBLE:
            if (ch == QLatin1Char('\n') || ch == (state == SINGLE ? QLatin1Char('\'') : QLatin1Char('"'))) state = NORMAL;
            ++i;
            break;
        }
    }
    if (state == COMMENT) paint(commentStart, n, kGreen);
    c.endEditBlock();
    if (progress) TSBREMV();
    colouring_ = 0;
    document()->setModified(modified);
}

// colourIncrementally - the statements touched since the last pass, from ";" to ";".
void CTextView::colourIncrementally() {
    const QString text = document()->toPlainText();
    const int32_t len = static_cast<int32_t>(text.size());
    const bool empty = dirtyStart_ > dirtyEnd_;
    int32_t search = empty ? 0 : dirtyStart_;
    if (!empty && (len > colouredLength_ || pasteLength_ > 0))
        search = std::max(0, dirtyStart_ + colouredLength_ - pasteLength_ - len - 1);
    search = std::min(search, len);
    const int32_t first = search > 0 ? static_cast<int32_t>(text.lastIndexOf(QLatin1Char(';'), search - 1)) + 1 : 0;
    const int32_t from = std::clamp(empty ? 0 : dirtyEnd_, 0, len);
    const qsizetype semi = text.indexOf(QLatin1Char(';'), from);
    ColorRange(first, semi < 0 ? len : static_cast<int32_t>(semi) + 1);
}

// UpdateSyntaxColoring - the idle pass's colouring of a model window.
void CTextView::UpdateSyntaxColoring() {
    if (!theApp) return;
    if (!isModelWindow()) {
        if (colouredLength_ != 0) { RemoveColours(); colouredLength_ = 0; }
        needsColouring_ = 0;
        forceColouring_ = 0;
        return;
    }
    const int32_t limit = theApp->Link(kLinkSclrlm);
    if (limit >= document()->blockCount()) {
        setUpdatesEnabled(false);
        if (colouredLength_ != 0 && !forceColouring_) colourIncrementally();
        else ColorRange(0, -1);
        setUpdatesEnabled(true);
        colouredLength_ = textLength();
        RemoveParenHighlight();
        CheckParens();
        dirtyStart_ = INT_MAX;
        dirtyEnd_ = -INT_MAX;
        needsColouring_ = 0;
    } else if (colouredLength_ != 0) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("TAVRO"),
                        QStringLiteral("Your document has exceeded the maximum size for syntax coloring. \n\nClick OK "
                                       "to continue with sytax coloring turned off.\nClick Cancel to adjust the limit "
                                       "in the options dialog box."),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("ColouringLimitBox"));
        if (RunModal(box) == QMessageBox::Ok) {
            RemoveColours();
            colouredLength_ = 0;
            needsColouring_ = 0;
        } else {
            theApp->OnOptions();       // the question returns while the text stays too long
        }
    } else if (forceColouring_) {
        RemoveColours();
        if (theApp->largeFileWarning && limit != 0) {
            QMessageBox box(QMessageBox::Question, QStringLiteral("TAVRO"),
                            QStringLiteral("The file you are opening is too large for syntax coloring.\nYou may "
                                           "increase the size limit with the TAVRO|Options\ncommand.\n\nShow this "
                                           "message in the future?"),
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setObjectName(QStringLiteral("TooLargeBox"));
            if (RunModal(box) == QMessageBox::No) theApp->largeFileWarning = false;
        }
    }
    forceColouring_ = 0;
}

// IdleColouring - every view that changed, once the delay since the last key press is over;
// and the undo commands' states.
void CTextView::IdleColouring() {
    if (!theApp) return;
    const double last = theApp->lastEdit();
    const int32_t delay = theApp->Link(kLinkSclrdl);
    if (last < 0 || nowSeconds() - last >= delay) {
        for (CTextDoc* d : theApp->documents())
            if (d->view() && d->view()->needsColouring_) d->view()->UpdateSyntaxColoring();
    }
    CTextView* v = theApp->activeTextView();
    if (QAction* a = theApp->action(CMD_UNDO)) a->setEnabled(v && v->CanUndo());
    if (QAction* a = theApp->action(CMD_REDO)) a->setEnabled(v && v->CanRedo());
}

// GetCommandLine - the pending line (at most 200 characters, no NUL) and its length.
void CTextView::GetCommandLine(char* buffer, int32_t* count) {
    *count = 0;
    if (!linePending_) return;
    const QByteArray b = pendingLine_.toLocal8Bit().left(200);
    std::memcpy(buffer, b.constData(), static_cast<size_t>(b.size()));
    *count = static_cast<int32_t>(b.size());
    linePending_ = 0;
    pendingLine_.clear();
}

// AppendToCommandWindow - the text at the end; past WNLINE lines only the last WNTRIM stay.
// A prompt that nobody answered (the commands came from a file) ends its line before what
// follows, so that the output does not start on the prompt's line.
void CTextView::AppendToCommandWindow(const QString& text, bool prompt) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    if (promptEnd_ >= 0 && c.position() == promptEnd_ && !t.startsWith(QLatin1Char('\n'))) t.prepend(QLatin1Char('\n'));
    c.insertText(t);
    promptEnd_ = prompt && !t.endsWith(QLatin1Char('\n')) ? c.position() : -1;
    setTextCursor(c);
    const int32_t maxLines = theApp ? theApp->Link(kLinkWnline) : 800;
    const int32_t keep = theApp ? theApp->Link(kLinkWntrim) : 400;
    if (maxLines > 0 && document()->blockCount() > maxLines && keep > 0) {
        QStringList lines;
        for (QTextBlock b = document()->lastBlock(); b.isValid() && lines.size() < keep; b = b.previous())
            lines.prepend(b.text().left(400));
        setPlainText(lines.join(QLatin1Char('\n')));
        c = textCursor();
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
        if (promptEnd_ >= 0) promptEnd_ = c.position();
    }
    ensureCursorVisible();
}

// PrintableCopy - the window's text as it is printed on the device (the screen when none): a
// line longer than the page wraps, and its continuation lines stand four characters in from
// where the line starts, so that no character is lost at the right margin and a wrapped line
// cannot pass for a new one.
std::unique_ptr<QTextDocument> CTextView::PrintableCopy(const QPaintDevice* device) const {
    std::unique_ptr<QTextDocument> copy(document()->clone());
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    // in the units of the device it is laid out for (a printer's are much smaller than the screen's)
    const qreal indent = QFontMetricsF(copy->defaultFont(), device).horizontalAdvance(QStringLiteral("    "));
    QTextCursor all(copy.get());
    all.select(QTextCursor::Document);
    QTextBlockFormat hanging;
    hanging.setLeftMargin(indent);
    hanging.setTextIndent(-indent);
    all.mergeBlockFormat(hanging);
    return copy;
}

// PrintText - the window's text on the printer, inside its margins widened by 720 twips (half
// an inch) on every side; the printer keeps its own margins.
void CTextView::PrintText(QPrinter* printer) const {
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Inch);
    printer->setPageMargins(margins + QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    PrintableCopy(printer)->print(printer);
    printer->setPageMargins(margins, QPageLayout::Inch);
}

// OnFilePrintPreview - the print preview of the window's text.
void CTextView::OnFilePrintPreview() {
    QPrinter& printer = ProgramPrinter();
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("PrintPreview"));
    // Large enough that a page can be read: most of the screen, a page high at least.
    const QScreen* screen = window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    dlg.resize(std::min(room.width() * 4 / 5, std::max(900, room.width() / 2)), room.height() * 9 / 10);
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintText(p); });
    RunModal(dlg);
}

// LastLine - the window's last line.
QString CTextView::LastLine() const { return document()->lastBlock().text(); }

namespace {
CTextView* activeView() { return theApp ? theApp->activeTextView() : nullptr; }

QAction* command(CMainFrame* frame, QMenu* menu, int32_t id, const QString& text, const QKeySequence& key,
                 std::function<void()> handler) {
    if (QAction* existing = frame->action(id)) return existing;
    auto* a = new QAction(text, frame);
    a->setData(id);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    menu->addAction(a);
    frame->addAction(a);
    frame->registerCommand(id, a);
    QObject::connect(a, &QAction::triggered, frame, std::move(handler));
    return a;
}

QMenu* findMenu(QMenuBar* bar, const QString& title) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->title() == title) return a->menu();
    return nullptr;
}
}  // namespace

void InstallDocumentCommands(CMainFrame* frame) {
    QMenuBar* bar = frame->menuBar();
    QMenu* file = findMenu(bar, QStringLiteral("&File"));
    if (!file) file = bar->addMenu(QStringLiteral("&File"));
    // New, and its key F2, open the File New dialog; the toolbar's New makes a window of the
    // default model kind.
    QAction* oldNew = frame->action(CMD_FILE_NEW);
    QList<QAction*> fresh;
    QMenu scratch;
    fresh << command(frame, &scratch, CMD_NEW, QStringLiteral("&New"), QKeySequence(Qt::Key_F2), [] {
        if (theApp) theApp->OnNew();
    });
    fresh << command(frame, &scratch, CMD_FILE_OPEN, QStringLiteral("&Open..."), QKeySequence(Qt::Key_F3), [] {
        if (theApp) theApp->OnFileOpen();
    });
    fresh << command(frame, &scratch, CMD_FILE_SAVE, QStringLiteral("&Save"), QKeySequence(Qt::Key_F4), [] {
        if (CTextView* v = activeView()) v->doc()->DoSave();
    });
    fresh << command(frame, &scratch, CMD_FILE_SAVE_AS, QStringLiteral("Save &As..."), QKeySequence(Qt::Key_F5), [] {
        if (CTextView* v = activeView()) v->doc()->DoSaveAs();
    });
    // Those made here go in their order, each after the one before it (or where New was).
    QAction* prev = nullptr;
    for (QAction* a : fresh) {
        if (scratch.actions().contains(a)) {
            scratch.removeAction(a);
            const QList<QAction*> items = file->actions();
            const qsizetype at = prev ? items.indexOf(prev) : -1;
            QAction* next = prev ? (at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr)
                                 : (oldNew && items.contains(oldNew) ? oldNew : items.value(0, nullptr));
            file->insertAction(next, a);
        }
        if (file->actions().contains(a)) prev = a;
    }
    if (oldNew && frame->action(CMD_NEW) && file->actions().contains(oldNew)) file->removeAction(oldNew);

    QMenu* edit = findMenu(bar, QStringLiteral("&Edit"));
    if (!edit) {
        edit = new QMenu(QStringLiteral("&Edit"), bar);
        const QList<QAction*> menus = bar->actions();
        bar->insertMenu(menus.size() > 1 ? menus[1] : nullptr, edit);
    }
    command(frame, edit, CMD_UNDO, QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [] {
        if (CTextView* v = activeView()) v->OnUndo();
    });
    command(frame, edit, CMD_REDO, QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y), [] {
        if (CTextView* v = activeView()) v->OnRedo();
    });
    edit->addSeparator();
    command(frame, edit, CMD_CUT, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), [] {
        if (CTextView* v = activeView()) v->OnCut();
    });
    QAction* copy = command(frame, edit, CMD_COPY, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] {
        if (CTextView* v = activeView()) v->OnCopy();
    });
    if (!edit->actions().contains(copy)) edit->addAction(copy);   // the frame's own, between Cut and Paste
    command(frame, edit, CMD_PASTE, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] {
        if (CTextView* v = activeView()) v->OnPaste();
    });
    command(frame, edit, ID_EDIT_SELECT_ALL, QStringLiteral("Select A&ll"), QKeySequence(Qt::CTRL | Qt::Key_A), [] {
        if (CTextView* v = activeView()) v->selectAll();
    });
    if (QAction* insert = frame->action(ID_INSERT_OBJECT); insert && !edit->actions().contains(insert)) {
        edit->addSeparator();
        edit->addAction(insert);
    }
    edit->addSeparator();
    command(frame, edit, ID_EDIT_FIND, QStringLiteral("Fin&d..."), QKeySequence(Qt::CTRL | Qt::Key_F), [frame] {
        if (activeView()) CFindReplaceDlg::Open(false, frame);
    });
    command(frame, edit, ID_EDIT_REPLACE, QStringLiteral("R&eplace..."), QKeySequence(Qt::CTRL | Qt::Key_H), [frame] {
        if (activeView()) CFindReplaceDlg::Open(true, frame);
    });
    edit->addSeparator();
    command(frame, edit, CMD_GOTO_LINE, QStringLiteral("&Go To Line..."), QKeySequence(Qt::CTRL | Qt::Key_T), [] {
        if (CTextView* v = activeView(); v && !v->document()->isEmpty()) v->OnGoToLine();
    });
    command(frame, edit, CMD_MATCH_PAREN, QStringLiteral("&Match Parenthesis"), QKeySequence(Qt::CTRL | Qt::Key_P), [] {
        if (CTextView* v = activeView(); v && !v->document()->isEmpty()) v->OnMatchParenthesis();
    });
    QMenu* paste = edit->addMenu(QStringLiteral("Paste &Function"));
    paste->setObjectName(QStringLiteral("PasteFunctionMenu"));
    for (const PasteFunctionGroup& g : PasteFunctionGroups()) {
        QMenu* sub = paste->addMenu(QString::fromLatin1(g.title));
        for (const PasteFunctionItem& item : g.items) {
            const int32_t id = item.id;
            command(frame, sub, id, QString::fromLatin1(item.text), QKeySequence(), [frame, id] {
                CTextView* v = activeView();
                QAction* a = frame->action(id);
                if (v && a) v->OnPasteFunction(a->text().remove(QLatin1Char('&')));
            });
        }
    }
    command(frame, edit, CMD_SELECT_FONT, QStringLiteral("Select F&ont..."), QKeySequence(Qt::CTRL | Qt::Key_J), [] {
        if (CTextView* v = activeView()) v->OnSelectFont();
    });
    command(frame, file, CMD_PRINT_PREVIEW, QStringLiteral("Print Pre&view"), QKeySequence(Qt::SHIFT | Qt::Key_F8), [] {
        if (CTextView* v = activeView()) v->OnFilePrintPreview();
    });
}
