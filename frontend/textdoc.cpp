// The text windows.
#include "textdoc.h"
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTextBlock>
#include <cstring>
#include "app.h"
#include "core/link.h"
#include "dialogs.h"
#include "mainframe.h"

CTextDoc::CTextDoc(int32_t kind) : kind_(kind) {}

// UpdateTitle - the kind's name, " - " and the base title; the name alone for the command
// window, the base title alone for a kind without a name.
void CTextDoc::UpdateTitle() {
    if (!path_.isEmpty()) {
        QString base = path_.section(QLatin1Char('/'), -1);
        const int dot = base.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) base.truncate(dot);
        baseTitle_ = base;
    }
    const QString name = QString::fromLatin1(WindowKindName(kind_));
    if (baseTitle_.isEmpty() || kind_ == WK_COMMAND || kind_ == WK_GRAPH) title_ = name;
    else if (name.isEmpty()) title_ = baseTitle_;
    else title_ = name + QStringLiteral(" - ") + baseTitle_;
    if (frame_) frame_->setWindowTitle(title_);
}

bool CTextDoc::IsModified() const { return view_ && view_->document()->isModified(); }
void CTextDoc::SetModified(bool on) { if (view_) view_->document()->setModified(on); }

// SaveModified - only models, data, scripts and unnamed kinds ask; Yes writes the text back to
// its file, a document without a file cannot be saved here and keeps the window.
bool CTextDoc::SaveModified() {
    const bool asks = kind_ == WK_NONE || kind_ == WK_MODEL || kind_ == WK_DATA || kind_ == WK_SCRIPT ||
                      kind_ == WK_TEXTMODEL;
    if (!asks || !IsModified()) return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("TAVRO"),
                    QStringLiteral("Save changes to ") + (path_.isEmpty() ? title_ : path_) + QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const int r = RunModal(box);
    if (r == QMessageBox::No) return true;
    if (r != QMessageBox::Yes || path_.isEmpty()) return false;
    QFile f(path_);
    QString text = view_->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toLocal8Bit()) < 0) {
        theApp->ShowMessage(MSG_SAVE);
        return false;
    }
    SetModified(false);
    return true;
}

CTextView::CTextView(CTextDoc* doc) : doc_(doc) {
    setObjectName(QStringLiteral("TextView"));
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(10);
    setFont(f);
}

// keyPressEvent - Enter in the command window hands the caret's line to the command loop.
void CTextView::keyPressEvent(QKeyEvent* e) {
    if (theApp) theApp->SetLastEdit(QDateTime::currentMSecsSinceEpoch() / 1000.0);
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && doc_->kind() == WK_COMMAND && !linePending_) {
        pendingLine_ = textCursor().block().text().left(200);
        linePending_ = true;
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
    }
    QTextEdit::keyPressEvent(e);
}

// GetCommandLine - the pending line (at most 200 characters, no NUL) and its length.
void CTextView::GetCommandLine(char* buffer, int32_t* count) {
    *count = 0;
    if (!linePending_) return;
    const QByteArray b = pendingLine_.toLocal8Bit().left(200);
    std::memcpy(buffer, b.constData(), static_cast<size_t>(b.size()));
    *count = static_cast<int32_t>(b.size());
    linePending_ = false;
    pendingLine_.clear();
}

// AppendToCommandWindow - the text at the end; past WNLINE lines only the last WNTRIM stay.
void CTextView::AppendToCommandWindow(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(t);
    setTextCursor(c);
    const int32_t maxLines = theApp ? theApp->Link(36) : 800;
    const int32_t keep = theApp ? theApp->Link(37) : 400;
    if (maxLines > 0 && document()->blockCount() > maxLines && keep > 0) {
        QStringList lines;
        for (QTextBlock b = document()->lastBlock(); b.isValid() && lines.size() < keep; b = b.previous())
            lines.prepend(b.text().left(400));
        setPlainText(lines.join(QLatin1Char('\n')));
        c = textCursor();
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
    }
    ensureCursorVisible();
}

// LastLine - the window's last line.
QString CTextView::LastLine() const { return document()->lastBlock().text(); }

CChildFrame::CChildFrame(CTextDoc* doc) : doc_(doc) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (theApp && theApp->mainFrame()) setWindowIcon(theApp->mainFrame()->windowIcon());
}

// closeEvent - a model window offers its changes for saving; the document goes with it.
void CChildFrame::closeEvent(QCloseEvent* e) {
    if (doc_->kind() == WK_COMMAND) doc_->SetModified(false);   // the command window never asks
    if (!doc_->SaveModified()) { e->ignore(); return; }
    if (theApp) theApp->forgetDocument(doc_);
    doc_->deleteLater();
    QMdiSubWindow::closeEvent(e);
}
