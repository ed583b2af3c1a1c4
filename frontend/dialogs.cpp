// The front end's dialogs.
#include "dialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <QTreeView>
#include <QVBoxLayout>
#include "app.h"
#include "statuswnd.h"
#include "mainframe.h"

namespace {
ModalHook& hook() { static ModalHook h; return h; }
}

void SetModalHook(ModalHook h) { hook() = std::move(h); }

// RunModal - the hook's answer in tests, the user's otherwise.
// A hidden server asks nobody: every dialog is answered as if cancelled, unseen.
int RunModal(QDialog& dlg) {
    if (theApp && theApp->unattended()) return QDialog::Rejected;
    FitDialog(dlg);
    // The solver's clock counts the solve, not the time a box waits for its reader.
    struct CountOut {
        const int64_t from = CSolverStatusDlg::ClockMs();
        ~CountOut() { CSolverStatusDlg::CountOutModalTime(CSolverStatusDlg::ClockMs() - from); }
    } countOut;
    if (hook()) return hook()(dlg);
    return dlg.exec();
}

QPrinter& ProgramPrinter() {
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);   // lives as long as the program
    return *printer;
}

// DialogPosition - the top left corner that centres a dialog over a window, moved as little as
// needed to keep it on the screen (its top left corner first when it is larger than that).
QPoint DialogPosition(QSize dialog, const QRect& over, const QRect& screen) {
    QRect r(QPoint(0, 0), dialog);
    r.moveCenter(over.center());
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r.topLeft();
}

void DialogFrame(QWidget& dlg) {
    if (dlg.isVisible()) return;
    const Qt::WindowFlags want = (dlg.windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint |
                                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dlg.windowFlags() != want) dlg.setWindowFlags(want);
}

// FitDialog - a file dialog gets room for its columns; every dialog opens centred over the
// window it belongs to, on the screen.
void FitDialog(QDialog& dlg) {
    DialogFrame(dlg);
    // Lists that pick one item show the whole of their longest item; a print dialog is wide
    // enough for its printer's name and the path of its output file.
    for (QComboBox* c : dlg.findChildren<QComboBox*>()) c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (qobject_cast<QPrintDialog*>(&dlg)) {
        dlg.layout() ? dlg.layout()->activate() : false;
        dlg.resize(dlg.sizeHint().expandedTo(QSize(dlg.fontMetrics().averageCharWidth() * 80, 0)));
    }
    if (auto* f = qobject_cast<QFileDialog*>(&dlg)) {
        f->resize(f->size().expandedTo(QSize(860, 520)));
        if (auto* tree = f->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            const int widths[] = {360, 90, 110, 170};   // name, size, type, date modified
            for (int i = 0; i < 4; ++i) tree->header()->resizeSection(i, widths[i]);
        }
    }
    QWidget* over = dlg.parentWidget() ? dlg.parentWidget()->window() : (theApp ? theApp->mainFrame() : nullptr);
    if (!over || !over->isVisible()) return;
    const QSize size = dlg.testAttribute(Qt::WA_Resized) ? dlg.size() : dlg.sizeHint().expandedTo(dlg.minimumSizeHint());
    const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : over->frameGeometry();
    if (dlg.property(kOpenBeside).toBool()) dlg.move(BesidePosition(size, over->frameGeometry(), room));
    else dlg.move(DialogPosition(size, over->frameGeometry(), room));
}

// BesidePosition - the top left corner of a dialog right of a window, else left of it, below
// or above it, level with its top (or its left edge); centred over it when the screen has no
// room beside it.
QPoint BesidePosition(QSize dialog, const QRect& beside, const QRect& screen) {
    constexpr int gap = 8;
    const QPoint places[] = {{beside.right() + 1 + gap, beside.top()}, {beside.left() - gap - dialog.width(), beside.top()},
                             {beside.left(), beside.bottom() + 1 + gap}, {beside.left(), beside.top() - gap - dialog.height()}};
    for (QPoint at : places) {
        // slide along the window's side to stay on the screen, never onto the window
        QRect r(at, dialog);
        if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
        if (r.right() > screen.right() && at.y() != beside.top()) r.moveRight(screen.right());
        if (r.top() < screen.top()) r.moveTop(screen.top());
        if (r.left() < screen.left() && at.y() != beside.top()) r.moveLeft(screen.left());
        if (screen.contains(r) && !r.intersects(beside)) return r.topLeft();
    }
    return DialogPosition(dialog, beside, screen);
}

QStringList MessageLines(const QString& text) {
    static const QRegularExpression ends(QStringLiteral("\r\n|\r|\n"));
    return text.split(ends);
}

// FindMarkedLine - the model line shows its number and "] " first; the mark stands alone on
// the next line.
MarkedLine FindMarkedLine(const QStringList& lines) {
    static const QRegularExpression mark(QStringLiteral("^ *\\^$")), shown(QStringLiteral("^ *\\d+\\] "));
    for (qsizetype i = lines.size() - 1; i >= 1; --i) {
        if (!mark.match(lines[i]).hasMatch()) continue;
        const QRegularExpressionMatch m = shown.match(lines[i - 1]);
        if (m.hasMatch()) return {i - 1, m.capturedEnd(), lines[i].indexOf(QLatin1Char('^'))};
    }
    return {};
}

