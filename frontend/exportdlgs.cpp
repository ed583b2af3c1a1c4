// The spreadsheet export dialogs, their link list, and the export commands of a model window.
// Only the direct dialog reads a workbook itself, to list its range names.
#include "exportdlgs.h"
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>
#include "app.h"
#include "appcmds.h"
#include "dialogs.h"
#include "graphs.h"
#include "mainframe.h"
#include "modelcmds.h"
#include "model/modtext.h"
#include "solve/outops.h"
#include "tavrxl2.h"
#include "textdoc.h"

namespace {
// Counts every beep made by link editing; ExportBeeps reads it.
int beeps = 0;
void beep() {
    ++beeps;
    QApplication::beep();
}

// fillVariables - the scalar variable names, then the attribute names, from the engine.
void fillVariables(QComboBox* box) {
    // The box is emptied first, so with no application or no engine context it stays empty.
    box->clear();
    if (!theApp || !theApp->context()) return;
    using Getter = void (*)(int32_t*, TVRTYPE&, int32_t&, char*, int32_t&);
    // For each of the two codes, Link gives the count of names, and the matching getter fetches
    // them one by one with 1-based indices.
    for (auto [code, get] : {std::pair<int32_t, Getter>{31, GTSCLR}, std::pair<int32_t, Getter>{32, GTATTR}}) {
        const int32_t n = theApp->Link(code);
        for (int32_t i = 1; i <= n; ++i) {
            // Each name arrives in a zeroed 40-byte buffer with its length in len; it is trimmed
            // of padding, and zero-length names are skipped.
            char buf[40] = {};
            int32_t len = 0, idx = i;
            get(theApp->workArray(), *theApp->context(), idx, buf, len);
            if (len > 0) box->addItem(QString::fromLatin1(buf, len).trimmed());
        }
    }
    // Sorting after both loops mixes the two kinds of name into one alphabetical order.
    box->model()->sort(0);
    // The first name is selected; an empty box also has its edit text cleared.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    if (box->count() == 0) box->setEditText(QString());
}

QComboBox* sortedCombo() {
    auto* b = new QComboBox;
    // Being editable, the box accepts a name that is not listed; names entered with Enter are
    // inserted in alphabetical place.
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::InsertAlphabetically);
    b->setMinimumWidth(180);
    return b;
}
QListWidget* linkList() {
    auto* l = new QListWidget;
    l->setObjectName(QStringLiteral("links"));
    // With sorting on, links show alphabetically whatever the order they were added in, and
    // LoadFromListBox later stores them in that order.
    l->setSortingEnabled(true);
    l->setMinimumSize(260, 140);
    return l;
}
// This is an exact text match; it works because every link passes through FormatLink, so the same
// pair always gives the same text.
bool holds(const QListWidget* box, const QString& link) {
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i)->text() == link) return true;
    return false;
}
// addLink, deleteLink - the list box edits behind Add and Delete; a beep where they cannot.
void addLink(QListWidget* box, QString variable, QString range) {
    const QString link = CExportList::FormatLink(variable, range);
    // A pair FormatLink rejects, or one already listed, only beeps; for example " x " and "r1"
    // become "X -> R1", and adding that pair twice beeps the second time.
    if (link.isEmpty() || holds(box, link)) { beep(); return; }
    box->addItem(link);
}
void deleteLink(QListWidget* box, QString variable, QString range) {
    const QString link = CExportList::FormatLink(variable, range);
    if (!link.isEmpty()) {
        // Removing the current row would otherwise emit currentRowChanged and OnSelectionChange
        // would rewrite the fields.
        const QSignalBlocker quiet(box);   // the fields keep what the user typed
        for (int i = 0; i < box->count(); ++i)
            if (box->item(i)->text() == link) { delete box->takeItem(i); return; }
    }
    // Reached when the pair is unusable or no row matches it.
    beep();
}
QDialogButtonBox* dialogButtons(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    b->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}
}  // namespace

int ExportBeeps() { return beeps; }

// ---------------------------------------------------------------------------------------------
// CExportList

// FormatLink - "VARIABLE -> RANGE" from both names trimmed and upper-cased (in place); empty
// when either is empty or holds the separator.
QString CExportList::FormatLink(QString& variable, QString& range) {
    // The parameters are non-const references, so a caller passing its own strings gets them back
    // trimmed and upper-cased.
    variable = variable.trimmed().toUpper();
    range = range.trimmed().toUpper();
    if (variable.isEmpty() || range.isEmpty() || variable.contains(QStringLiteral("->")) ||
        range.contains(QStringLiteral("->")))
        return QString();
    // For example, "x" and " r1" give "X -> R1".
    return variable + QStringLiteral(" -> ") + range;
}

