// What this platform keeps of the OLE items: a model document is copied to the clipboard as
// plain text and as the model document's bytes under our own type; embedding objects in a
// model, and serving a model to another program's document, are not available here.
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocumentFragment>
#include "app.h"
#include "dialogs.h"
#include "exportdlgs.h"
#include "graphs.h"
#include "mainframe.h"
#include "picture.h"
#include "textdoc.h"

const char* const kModelMimeType = "application/x-tavro-model";

namespace {
// rtfOf - the text as a plain rich-text document, one paragraph per line.
QByteArray rtfOf(const QString& text) {
    QByteArray r("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20 ");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n') r += "\\par\r\n";
        else if (u == '\\' || u == '{' || u == '}') { r += '\\'; r += char(u); }
        else if (u >= 0x20 && u < 0x80) r += char(u);
        else if (u == '\t') r += "\\tab ";
        else if (u < 0x20) continue;
        else r += "\\u" + QByteArray::number(int16_t(u)) + '?';
    }
    r += "}";
    return r;
}
}  // namespace

// ModelDocumentBytes - the stamp 101356 (little-endian) and the text in RTF.
QByteArray ModelDocumentBytes(CTextDoc* doc) {
    QByteArray b("\xEC\x8B\x01\x00", 4);
    b += rtfOf(doc && doc->view() ? doc->view()->toPlainText() : QString());
    return b;
}

void CopyModelToClipboard(CTextDoc* doc) {
    if (!doc || !doc->view()) return;
    auto* data = new QMimeData;
    const QTextCursor c = doc->view()->textCursor();   // the text pasted elsewhere is the selection
    data->setText(c.hasSelection() ? c.selection().toPlainText() : doc->view()->toPlainText());
    data->setData(QString::fromLatin1(kModelMimeType), ModelDocumentBytes(doc));
    QApplication::clipboard()->setMimeData(data);
}

void OnInsertObject() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("TAVRO"),
                    QStringLiteral("Embedding objects is not supported on this platform."), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("InsertObjectMessage"));
    RunModal(box);
}

void OnGraphsCommand(int32_t id) {
    if (!theApp || !theApp->mainFrame()) return;
    CGraphicView* graphic = ActiveGraphicView();
    CTextView* text = theApp->activeTextView();
    CTextDoc* doc = text ? text->doc() : nullptr;
    const bool model = doc && (doc->kind() == WK_MODEL || doc->kind() == WK_TEXTMODEL);
    switch (id) {
    case graphcmd::Solution: if (doc) OnSolution(doc); break;
    case graphcmd::Picture: if (model) OnPicture(doc); break;
    case graphcmd::ExportDirect: if (doc) OnOleExcelExport(doc); break;
    case graphcmd::ExportFile: if (doc) OnExportFile(doc); break;
    case graphcmd::Copy:
        if (graphic) OnGraphicCopy(graphic);
        else if (model) CopyModelToClipboard(doc);
        else if (text) text->copy();
        break;
    case graphcmd::Print:
        if (graphic) {
            OnGraphicPrint(graphic);
        } else if (text) {
            QPrinter& printer = ProgramPrinter();
            QPrintDialog dlg(&printer, text);
            if (RunModal(dlg) == QDialog::Accepted) text->PrintText(&printer);
        }
        break;
    case graphcmd::InsertObject: if (text) OnInsertObject(); break;
    }
}
