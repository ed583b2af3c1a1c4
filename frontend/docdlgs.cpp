// The dialogs of the text documents.
#include "docdlgs.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include "app.h"
#include "dialogs.h"
#include "mainframe.h"

// The warning returns Accepted for Save As Text and Rejected for Cancel; only accept() copies the
// check box into dontShowAgain, so a Cancel leaves that field at whatever it held before.
CTextFormatWarningDlg::CTextFormatWarningDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TextFormatWarningDlg"));
    setWindowTitle(QStringLiteral("Text Format Warning"));
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon1022"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Saving a document in ASCII text format will result in the loss of any "
                                           "special formatting and external links!"));
    text->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    check_ = new QCheckBox(QStringLiteral("&Don't display this message again this session"));
    auto* buttons = new QDialogButtonBox;
    // As the default button, Save As Text is what Enter chooses.
    QPushButton* save = buttons->addButton(QStringLiteral("&Save As Text"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(check_);
    lay->addWidget(buttons);
    setMinimumWidth(420);
}

// The box is read here, on the way out, so the caller sees dontShowAgain as 1 only when the user
// both ticked it and chose Save As Text.
void CTextFormatWarningDlg::accept() {
    dontShowAgain = check_->isChecked() ? 1 : 0;
    QDialog::accept();
}

CFileNewDlg::CFileNewDlg(int32_t fileFormat, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FileNewDlg"));
    setWindowTitle(QStringLiteral("File New"));
    auto* label = new QLabel(QStringLiteral("Open a new &file of type:"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("list1126"));
    list_->addItems({QStringLiteral("1. TAVRO Model (*.tv4)"), QStringLiteral("2. TAVRO Model (Text Only) (*.tvr)"),
                     QStringLiteral("3. TAVRO Data (*.tvd)"), QStringLiteral("4. TAVRO Command Script (*.tvs)")});
    label->setBuddy(list_);
    // The row shown first is the distance of fileFormat from 1: format 1 gives row 0, 0 and 2 give
    // row 1, 3 gives row 2, 4 gives row 3, -1 gives row 2; 5 gives 4, which is past the four rows.
    const int pre = std::abs(1 - fileFormat);
    // A row past the list leaves nothing current, and choice() then returns -1 until the user
    // picks a row.
    if (pre < list_->count()) list_->setCurrentRow(pre);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setEnabled(false);           // no help topics are installed
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(label);
    lay->addWidget(list_);
    lay->addWidget(buttons);
    resize(340, 200);
}

// A current item that is not selected counts as no choice, so OK with nothing selected yields -1
// rather than a stale row.
int32_t CFileNewDlg::choice() const {
    return list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
}

namespace {
// LineNumberBox - a line number as typed, whatever its size, so that OK can say when it is out
// of range; the arrows step within the lines there are.
class LineNumberBox : public QSpinBox {
public:
    // The range is 0..INT_MAX so that any number typed is kept as typed and CGoToLineDlg::accept
    // can refuse it with a message; lines_ is at least 1 so that the clamp below never gets an
    // upper bound under its lower one.
    explicit LineNumberBox(int32_t lines) : lines_(std::max(1, lines)) { setRange(0, INT_MAX); }
    void stepBy(int steps) override {
        // Arrows land inside the text's lines whatever was typed: with 10 lines, up from 0 gives 1
        // and up from 50 gives 10.
        setValue(std::clamp(value() + steps, 1, lines_));
        selectAll();
    }
protected:
    // Arrows are offered only while a step stays between 1 and lines_, so an out-of-range typed
    // value still shows the arrow back toward the range.
    StepEnabled stepEnabled() const override {
        StepEnabled on = StepNone;
        if (value() < lines_) on |= StepUpEnabled;
        if (value() > 1) on |= StepDownEnabled;
        return on;
    }
private:
    int32_t lines_;
};
}  // namespace

// An empty document still counts as one line, so the refusal below reads "between 1 and 1" rather
// than an empty range.
CGoToLineDlg::CGoToLineDlg(int32_t lineCount, QWidget* parent) : QDialog(parent), lines_(std::max(1, lineCount)) {
    setObjectName(QStringLiteral("GoToLineDlg"));
    setWindowTitle(QStringLiteral("Go To Line"));
    auto* label = new QLabel(QStringLiteral("Go to line number:"));
    spin_ = new LineNumberBox(lines_);
    spin_->setObjectName(QStringLiteral("edit1005"));
    spin_->setValue(1);
    label->setBuddy(spin_);
    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* topB = buttons->addButton(QStringLiteral("&Top"), QDialogButtonBox::ActionRole);
    QPushButton* bottomB = buttons->addButton(QStringLiteral("&Bottom"), QDialogButtonBox::ActionRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setEnabled(false);
    topB->setObjectName(QStringLiteral("top"));
    bottomB->setObjectName(QStringLiteral("bottom"));
    // Top and Bottom go straight through accept(), whose range check 1 and lines_ always pass.
    connect(topB, &QPushButton::clicked, this, [this] { spin_->setValue(1); accept(); });
    connect(bottomB, &QPushButton::clicked, this, [this] { spin_->setValue(lines_); accept(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToLineDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(spin_);
    left->addStretch(1);
    auto* lay = new QHBoxLayout(this);
    lay->addLayout(left, 1);
    lay->addWidget(buttons);
}

int32_t CGoToLineDlg::line() const { return spin_->value(); }

// showEvent - the number stands selected, so that the one typed replaces it.
void CGoToLineDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    spin_->setFocus(Qt::OtherFocusReason);
    spin_->selectAll();
}

// accept - a line that the text does not have is refused with the lines there are; the field
// stays open with its number selected.
void CGoToLineDlg::accept() {
    // interpretText commits a number still being typed; without it, value() would give the number
    // from before the typing. With 10 lines and 25 typed, the check below refuses 25.
    spin_->interpretText();
    if (line() < 1 || line() > lines_) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"),
                        QStringLiteral("Please enter an integer between 1 and %1.").arg(lines_), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("LineRangeBox"));
        // RunModal rather than exec, so that a test's modal hook can answer the warning.
        RunModal(box);
        spin_->setFocus(Qt::OtherFocusReason);
        spin_->selectAll();
        return;
    }
    QDialog::accept();
}

// Even-numbered pieces are the names and odd ones their patterns: "A (*.a)|*.a|B (*.b)|*.b||"
// splits into six pieces, gives "A (*.a)" and "B (*.b)", and skips the empty name at index 4; a
// last name with no pattern after it is dropped.
QStringList FilterPieces(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList named;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) continue;
        QString n = parts[i];
        n.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));   // every file, with a dot or not
        named << n;
    }
    return named;
}