bool CExportList::ParseLink(const QString& link, QString& variable, QString& range) {
    // Because FormatLink rejects "->" inside either name, the first " -> " is the separator;
    // mid(at + 4) skips its four characters.
    const int at = link.indexOf(QStringLiteral(" -> "));
    if (at < 0) return false;
    variable = link.left(at);
    range = link.mid(at + 4);
    return true;
}

void CExportList::FillListBox(QListWidget* box) const {
    // Pairs are read up to the shorter list, and the loop stops at the first pair FormatLink
    // rejects, so no later pair is shown.
    for (int i = 0; i < variables.size() && i < ranges.size(); ++i) {
        QString v = variables[i], r = ranges[i];
        const QString link = FormatLink(v, r);
        if (link.isEmpty()) break;
        box->addItem(link);
    }
}

void CExportList::LoadFromListBox(const QListWidget* box) {
    // The lists are rebuilt in the box's sorted order; rows that do not parse are dropped.
    variables.clear();
    ranges.clear();
    for (int i = 0; i < box->count(); ++i) {
        QString v, r;
        if (!ParseLink(box->item(i)->text(), v, r)) continue;
        variables << v;
        ranges << r;
    }
}

void CExportList::Assign(const CExportList& other) {
    separator = other.separator;
    variables = other.variables;
    ranges = other.ranges;
}

// Pack - each list's names back to back with their cumulative ends, on the C heap; false when a
// list is empty or memory runs out (nothing is then left allocated).
bool CExportList::Pack(char*& variableChars, int32_t*& variableEnds, char*& rangeChars, int32_t*& rangeEnds) const {
    // All outputs are nulled first, so on false the caller sees only null pointers.
    variableChars = rangeChars = nullptr;
    variableEnds = rangeEnds = nullptr;
    if (variables.isEmpty() || ranges.isEmpty()) return false;
    auto pack = [](const QStringList& l, char*& chars, int32_t*& ends) {
        QByteArray all;
        for (const QString& s : l) all += s.toLocal8Bit();
        // At least one byte is requested, so a list of empty names still gets a real block.
        chars = static_cast<char*>(std::malloc(static_cast<size_t>(std::max<qsizetype>(all.size(), 1))));
        if (!chars) return false;
        ends = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(l.size())));
        if (!ends) { std::free(chars); chars = nullptr; return false; }
        std::memcpy(chars, all.constData(), static_cast<size_t>(all.size()));
        int32_t end = 0;
        // Ends are cumulative byte counts in the local 8-bit encoding: "AB" and "C" give chars
        // "ABC" and ends {2, 3}.
        for (int i = 0; i < l.size(); ++i) ends[i] = end += static_cast<int32_t>(l[i].toLocal8Bit().size());
        return true;
    };
    if (!pack(variables, variableChars, variableEnds)) return false;
    // If the ranges fail, the variable arrays already made are freed, so false leaves nothing for
    // the caller to free; on true the caller frees all four with std::free.
    if (!pack(ranges, rangeChars, rangeEnds)) {
        std::free(variableChars);
        std::free(variableEnds);
        variableChars = nullptr;
        variableEnds = nullptr;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// COleExcelExportDlg

COleExcelExportDlg::COleExcelExportDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OleExcelExportDlg"));
    setWindowTitle(QStringLiteral("OLE Direct Export to Excel"));
    // Grid rows: workbook label and field with Browse, the two name labels, the two combo boxes,
    // the link label, the link list with the edit buttons beside it, and the dialog buttons.
    auto* g = new QGridLayout(this);
    workbook_ = new QLineEdit;
    workbook_->setObjectName(QStringLiteral("workbook"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."));
    variable_ = sortedCombo();
    range_ = sortedCombo();
    links_ = linkList();
    auto* add = new QPushButton(QStringLiteral("&Add"));
    auto* del = new QPushButton(QStringLiteral("&Delete"));
    auto* clear = new QPushButton(QStringLiteral("C&lear"));
    g->addWidget(new QLabel(QStringLiteral("Spreadsheet (.xlsx):")), 0, 0, 1, 2);
    g->addWidget(workbook_, 1, 0, 1, 2);
    g->addWidget(browse, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("TAVRO Variable:")), 2, 0);
    g->addWidget(new QLabel(QStringLiteral("Excel Range:")), 2, 1);
    g->addWidget(variable_, 3, 0);
    g->addWidget(range_, 3, 1);
    auto* edits = new QVBoxLayout;
    edits->addWidget(add);
    edits->addWidget(del);
    edits->addWidget(clear);
    edits->addStretch();
    g->addWidget(new QLabel(QStringLiteral("(Variable -> Range) Link List:")), 4, 0, 1, 2);
    g->addWidget(links_, 5, 0, 1, 2);
    g->addLayout(edits, 5, 2);
    g->addWidget(dialogButtons(this), 6, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, &COleExcelExportDlg::OnAdd);
    connect(del, &QPushButton::clicked, this, &COleExcelExportDlg::OnDelete);
    connect(clear, &QPushButton::clicked, this, &COleExcelExportDlg::OnClear);
    connect(browse, &QPushButton::clicked, this, &COleExcelExportDlg::OnBrowse);
    // Leaving the workbook field reloads the range names from whatever file it now names.
    connect(workbook_, &QLineEdit::editingFinished, this, &COleExcelExportDlg::FillRangeNames);
    connect(links_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChange(); });
}