CErrorMessageDlg::CErrorMessageDlg(int32_t number, const QString& text, QWidget* parent)
    : QDialog(parent), number_(number), text_(text) {
    setObjectName(QStringLiteral("ErrorMessageDlg"));
    setWindowTitle(QStringLiteral("TAVRO Error Message"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* codeBox = new QGroupBox(QStringLiteral("Error Code:"));
    auto* code = new QLabel(QString::number(number));
    code->setObjectName(QStringLiteral("code"));
    code->setFont(fixed);
    (new QVBoxLayout(codeBox))->addWidget(code);
    auto* textBox = new QGroupBox(QStringLiteral("Error Text:"));
    auto label = [&fixed](const QString& t, const QString& name) {
        auto* l = new QLabel(t);
        l->setObjectName(name);
        l->setFont(fixed);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    // The text as wide as its longest line and as tall as all of it, within the screen; its
    // lines wrap. A model line that the text shows with a "^" under it keeps its two lines as
    // they are, so that the mark stays under its character, and scrolls sideways when it is
    // wider than the room, opening with the mark in view. A text taller than the room scrolls.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int maxWidth = room.width() * 3 / 4, maxHeight = room.height() * 3 / 5;
    const QStringList lines = MessageLines(text);
    const MarkedLine marked = FindMarkedLine(lines);
    const qsizetype proseEnd = marked.line >= 0 ? marked.line : lines.size();
    const QFontMetrics metrics(fixed);
    int widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (i < proseEnd || i >= proseEnd + 2) widest = std::max(widest, metrics.horizontalAdvance(lines[i]));
    const int proseWidth = std::clamp(widest + 8, 400, maxWidth);
    auto* body = new QWidget;
    auto* bodyLay = new QVBoxLayout(body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    bodyLay->setSpacing(0);
    int bodyHeight = 0;
    auto prose = [&](const QStringList& part, const QString& name) {
        if (part.isEmpty()) return;
        QLabel* l = label(part.join(QLatin1Char('\n')), name);
        l->setWordWrap(true);
        l->setMinimumWidth(proseWidth);
        const int h = l->heightForWidth(proseWidth);
        l->setMinimumHeight(h);
        bodyHeight += h;
        bodyLay->addWidget(l);
    };
    prose(lines.mid(0, proseEnd), QStringLiteral("text"));
    if (marked.line >= 0) {
        QLabel* shown = label(lines.mid(marked.line, 2).join(QLatin1Char('\n')), QStringLiteral("line"));
        const int width = std::max(metrics.horizontalAdvance(lines[marked.line]), metrics.horizontalAdvance(lines[marked.line + 1])) + 8;
        lineScroll_ = new QScrollArea;
        lineScroll_->setObjectName(QStringLiteral("lineScroll"));
        lineScroll_->setFrameShape(QFrame::NoFrame);
        lineScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lineScroll_->setWidget(shown);
        shown->resize(width, shown->sizeHint().height());
        const int bar = width > proseWidth ? lineScroll_->horizontalScrollBar()->sizeHint().height() : 0;
        lineScroll_->setFixedHeight(shown->height() + bar);
        lineScroll_->setMinimumWidth(std::min(width, maxWidth));
        markX_ = metrics.horizontalAdvance(QString(marked.mark, QLatin1Char(' ')));
        bodyHeight += lineScroll_->height();
        bodyLay->addWidget(lineScroll_);
        prose(lines.mid(marked.line + 2), QStringLiteral("after"));
    }
    bodyLay->addStretch(1);
    auto* textLay = new QVBoxLayout(textBox);
    if (bodyHeight > maxHeight) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(body);
        scroll->setMinimumSize(body->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(), maxHeight);
        textLay->addWidget(scroll);
    } else {
        textLay->addWidget(body);
    }
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* explain = buttons->addButton(QStringLiteral("&Explain"), QDialogButtonBox::HelpRole);
    explain->setEnabled(false);               // no help topics are installed
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(codeBox);
    lay->addWidget(textBox, 1);
    lay->addWidget(buttons);
    resize(sizeHint().expandedTo(QSize(460, 220)));
}

// showEvent - a model line that scrolls opens with its "^" in view.
void CErrorMessageDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (lineScroll_) lineScroll_->ensureVisible(markX_, 0, lineScroll_->viewport()->width() / 3, 0);
}

// HelpContext - the help topic of an error number.
int32_t CErrorMessageDlg::HelpContext(int32_t n) {
    if (n <= 1000) return n + 668;
    if (n == 9999) return 916;
    return n - 100;
}

// ShowErrorDialog - the toolbar waits while the dialog is up.
void ShowErrorDialog(int32_t number, const QString& text) {
    CMainFrame* frame = theApp ? theApp->mainFrame() : nullptr;
    if (frame) frame->SetToolbarIndeterminate(true);
    CErrorMessageDlg dlg(number, text, frame);
    RunModal(dlg);
    if (frame) frame->SetToolbarIndeterminate(false);
}

CLogFileDialog::CLogFileDialog(bool& echo, bool& append, QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Log Output..."), QString(), QStringLiteral("All Files (*)")),
      echo_(echo), append_(append) {
    setObjectName(QStringLiteral("LogFileDialog"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    echoBox_ = new QCheckBox(QStringLiteral("&Echo to screen"));
    appendBox_ = new QCheckBox(QStringLiteral("&Append output"));
    echoBox_->setChecked(echo);
    appendBox_->setChecked(append);
    // Appending to a file is not overwriting it: the overwrite question follows the box.
    connect(appendBox_, &QCheckBox::toggled, this,
            [this](bool on) { setOption(QFileDialog::DontConfirmOverwrite, on); });
    setOption(QFileDialog::DontConfirmOverwrite, append);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(echoBox_, row, 0, 1, 2);
        grid->addWidget(appendBox_, row, 2, 1, 2);
    }
}

void CLogFileDialog::accept() {
    echo_ = echoBox_->isChecked();
    append_ = appendBox_->isChecked();
    QFileDialog::accept();
}