namespace {
// The extension of a filter's pattern with its dot, when it is "*." and 1 to 3 letters.
QString patternExtension(const QString& named) {
    // Only the last parenthesised part counts: "Model (*.tv4)" gives ".tv4". "*.*", lists joined
    // by ";" and anything not starting "*." give an empty string, and so do "(*)" and extensions
    // outside the size check.
    const int open = named.lastIndexOf(QLatin1Char('(')), close = named.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return QString();
    const QString pat = named.mid(open + 1, close - open - 1);
    if (!pat.startsWith(QLatin1String("*.")) || pat == QLatin1String("*.*") || pat.contains(QLatin1Char(';')))
        return QString();
    const QString ext = pat.mid(1);
    // The size counts the dot, so 2 to 4 means 1 to 3 letters.
    return ext.size() >= 2 && ext.size() <= 4 ? ext : QString();
}
}  // namespace

CDocFileDialog::CDocFileDialog(bool open, const QString& title, const QString& path, const QStringList& filters,
                               int filterIndex, QWidget* parent)
    : QFileDialog(parent, title) {
    setObjectName(open ? QStringLiteral("FileOpenDlg") : QStringLiteral("FileSaveAsDlg"));
    // The name field looked up below as "fileNameEdit" is a child of Qt's own widget dialog, which
    // this option selects.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setNameFilters(filters);
    // An index outside the list leaves the dialog's first filter selected.
    if (filterIndex >= 0 && filterIndex < filters.size()) selectNameFilter(filters[filterIndex]);
    if (!path.isEmpty()) {
        const QFileInfo fi(path);
        // A bare name such as "model.tv4" keeps the dialog's current folder; a path with a slash,
        // even "./model.tv4", moves to its folder.
        if (fi.path() != QLatin1String(".") || path.contains(QLatin1Char('/'))) setDirectory(fi.absolutePath());
        selectFile(fi.fileName());
    }
    // Saved under a name without extension, the file takes the chosen type's.
    if (!open) {
        // The dot is dropped because setDefaultSuffix takes the suffix alone; a filter with no
        // usable extension clears the default suffix.
        auto suffix = [this](const QString& named) { setDefaultSuffix(patternExtension(named).mid(1)); };
        suffix(selectedNameFilter());
        connect(this, &QFileDialog::filterSelected, this, suffix);
    }
    // A change of type rewrites the extension of a name that has one.
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& named) {
        const QString ext = patternExtension(named);
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (ext.isEmpty() || !edit) return;
        const QString name = edit->text();
        // A name with quotes is left alone, so a quoted list of several files is not rewritten.
        if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\''))) return;
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // Nothing is rewritten when the name has no dot after its last slash, when its only dot
        // starts it (".cfg"), or when it ends in a dot. "dir/model.tvr" with "(*.tv4)" chosen
        // becomes "dir/model.tv4".
        if (dot <= slash + 1 || dot == name.size() - 1) return;
        edit->setText(name.left(dot) + ext);
    });
}