// Copies the widgets into the public fields; each handler calls it first so those fields match
// what is on screen.
void COleExcelExportDlg::ReadControls() {
    workbook = workbook_->text();
    range = range_->currentText();
    variable = variable_->currentText();
}

// The workbook text must be in place before FillRangeNames reads it, and the stored range is put
// back afterwards because the fill clears the range box.
void COleExcelExportDlg::OnInitDialog() {
    workbook_->setText(workbook);
    FillRangeNames();
    fillVariables(variable_);
    links_->clear();
    list.FillListBox(links_);
    range_->setEditText(range);
    ReadControls();
}

// Callers set the public fields and list first; DoModal pushes them into the widgets before the
// dialog runs.
int COleExcelExportDlg::DoModal() {
    OnInitDialog();
    return RunModal(*this);
}

void COleExcelExportDlg::OnAdd() { ReadControls(); addLink(links_, variable, range); }
void COleExcelExportDlg::OnDelete() { ReadControls(); deleteLink(links_, variable, range); }
void COleExcelExportDlg::OnClear() { links_->clear(); }

void COleExcelExportDlg::OnSelectionChange() {
    QListWidgetItem* it = links_->currentItem();
    QString v, r;
    // With no current row, for example after Clear, or a row that does not parse, the fields stay
    // as typed.
    if (!it || !CExportList::ParseLink(it->text(), v, r)) return;
    variable_->setEditText(v);
    range_->setEditText(r);
    ReadControls();
}

