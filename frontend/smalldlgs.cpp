// The small dialogs.
#include "smalldlgs.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include "app.h"
#include "core/context.h"
#include "dialogs.h"
#include "textdoc.h"

// The database user id and password the engine keeps (mode 1 sets them).
TAVRO_EXPORT void DBUSER(TVRTYPE& ctx, int32_t& mode, char* uid, char* pwd);

namespace {
// okCancelHelp - "OK", "&Cancel" and "&Help"; Help explains the dialog in a box of its own
// (no help topics are installed).
QDialogButtonBox* okCancelHelp(QDialog* d, const QString& help) {
    auto* b = new QDialogButtonBox;
    // OK is the default button, so Enter accepts; the Help box gets the dialog's title and the
    // dialog as parent.
    b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    b->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    b->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole)->setObjectName(QStringLiteral("help"));
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // The lambda holds the help text by value, so the box shows it for as long as the dialog
    // exists.
    QObject::connect(b, &QDialogButtonBox::helpRequested, d, [d, help] {
        QMessageBox box(QMessageBox::Information, d->windowTitle(), help, QMessageBox::Ok, d);
        box.setObjectName(QStringLiteral("HelpBox"));
        RunModal(box);
    });
    return b;
}

// StepLimitedSpin - arrows stop at the model's line count; typed numbers may go further.
class StepLimitedSpin : public QSpinBox {
public:
    int stepTop = 1;
    // Steps clamp to 1..stepTop. From 5 with stepTop 8, three steps up give 8 and further steps
    // stay there; stepping down never goes below 1.
    void stepBy(int steps) override {
        const int v = std::max(1, std::min(value() + steps, stepTop));
        setValue(v);
    }
protected:
    // Greys the arrows at the ends of 1..stepTop, so a typed value above stepTop leaves only the
    // down arrow enabled.
    StepEnabled stepEnabled() const override {
        StepEnabled s = StepNone;
        if (value() > 1) s |= StepDownEnabled;
        if (value() < stepTop) s |= StepUpEnabled;
        return s;
    }
};
}  // namespace

// ---------------------------------------------------------------------------------------------

CDbUserDlg::CDbUserDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DbUserDlg"));
    setWindowTitle(QStringLiteral("Database User Info"));
    // Both buffers start zeroed, so without an engine context the fields open empty.
    char uid[128] = {}, pwd[128] = {};
    if (theApp && theApp->context()) {
        int32_t mode = 0;
        // Called with mode 0; what it leaves in uid and pwd is read back below.
        DBUSER(*theApp->context(), mode, uid, pwd);
    }
    // Forcing the last byte to 0 keeps fromLocal8Bit inside the buffer even if all 128 bytes were
    // filled.
    uid[127] = pwd[127] = '\0';
    userId = QString::fromLocal8Bit(uid);
    password = QString::fromLocal8Bit(pwd);
    // The password's local byte copy is wiped once it is held in the QString.
    std::memset(pwd, 0, sizeof pwd);
    user_ = new QLineEdit(userId);
    user_->setObjectName(QStringLiteral("user"));
    // 127 characters leave room for the terminator in the engine's 128-byte buffers.
    user_->setMaxLength(127);
    pwd_ = new QLineEdit(password);
    pwd_->setObjectName(QStringLiteral("password"));
    pwd_->setMaxLength(127);
    pwd_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User ID:"), user_);
    form->addRow(QStringLiteral("Password:"), pwd_);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(okCancelHelp(this, QStringLiteral(
        "The user ID and password that TAVRO gives a database when a model reads it or writes to it "
        "with @ODBC.")));
}

void CDbUserDlg::SaveData() {
    // The fields are cut to 127 characters; accept cuts the encoded bytes again.
    userId = user_->text().left(127);
    password = pwd_->text().left(127);
}