bool DoFileDialog(bool open, QString& path, const QString& title, int32_t helpContext, const QString& defaultExt,
                  int filterIndex, const QString& filter) {
    CDocFileDialog dlg(open, title, path, FilterPieces(filter), filterIndex,
                       theApp ? static_cast<QWidget*>(theApp->mainFrame()) : nullptr);
    dlg.helpContext = helpContext;
    // Set after construction, defaultExt overrides the suffix the constructor took from the first
    // selected filter; a later change of filter replaces it again.
    if (!defaultExt.isEmpty()) dlg.setDefaultSuffix(defaultExt);
    // On Cancel, or with no file chosen, path keeps the name it came in with.
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    path = dlg.selectedFiles().first();
    return true;
}

// The list is built once, on the first call, by the initialiser of a function-local static; the
// titles and texts are string literals, so their pointers stay valid for the program's life.
const std::vector<PasteFunctionGroup>& PasteFunctionGroups() {
    static const std::vector<PasteFunctionGroup> groups = [] {
        const std::vector<std::pair<const char*, std::vector<const char*>>> texts = {
            {"&Arithmetic", {"@ABS( x)", "@COS( x)", "@EXP( x)", "@FLOOR( x)", "@LGM( x)", "@LOG( x)",
                             "@SIGN( x)", "@SIN( x)", "@SMAX( x1, x2, ..., xn)", "@SMIN( x1, x2, ..., xn)",
                             "@TAN( x)"}},
            {"&Financial", {"@FPA( irate, n)", "@FPL( irate, n)"}},
            {"&Interface", {"@FILE( 'filename')", "@ODBC( 'data_source', 'table_name', 'column_name')",
                            "@OLE( 'spreadsheet_file', 'range_name')", "@POINTER( n)", "@TEXT( 'filename')"}},
            {"&Probability", {"@PBN( p, n, x)", "@PCX( n, x)", "@PEB( a, x)", "@PEL( a, x)", "@PFD( n, d, x)",
                              "@PFS( a, x, c)", "@PHG( pop, g, n, x)", "@PPL( a, x)", "@PPS( a, x)", "@PSL( x)",
                              "@PSN( x)", "@PTD( n, x)", "@QRAND( seed)", "@RAND( seed)"}},
            {"&Set", {"@IN( set_name, primitive_index_1)", "@INDEX( set_name, set_member)", "@SIZE( set_name)",
                      "@WRAP( index, limit)"}},
            {"Set &Looping", {"@FOR( set | cond: exp);", "@MAX( set | cond: exp);", "@MIN( set | cond: exp);",
                              "@SUM( set | cond: exp);"}},
            {"&Variable Domain", {"@BIN( variable);", "@BND( lower, variable, upper);", "@FREE( variable);",
                                  "@GIN( variable);"}},
            {"&Report", {"@DUAL( variable_or_row_name)", "@RANGED( variable_or_row_name)",
                         "@RANGEU( variable_or_row_name)", "@STATUS()"}},
            {"&Miscellaneous", {"@IF( logical_condition, true_result, false_result)", "@USER( arguments)",
                                "@WARN( 'text', logical_condition)"}},
        };
        std::vector<PasteFunctionGroup> g;
        // Ids are handed out in one run across all groups in order: Arithmetic's 11 items take
        // 41000..41010, Financial's two 41011 and 41012, and the 51 items end at 41050. An item
        // added to a group moves the id of every item after it.
        int32_t id = kPasteFunctionFirstId;
        for (const auto& [title, items] : texts) {
            PasteFunctionGroup grp{title, {}};
            for (const char* t : items) grp.items.push_back({id++, t});
            g.push_back(std::move(grp));
        }
        return g;
    }();
    return groups;
}