void COleExcelExportDlg::OnBrowse() {
    QFileDialog dlg(this, QString(), workbook_->text(), QStringLiteral("Excel Files (*.xlsx *.xls)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("xlsx"));
    // A cancelled or empty choice leaves the workbook field and the range list unchanged.
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    workbook_->setText(dlg.selectedFiles().first());
    FillRangeNames();
}

// FillRangeNames - the workbook's range names in the range combo box, through the spreadsheet
// link; any failure leaves the box empty (a range can still be typed).
void COleExcelExportDlg::FillRangeNames() {
    ReadControls();
    if (workbook.isEmpty()) return;
    // The range shown before the reload is remembered so it stays selected if the new workbook
    // also has it.
    const QString before = range;
    range_->clear();
    intptr_t link = 0;
    // If the link cannot start, the range box stays empty and the function returns at once.
    if (!XLXINIT(&link)) return;
    const QByteArray path = workbook.toLocal8Bit();
    if (XLXOPENFILE(&link, path.constData())) {
        // size is in and out: the first call offers 1024 bytes, and when the names need more it
        // reports the size needed. For 3000 bytes the second call gets a 3001-byte buffer, and the
        // result counts only if the reported size fits.
        int32_t size = 1024, count = 0;
        QByteArray buffer(1024, '\0');
        bool ok = XLXGETNAMES2(&link, buffer.data(), &size, &count) != 0;
        if (ok && size > buffer.size()) {
            buffer = QByteArray(size + 1, '\0');
            int32_t room = size + 1;
            ok = XLXGETNAMES2(&link, buffer.data(), &room, &count) != 0 && room <= buffer.size();
        }
        if (ok) {
            // Names come packed as NUL-terminated strings; strnlen bounded by the buffer end,
            // together with count, stops the walk at the buffer's end.
            const char* p = buffer.constData();
            const char* end = p + buffer.size();
            for (int32_t i = 0; i < count && p < end; ++i) {
                const size_t n = strnlen(p, static_cast<size_t>(end - p));
                range_->addItem(QString::fromLocal8Bit(p, static_cast<qsizetype>(n)));
                p += n + 1;
            }
            range_->model()->sort(0);
            // The earlier range is reselected if present, otherwise the first name, otherwise the
            // edit text is cleared.
            const int at = range_->findText(before);
            if (at >= 0) range_->setCurrentIndex(at);
            else if (range_->count() > 0) range_->setCurrentIndex(0);
            else range_->setEditText(QString());
            ReadControls();
        }
    }
    // Exit runs whenever the link started, even when the file did not open or the names could not
    // be read.
    XLXEXIT(&link);
}

// The link list is copied out of the box only on OK; cancelling leaves list as the caller set it.
void COleExcelExportDlg::accept() {
    ReadControls();
    list.LoadFromListBox(links_);
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// CExportFileDlg

CExportFileDlg::CExportFileDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportFileDlg"));
    setWindowTitle(QStringLiteral("Export to Spreadsheet File"));
    auto* g = new QGridLayout(this);
    template_ = new QLineEdit;
    output_ = new QLineEdit;
    auto* browseT = new QPushButton(QStringLiteral("Browse..."));
    auto* browseO = new QPushButton(QStringLiteral("Browse..."));
    variable_ = sortedCombo();
    // Here the range is a plain field; no names are read from any workbook.
    range_ = new QLineEdit;
    links_ = linkList();
    auto* add = new QPushButton(QStringLiteral("&Add"));
    auto* del = new QPushButton(QStringLiteral("&Delete"));
    auto* clear = new QPushButton(QStringLiteral("C&lear"));
    g->addWidget(new QLabel(QStringLiteral("Template Spreadsheet:")), 0, 0, 1, 2);
    g->addWidget(template_, 1, 0, 1, 2);
    g->addWidget(browseT, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Output Spreadsheet:")), 2, 0, 1, 2);
    g->addWidget(output_, 3, 0, 1, 2);
    g->addWidget(browseO, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("TAVRO Variable:")), 4, 0);
    g->addWidget(new QLabel(QStringLiteral("Spreadsheet Range:")), 4, 1);
    g->addWidget(variable_, 5, 0);
    g->addWidget(range_, 5, 1);
    auto* edits = new QVBoxLayout;
    edits->addWidget(add);
    edits->addWidget(del);
    edits->addWidget(clear);
    edits->addStretch();
    g->addWidget(new QLabel(QStringLiteral("(Variable -> Range) Link List:")), 6, 0, 1, 2);
    g->addWidget(links_, 7, 0, 1, 2);
    g->addLayout(edits, 7, 2);
    g->addWidget(dialogButtons(this), 8, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, &CExportFileDlg::OnAdd);
    connect(del, &QPushButton::clicked, this, &CExportFileDlg::OnDelete);
    connect(clear, &QPushButton::clicked, this, &CExportFileDlg::OnClear);
    // One Browse routine serves both workbook fields.
    connect(browseT, &QPushButton::clicked, this, [this] { Browse(template_); });
    connect(browseO, &QPushButton::clicked, this, [this] { Browse(output_); });
    connect(links_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChange(); });
}

void CExportFileDlg::ReadControls() {
    outputWorkbook = output_->text();
    templateWorkbook = template_->text();
    variable = variable_->currentText();
    range = range_->text();
}

void CExportFileDlg::OnInitDialog() {
    output_->setText(outputWorkbook);
    template_->setText(templateWorkbook);
    range_->setText(range);
    fillVariables(variable_);
    links_->clear();
    list.FillListBox(links_);
    ReadControls();
}

int CExportFileDlg::DoModal() {
    OnInitDialog();
    return RunModal(*this);
}

void CExportFileDlg::OnAdd() { ReadControls(); addLink(links_, variable, range); }
void CExportFileDlg::OnDelete() { ReadControls(); deleteLink(links_, variable, range); }
void CExportFileDlg::OnClear() { links_->clear(); }

void CExportFileDlg::OnSelectionChange() {
    QListWidgetItem* it = links_->currentItem();
    QString v, r;
    if (!it || !CExportList::ParseLink(it->text(), v, r)) return;
    variable_->setEditText(v);
    range_->setText(r);
    ReadControls();
}

void CExportFileDlg::Browse(QLineEdit* field) {
    QFileDialog dlg(this, QString(), field->text(),
                    QStringLiteral("Excel Files (*.xlsx *.xls);;123 Files (*.wk*)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Only an existing file can be picked, for the output field as much as for the template.
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    field->setText(dlg.selectedFiles().first());
}

void CExportFileDlg::accept() {
    ReadControls();
    list.LoadFromListBox(links_);
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// The export commands

ExportSettings& ExportSettingsOf(CTextDoc* doc) {
    // Settings live per document in a static map, created on first use and deleted when the
    // document emits destroyed; the lambda uses the pointer only as a key.
    static QMap<CTextDoc*, ExportSettings*> settings;
    // A reference to the map slot, so storing the new object fills the entry.
    ExportSettings*& s = settings[doc];
    if (!s) {
        s = new ExportSettings;
        QObject::connect(doc, &QObject::destroyed, [doc] {
            delete settings.value(doc);
            settings.remove(doc);
        });
    }
    return *s;
}

namespace {
// runExport - packs the links and hands them to EXPORTX; the summary becomes a report window.
void runExport(CTextDoc* doc, const CExportList& links, const QString& first, const QString* second) {
    char *vchars = nullptr, *rchars = nullptr;
    int32_t *vends = nullptr, *rends = nullptr;
    const int32_t n = links.GetCount();
    // The kinds array is zeroed and has at least one element; it is passed to the engine with the
    // packed names.
    auto* kinds = static_cast<int32_t*>(std::calloc(static_cast<size_t>(std::max(n, 1)), sizeof(int32_t)));
    // Any allocation or packing failure shows MSG_XLINIT and reaches no engine call.
    if (!kinds || !links.Pack(vchars, vends, rchars, rends)) {
        std::free(kinds);
        theApp->ShowMessage(MSG_XLINIT);
        return;
    }
    QByteArray book = first.toLocal8Bit();
    QByteArray other = second ? second->toLocal8Bit() : QByteArray();
    other = other.leftJustified(std::max<qsizetype>(other.size(), 259), ' ');   // the engine reads 200 at least
    CModelRun run(doc, true);
    HandModelToEngine(doc);
    CheckSolutionForExport();   // a solution that is not the model's, or not unique, says so first
    theApp->ChangeBusy(false);
    // Without a second name each length is the byte count plus one, so a 9-byte path gives 10;
    // with a second name both take the fixed value.
    int32_t booklen = second ? 2147483647 : static_cast<int32_t>(book.size()) + 1;
    int32_t otherlen = second ? 2147483647 : static_cast<int32_t>(other.size()) + 1;
    // count and nranges are both n because the two lists are kept in step.
    int32_t count = n, nranges = n, res1 = 2147483647, res2 = 2147483647;
    EXPORTX(theApp->workArray(), *theApp->context(), book.constData(), booklen, other.constData(), otherlen, count,
            vchars, res1, nranges, rchars, res2, vends, rends, kinds);
    run.Finish(WK_EXPORT, true);
    theApp->ChangeBusy(true);
    // All buffers are freed after the engine returns; freeing a null pointer does nothing.
    std::free(vchars);
    std::free(vends);
    std::free(rchars);
    std::free(rends);
    std::free(kinds);
}
}  // namespace

void OnOleExcelExport(CTextDoc* doc) {
    if (!theApp || !doc) return;
    // Nothing opens while the application is busy; the user gets MSG_BUSY instead.
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    ExportSettings& s = ExportSettingsOf(doc);
    COleExcelExportDlg dlg(theApp->mainFrame());
    // The dialog is seeded from this document's settings and written back only on OK, so Cancel
    // keeps the earlier links.
    dlg.workbook = s.workbook;
    dlg.list.Assign(s.links);
    if (dlg.DoModal() != QDialog::Accepted) return;
    s.workbook = dlg.workbook;
    s.links.Assign(dlg.list);
    // An empty link list or a blank workbook stops the export with MSG_XLDATA, but the settings
    // have already been saved.
    if (s.links.GetCount() == 0 || s.workbook.trimmed().isEmpty()) { theApp->ShowMessage(MSG_XLDATA); return; }
    runExport(doc, s.links, s.workbook, nullptr);
}

void OnExportFile(CTextDoc* doc) {
    if (!theApp || !doc) return;
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    ExportSettings& s = ExportSettingsOf(doc);
    CExportFileDlg dlg(theApp->mainFrame());
    dlg.templateWorkbook = s.templateWorkbook;
    dlg.outputWorkbook = s.outputWorkbook;
    // File exports keep their own links, apart from the direct export's.
    dlg.list.Assign(s.fileLinks);
    if (dlg.DoModal() != QDialog::Accepted) return;
    s.templateWorkbook = dlg.templateWorkbook;
    s.outputWorkbook = dlg.outputWorkbook;
    s.fileLinks.Assign(dlg.list);
    if (s.fileLinks.GetCount() == 0 || s.outputWorkbook.trimmed().isEmpty()) {
        theApp->ShowMessage(MSG_XLDATA);
        return;
    }
    // The engine writes no separate output workbook: refused here, before the engine is reached.
    RefuseSpreadsheetFileExport();
}
