// CTAVROApp - the commands that need no open document (Open, Import MPS File, Tile, Status
// Window, Solve without a model window), the common file dialog, the model window that LOADW
// fills from the engine, and the helpers the front end shares.
#include "appcmds.h"
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cmath>
#include <cstring>
#include "app.h"
#include "commands/commands.h"
#include "commands/mpsimp.h"
#include "core/context.h"
#include "core/messages.h"
#include "model/modtext.h"
#include "dialogs.h"
#include "generator/gensta.h"
#include "mainframe.h"
#include "smalldlgs.h"
#include "statuswnd.h"
#include "textdoc.h"

namespace {
constexpr int32_t kLinkLines = 5, kLinkLineTable = 21, kLinkObjRow = 27, kLinkChars = 30, kLinkNonUnique = 61;
}

// ---------------------------------------------------------------------------------------------
// Helpers.

CTextDoc* UntitledEmptyModelWindow() {
    if (!theApp || !theApp->mainFrame() || theApp->mainFrame()->CountMDIChildren() != 1) return nullptr;
    const QList<CTextDoc*> docs = theApp->documents();
    if (docs.size() != 1) return nullptr;
    CTextDoc* d = docs.first();
    const bool model = d->kind() == WK_MODEL || d->kind() == WK_TEXTMODEL;
    return model && d->path().isEmpty() && d->view() && d->view()->document()->isEmpty() ? d : nullptr;
}

QString GetFileExtensionLower(const QString& path) { return QFileInfo(path).suffix().toLower(); }

void ReplacePathExtension(QString& path, const QString& extension) {
    const QFileInfo fi(path);
    const QString dir = path.contains(QLatin1Char('/')) ? path.left(path.lastIndexOf(QLatin1Char('/')) + 1) : QString();
    path = dir + fi.completeBaseName() + extension;
}

// CheckSolutionForExport - the engine's warning when the solution in memory does not belong
// to the model text now loaded, or is not unique.
void CheckSolutionForExport() {
    if (!theApp || !theApp->context()) return;
    int32_t answer = 0;
    TSTOPT(theApp->workArray(), *theApp->context(), answer);
    int32_t n = 0;
    if (answer == 0) n = MSG_SOLUTION_STALE;
    else if (theApp->Link(kLinkObjRow) != 0 && theApp->Link(kLinkNonUnique) > 0) n = MSG_NONUNIQUE_ROOTS;
    if (n) ERRMSH(theApp->workArray(), *theApp->context(), n);
}

bool HasNonBlankText(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n')) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Commands.

void CTAVROApp::OnImportMps() {
    CMPSFileDialog dlg(mpsFixed, frame_);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    dlg.SaveData();
    lastPath_ = dlg.selectedFiles().first();
    ImportMpsFile(lastPath_);
}

// ImportMpsFile - the engine reads the file; its model text fills a new model window named
// after the file, which takes the place of an empty untitled window.
void CTAVROApp::ImportMpsFile(const QString& path) {
    CTextDoc* empty = UntitledEmptyModelWindow();
    const QByteArray name = QFile::encodeName(path);
    int32_t format = mpsFixed ? 1 : 0, status = 0;
    LOADMPS(wa_, *ctx_, name.constData(), format, status);
    if (status != 0) return;
    int32_t size = 0;
    GETMODELSIZE(wa_, *ctx_, size);
    QByteArray text(std::max(size, 1), '\0');
    GETMODEL(wa_, *ctx_, text.data());
    text.truncate(static_cast<qsizetype>(std::strlen(text.constData())));
    if (empty) empty->frame()->close();
    CTextDoc* doc = NewWindowOfKind(WK_MODEL);
    if (!doc) { ShowMessage(MSG_NOWINDOW); return; }
    const QFileInfo fi(path);
    doc->setBaseTitle(fi.completeBaseName());
    QString docPath = fi.absoluteFilePath();
    ReplacePathExtension(docPath, QStringLiteral(".tv4"));
    doc->setPath(docPath);
    doc->UpdateTitle();
    QString t = QString::fromLocal8Bit(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    doc->view()->setPlainText(t);
    doc->SetModified(true);
    AddToRecentFileList(fi.absoluteFilePath());
}

// OnWindowTile - the children side by side (vertical) or one above the other.
void CTAVROApp::OnWindowTile() {
    if (!frame_ || frame_->CountMDIChildren() == 0) return;
    CTileWindowsDlg dlg(tileStyle, frame_);
    if (RunModal(dlg) != QDialog::Accepted) return;
    dlg.SaveData();
    tileStyle = dlg.style;
    QList<QMdiSubWindow*> wins;
    for (QMdiSubWindow* s : frame_->mdiArea()->subWindowList())
        if (s->isEnabled() && s->isVisible()) wins << s;
    if (wins.isEmpty()) return;
    const QRect area = frame_->mdiArea()->viewport()->rect();
    const int n = static_cast<int>(wins.size());
    for (int i = 0; i < n; ++i) {
        wins[i]->showNormal();
        if (tileStyle == 1)
            wins[i]->setGeometry(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n, area.height());
        else
            wins[i]->setGeometry(0, area.height() * i / n, area.width(),
                                 area.height() * (i + 1) / n - area.height() * i / n);
    }
}

// OnSolve - without a model window, Solve means only the interrupt question of a running solve.
void CTAVROApp::OnSolve() {
    if (StatusWindow() && StatusWindow()->solving()) StatusWindow()->OnInterrupt();
}

void CTAVROApp::OnStatusWindow() {
    CSolverStatusDlg* s = StatusWindow();
    if (!s) return;
    if (s->isVisible()) s->hide();
    else s->RefreshAndShow(1);
}

// LoadEngineModelIntoWindow - a new model window with the engine's model text; named after
// the file last chosen with the extension ".tvr" when nameIt is set. 0 when there is no text.
int32_t CTAVROApp::LoadEngineModelIntoWindow(int32_t nameIt) {
    CTextDoc* doc = NewWindowOfKind(WK_MODEL);
    if (!doc) { ShowMessage(MSG_NOWINDOW); return 0; }
    if (Link(kLinkLineTable) <= 0) return 0;
    const int32_t n = Link(kLinkLines);
    if (n == 0) return 0;
    const int32_t c = Link(kLinkChars);
    QByteArray buf;
    buf.resize(static_cast<qsizetype>(c) + 2 * (static_cast<qsizetype>(n) + 1) + 1);
    int32_t offset = 0;
    for (int32_t line = 1; line <= n + 1; ++line) {
        int32_t l = line;
        GTLINE(wa_, *ctx_, l, offset, buf.data());
    }
    buf.truncate(offset);
    QString t = QString::fromLocal8Bit(buf);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    doc->view()->setPlainText(t);
    if (nameIt) {
        QString p = lastPath_;
        ReplacePathExtension(p, QStringLiteral(".tvr"));
        doc->setPath(p);
        AddToRecentFileList(p);
    }
    doc->setKind(WK_MODEL);
    doc->UpdateTitle();
    return 1;
}