// accept - both texts go to the engine in buffers of 128 characters.
void CDbUserDlg::accept() {
    SaveData();
    if (theApp && theApp->context()) {
        char uid[128] = {}, pwd[128] = {};
        // The cut is on local 8-bit bytes, so a buffer's last byte keeps the 0 it was initialised
        // with: a 200-byte name is sent as its first 127 bytes.
        const QByteArray u = userId.toLocal8Bit().left(127), p = password.toLocal8Bit().left(127);
        std::memcpy(uid, u.constData(), static_cast<size_t>(u.size()));
        std::memcpy(pwd, p.constData(), static_cast<size_t>(p.size()));
        int32_t mode = 1;
        // Mode 1 hands both buffers to the engine; the password buffer is wiped straight after.
        DBUSER(*theApp->context(), mode, uid, pwd);
        std::memset(pwd, 0, sizeof pwd);
    }
    // The dialog closes as accepted even when there is no context to receive the values.
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------

CMPSFileDialog::CMPSFileDialog(bool& fixed, QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Import MPS File..."), QString(), QStringLiteral("MPS Files (*.mps)")),
      fixed_(fixed) {
    setObjectName(QStringLiteral("MPSFileDialog"));
    // The non-native dialog is built from Qt widgets, whose layout the format group joins below.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    auto* group = new QGroupBox(QStringLiteral("MPS File Format"));
    fixedBtn_ = new QRadioButton(QStringLiteral("Fixed"));
    freeBtn_ = new QRadioButton(QStringLiteral("Free"));
    auto* gl = new QHBoxLayout(group);
    gl->addWidget(fixedBtn_);
    gl->addWidget(freeBtn_);
    (fixed ? fixedBtn_ : freeBtn_)->setChecked(true);
    // The group goes on a new bottom row spanning all columns (-1); if the layout is not a grid,
    // the group is not added.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(group, grid->rowCount(), 0, 1, -1);
}

// Writes through the reference to the caller's bool, which must outlive the dialog; it changes
// only on accept.
void CMPSFileDialog::SaveData() { fixed_ = fixedBtn_->isChecked(); }

void CMPSFileDialog::accept() {
    SaveData();
    QFileDialog::accept();
}

// ---------------------------------------------------------------------------------------------

CViewFormulationDlg::CViewFormulationDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ViewFormulationDlg"));
    setWindowTitle(QStringLiteral("View Formulation"));
    auto* rows = new QGroupBox(QStringLiteral("&Rows to View"));
    all_ = new QRadioButton(QStringLiteral("&All"));
    selected_ = new QRadioButton(QStringLiteral("&Selected"));
    auto* rl = new QVBoxLayout(rows);
    rl->addWidget(all_);
    rl->addWidget(selected_);
    group_ = new QGroupBox(QStringLiteral("Selected Rows"));
    // Typed values may reach 100000000; OnInitDialog limits only the arrows.
    auto makeSpin = [](const char* name) {
        auto* s = new StepLimitedSpin;
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(1, 100000000);
        return s;
    };
    first_ = makeSpin("first");
    last_ = makeSpin("last");
    firstLabel_ = new QLabel(QStringLiteral("&Beginning Row:"));
    lastLabel_ = new QLabel(QStringLiteral("&Ending Row:"));
    firstLabel_->setBuddy(first_);
    lastLabel_->setBuddy(last_);
    auto* gl = new QGridLayout(group_);
    gl->addWidget(firstLabel_, 0, 0);
    gl->addWidget(first_, 0, 1);
    gl->addWidget(lastLabel_, 1, 0);
    gl->addWidget(last_, 1, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(rows);
    top->addWidget(group_);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(okCancelHelp(this, QStringLiteral(
        "All lists the whole formulation of the model; Selected lists only the rows from the beginning row "
        "to the ending row.")));
    // Only clicks on the radio buttons re-run UpdateEnabling; OnInitDialog runs it once for the
    // initial choice.
    connect(all_, &QRadioButton::clicked, this, &CViewFormulationDlg::UpdateEnabling);
    connect(selected_, &QRadioButton::clicked, this, &CViewFormulationDlg::UpdateEnabling);
}

// OnInitDialog - the members into the controls; the arrows run over the model's lines.
void CViewFormulationDlg::OnInitDialog(int32_t lines) {
    (rowsChoice == 0 ? all_ : selected_)->setChecked(true);
    first_->setValue(firstRow);
    last_->setValue(lastRow);
    // Only the low 16 bits of lines are used, with at least 1: 0x10005 gives an arrow limit of 5,
    // and 0 gives 1.
    const int top = std::max(1, static_cast<int>(lines & 0xFFFF));
    // The casts hold because makeSpin created both boxes as StepLimitedSpin.
    static_cast<StepLimitedSpin*>(first_)->stepTop = top;
    static_cast<StepLimitedSpin*>(last_)->stepTop = top;
    UpdateEnabling();
}

void CViewFormulationDlg::UpdateEnabling() {
    // The row group and its spins and labels are enabled only while Selected is chosen.
    const bool on = !all_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{group_, first_, last_, firstLabel_, lastLabel_}) w->setEnabled(on);
}

void CViewFormulationDlg::SaveData() {
    // 0 means All and 1 means Selected; the row numbers are saved either way.
    rowsChoice = all_->isChecked() ? 0 : 1;
    firstRow = first_->value();
    lastRow = last_->value();
}

void CViewFormulationDlg::accept() {
    SaveData();
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------

CTileWindowsDlg::CTileWindowsDlg(int32_t s, QWidget* parent) : QDialog(parent), style(s) {
    setObjectName(QStringLiteral("TileWindowsDlg"));
    setWindowTitle(QStringLiteral("Tile Windows"));
    auto* group = new QGroupBox(QStringLiteral("Style"));
    horizontal_ = new QRadioButton(QStringLiteral("H&orizontal"));
    vertical_ = new QRadioButton(QStringLiteral("&Vertical"));
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(horizontal_);
    gl->addWidget(vertical_);
    (style == 1 ? vertical_ : horizontal_)->setChecked(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addWidget(okCancelHelp(this, QStringLiteral(
        "Horizontal puts the windows one above the other, each as wide as the main window.\n"
        "Vertical puts them side by side, each as tall as the main window.")));
}

void CTileWindowsDlg::SaveData() { style = vertical_->isChecked() ? 1 : 0; }

void CTileWindowsDlg::accept() {
    SaveData();
    QDialog::accept();
}

// ---- Find and Replace ----

namespace {
// The one Find or Replace window shared by every call to Open; the QPointer turns null when the
// window is deleted on close.
QPointer<CFindReplaceDlg> findWindow;
}

CSelectWindowDlg::CSelectWindowDlg(const QStringList& titles, int active, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectWindowDlg"));
    setWindowTitle(QStringLiteral("Select Window"));
    list_ = new QListWidget;
    list_->addItems(titles);
    // An active index outside the titles selects the first one.
    list_->setCurrentRow(active >= 0 && active < titles.size() ? active : 0);
    // Height for 4 to 16 rows: 2 titles still get 4 rows' height, and 30 titles get 16 and scroll.
    const int rows = static_cast<int>(std::min<qsizetype>(titles.size(), 16));
    list_->setMinimumSize(list_->sizeHintForColumn(0) + 40,
                          list_->sizeHintForRow(0) * std::max(rows, 4) + 2 * list_->frameWidth() + 4);
    // Double-clicking an item or pressing Enter on it accepts the dialog.
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Select window:"));
    label->setBuddy(list_);
    lay->addWidget(label);
    lay->addWidget(list_, 1);
    lay->addWidget(buttons);
}

// Index into the titles given to the constructor; -1 when there is no current row, as with no
// titles.
int CSelectWindowDlg::choice() const { return list_->currentRow(); }

CFindReplaceDlg* CFindReplaceDlg::Open(bool replace, QWidget* parent) {
    const QString title = replace ? QStringLiteral("Replace") : QStringLiteral("Find");
    // A Find window asked for Replace, or the reverse, is dropped and rebuilt, because the Replace
    // form has the extra field and buttons.
    if (findWindow && findWindow->windowTitle() != title) {
        findWindow->close();   // it goes when the events are next handled
        findWindow = nullptr;
    }
    if (!findWindow) {
        findWindow = new CFindReplaceDlg(replace, parent);
        FitDialog(*findWindow);
    }
    // What is selected in the text window is what to find.
    if (CTextView* v = theApp ? theApp->activeTextView() : nullptr) {
        const QString selected = v->textCursor().selectedText();
        // Only a selection inside one paragraph seeds the field; selectedText marks breaks with
        // U+2029.
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) findWindow->find_->setText(selected);
    }
    findWindow->show();
    findWindow->raise();
    findWindow->activateWindow();
    // With focus and the whole field selected, typing replaces the search text at once.
    findWindow->find_->setFocus();
    findWindow->find_->selectAll();
    return findWindow;
}

CFindReplaceDlg::CFindReplaceDlg(bool replace, QWidget* parent) : QDialog(parent) {
    setObjectName(replace ? QStringLiteral("ReplaceDlg") : QStringLiteral("FindDlg"));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    // Deleting on close is what turns findWindow null.
    setAttribute(Qt::WA_DeleteOnClose);
    find_ = new QLineEdit;
    case_ = new QCheckBox(QStringLiteral("Match &case"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Fi&nd what:"), find_);
    if (replace) {
        // with_ exists only in the Replace form; ReplaceOne and ReplaceAll return at once while it
        // is null.
        with_ = new QLineEdit;
        form->addRow(QStringLiteral("Re&place with:"), with_);
    }
    form->addRow(QString(), case_);
    auto* buttons = new QVBoxLayout;
    // Each button joins the right-hand column, is connected to its lambda and is returned, so Find
    // Next can be made the default.
    auto button = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button(QStringLiteral("&Find Next"), [this] { FindNext(); })->setDefault(true);
    if (replace) {
        button(QStringLiteral("&Replace"), [this] { ReplaceOne(); });
        button(QStringLiteral("Replace &All"), [this] { ReplaceAll(); });
    }
    button(QStringLiteral("Cancel"), [this] { close(); });
    buttons->addStretch();
    auto* lay = new QHBoxLayout(this);
    lay->addLayout(form, 1);
    lay->addLayout(buttons);
    find_->setMinimumWidth(240);
}

// An empty search never matches; case follows the check box.
bool CFindReplaceDlg::matches(const QString& selected) const {
    const Qt::CaseSensitivity cs = case_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return !find_->text().isEmpty() && selected.compare(find_->text(), cs) == 0;
}

// Searches from the cursor; QTextDocument::find starts after the current selection, so repeated
// presses move forward. Failing that, it searches once more from position 0. Returns false with no
// active view, an empty field or no match.
bool CFindReplaceDlg::FindNext() {
    CTextView* v = theApp ? theApp->activeTextView() : nullptr;
    if (!v || find_->text().isEmpty()) return false;
    const QTextDocument::FindFlags flags = case_->isChecked() ? QTextDocument::FindCaseSensitively
                                                              : QTextDocument::FindFlags();
    QTextCursor found = v->document()->find(find_->text(), v->textCursor(), flags);
    if (found.isNull()) found = v->document()->find(find_->text(), 0, flags);   // round from the start
    if (found.isNull()) {
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        QStringLiteral("Cannot find \"%1\".").arg(find_->text()), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("NotFoundBox"));
        box.setProperty(kOpenBeside, true);
        RunModal(box);
        return false;
    }
    v->setTextCursor(found);
    v->ensureCursorVisible();
    return true;
}

void CFindReplaceDlg::ReplaceOne() {
    CTextView* v = theApp ? theApp->activeTextView() : nullptr;
    if (!v || !with_) return;
    const QTextCursor c = v->textCursor();
    // The first press only finds, since the selection must equal the search text before anything
    // is replaced; each press then moves to the next match.
    if (matches(c.selectedText())) v->ReplaceRanges({{c.selectionStart(), c.selectionEnd()}}, with_->text());
    FindNext();
}

// ReplaceAll - every match at once, as one step of undo; a box says how many, or that there
// was none (and nothing changes).
int CFindReplaceDlg::ReplaceAll() {
    CTextView* v = theApp ? theApp->activeTextView() : nullptr;
    if (!v || !with_ || find_->text().isEmpty()) return 0;
    const QTextDocument::FindFlags flags = case_->isChecked() ? QTextDocument::FindCaseSensitively
                                                              : QTextDocument::FindFlags();
    QList<QPair<int32_t, int32_t>> ranges;
    // Every match is collected before anything changes, so the positions refer to the unchanged
    // text. Each search starts after the last match, so matches never overlap: "aa" in "aaaa"
    // gives 0..2 and 2..4.
    for (QTextCursor c = v->document()->find(find_->text(), 0, flags); !c.isNull();
         c = v->document()->find(find_->text(), c, flags))
        ranges.append({c.selectionStart(), c.selectionEnd()});
    v->ReplaceRanges(ranges, with_->text());
    const qsizetype n = ranges.size();
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    n == 0 ? QStringLiteral("Cannot find \"%1\".").arg(find_->text())
                    : n == 1 ? QStringLiteral("Replaced 1 occurrence of \"%1\".").arg(find_->text())
                             : QStringLiteral("Replaced %1 occurrences of \"%2\".").arg(n).arg(find_->text()),
                    QMessageBox::Ok, this);
    box.setObjectName(n == 0 ? QStringLiteral("NotFoundBox") : QStringLiteral("ReplacedBox"));
    box.setProperty(kOpenBeside, true);
    RunModal(box);
    // The count of replaced matches, 0 when none was found or nothing was searched.
    return static_cast<int>(n);
}
