// The engine's small dialogs.
#include "enginedlgs.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "app.h"
#include "dialogs.h"
#include "mainframe.h"

namespace {
// buttons - a button box with the given OK text and, when asked, "&Cancel".
QDialogButtonBox* buttons(QDialog* d, const QString& okText, bool withCancel) {
    // Builds the box for the engine dialogs: the OK button takes the accept role and is made the
    // default, so Enter closes the dialog as accepted; the optional "&Cancel" maps to reject, so
    // the caller gets QDialog::Rejected.
    auto* b = new QDialogButtonBox;
    QPushButton* ok = b->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    if (withCancel) b->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}
// Dialogs are parented to the main frame; with no application object this yields null, and
// MoreDialog and PauseDialog then create nothing.
QWidget* frame() { return theApp ? static_cast<QWidget*>(theApp->mainFrame()) : nullptr; }
}  // namespace

// Placement is stored only here, so closing with Escape (a reject) keeps whatever placement an
// earlier accept stored.
void CPlacedDlg::accept() {
    placement_ = saveGeometry();
    placementSaved_ = true;
    QDialog::accept();
}

// Geometry is restored before the base show handler so the dialog appears where it was last
// accepted; until the first accept the flag is false and the default placement is used.
void CPlacedDlg::showEvent(QShowEvent* e) {
    if (placementSaved_) restoreGeometry(placement_);
    QDialog::showEvent(e);
}

CMoreDlg::CMoreDlg(QWidget* parent) : CPlacedDlg(parent) {
    setObjectName(QStringLiteral("MoreDlg"));
    setWindowTitle(QStringLiteral("TAVRO"));
    (new QVBoxLayout(this))->addWidget(buttons(this, QStringLiteral("...&More..."), false));
}

CPauseDlg::CPauseDlg(QWidget* parent) : CPlacedDlg(parent) {
    setObjectName(QStringLiteral("PauseDlg"));
    setWindowTitle(QStringLiteral("TAVRO Pause"));
    setMinimumWidth(340);
    auto* lay = new QVBoxLayout(this);
    label_ = new QLabel;
    label_->setObjectName(QStringLiteral("text"));
    label_->setWordWrap(true);
    lay->addWidget(label_);
    lay->addWidget(buttons(this, QStringLiteral("...&Resume..."), false));
}

// The text is kept in text_ so text() answers without reading the label; adjustSize afterwards
// lets the dialog grow or shrink around the newly wrapped text.
void CPauseDlg::setText(const QString& t) {
    text_ = t;
    label_->setText(t);
    adjustSize();
}

// A QPointer becomes null when its dialog is destroyed, for example together with its parent
// frame, so the next call creates a fresh one; before the frame exists the result is null.
CMoreDlg* MoreDialog() {
    static QPointer<CMoreDlg> dlg;
    if (!dlg && frame()) dlg = new CMoreDlg(frame());
    return dlg;
}

CPauseDlg* PauseDialog() {
    static QPointer<CPauseDlg> dlg;
    if (!dlg && frame()) dlg = new CPauseDlg(frame());
    return dlg;
}

CResponseDlg::CResponseDlg(const QString& p, QWidget* parent) : QDialog(parent), prompt(p) {
    setObjectName(QStringLiteral("ResponseDlg"));
    setWindowTitle(QStringLiteral("TAVRO"));
    setMinimumWidth(340);
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(prompt);
    label->setObjectName(QStringLiteral("prompt"));
    lay->addWidget(label);
    edit_ = new QLineEdit;
    // The edit refuses input past 199 characters, and accept cuts to the same limit again, so
    // answer never exceeds it.
    edit_->setMaxLength(199);
    lay->addWidget(edit_);
    lay->addWidget(buttons(this, QStringLiteral("OK"), true));
}

void CResponseDlg::accept() {
    // answer is written only on accept; a rejected dialog leaves it as it was, empty for a new
    // dialog.
    answer = edit_->text().left(199);
    QDialog::accept();
}

CWarningDlg::CWarningDlg(const QString& t, QWidget* parent) : QDialog(parent), text(t) {
    setObjectName(QStringLiteral("WarningDlg"));
    setWindowTitle(QStringLiteral("TAVRO Warning"));
    setMinimumWidth(340);
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("text"));
    label->setWordWrap(true);
    lay->addWidget(label);
    lay->addWidget(buttons(this, QStringLiteral("OK"), true));
}

CRuntimeInputDlg::CRuntimeInputDlg(const QString& p, const QString& name, QWidget* parent)
    : QDialog(parent), prompt(p), itemName(name) {
    setObjectName(QStringLiteral("RuntimeInputDlg"));
    setWindowTitle(QStringLiteral("TAVRO Runtime Input"));
    setMinimumWidth(300);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(prompt));
    auto* item = new QLabel(itemName);
    item->setObjectName(QStringLiteral("item"));
    lay->addWidget(item);
    // The field starts as "0", all selected, so the first keystroke replaces it.
    edit_ = new QLineEdit(QStringLiteral("0"));
    edit_->selectAll();
    lay->addWidget(edit_);
    lay->addWidget(buttons(this, QStringLiteral("OK"), true));
}

// accept - the standard numeric check: a text that is no real number keeps the dialog open.
void CRuntimeInputDlg::accept() {
    bool ok = false;
    // The C locale fixes '.' as the decimal point whatever the user's locale, and trimming lets
    // surrounding spaces through: " 1e3 " gives 1000, while "abc" sets ok to false.
    const double d = QLocale::c().toDouble(edit_->text().trimmed(), &ok);
    if (!ok) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"), QStringLiteral("Please enter a number."),
                        QMessageBox::Ok, this);
        // The warning runs modally over this dialog; focus then goes back to the edit so the entry
        // can be corrected, and value is left untouched.
        RunModal(box);
        edit_->setFocus();
        return;
    }
    // value changes only when the text parsed as a number.
    value = d;
    QDialog::accept();
}
