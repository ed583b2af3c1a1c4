// The front end's dialogs: the error dialog, the log-file dialog, and the modal runner that
// every dialog goes through (so a test can answer it).
#pragma once
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QCheckBox;
class QScrollArea;

// RunModal - shows a dialog modally and returns its result. With a modal hook set (tests),
// the hook answers instead of the user.
using ModalHook = std::function<int(QDialog&)>;
void SetModalHook(ModalHook hook);
int RunModal(QDialog& dlg);
// ProgramPrinter - the printer that Print Setup sets up and every printing uses.
class QPrinter;
QPrinter& ProgramPrinter();

// DialogFrame - a dialog's frame has a title and a close button, no minimise or maximise
// button (FitDialog does it before the dialog is first shown).
void DialogFrame(QWidget& dlg);
// FitDialog - size and place a dialog so that all of it shows (RunModal does it).
void FitDialog(QDialog& dlg);
QPoint DialogPosition(QSize dialog, const QRect& over, const QRect& screen);
// A dialog with this property set opens beside the window it belongs to, not over it (a box
// that answers a dialog the user goes on typing into).
constexpr char kOpenBeside[] = "openBeside";
QPoint BesidePosition(QSize dialog, const QRect& beside, const QRect& screen);

// MarkedLine - where a message shows a line of the model with a "^" under one of its
// characters: the line's index (-1 when the message shows none), the length of the line
// number before it ("   4] "), and the column of the mark.
struct MarkedLine {
    qsizetype line = -1;
    qsizetype prefix = 0;
    qsizetype mark = 0;
};
// FindMarkedLine - the last such line of a message's lines.
MarkedLine FindMarkedLine(const QStringList& lines);
// MessageLines - a message's text cut at its line ends of any kind.
QStringList MessageLines(const QString& text);

// CErrorMessageDlg - "TAVRO Error Message": the error number and its text.
class CErrorMessageDlg : public QDialog {
    Q_OBJECT
public:
    CErrorMessageDlg(int32_t number, const QString& text, QWidget* parent = nullptr);
    int32_t number() const { return number_; }
    QString text() const { return text_; }
    static int32_t HelpContext(int32_t number);
protected:
    void showEvent(QShowEvent* e) override;
private:
    int32_t number_;
    QString text_;
    QScrollArea* lineScroll_ = nullptr;     // the model line with its "^", when the text shows one
    int markX_ = 0;                         // where the "^" stands in it
};

// ShowErrorDialog - the modal error dialog over the main frame.
void ShowErrorDialog(int32_t number, const QString& text);

// CLogFileDialog - the Log Output command's save dialog with "&Echo to screen" and
// "&Append output"; the boxes start from and are stored back into the application's flags.
class CLogFileDialog : public QFileDialog {
    Q_OBJECT
public:
    CLogFileDialog(bool& echo, bool& append, QWidget* parent = nullptr);
    QCheckBox* echoBox() const { return echoBox_; }
    QCheckBox* appendBox() const { return appendBox_; }
    void accept() override;
private:
    bool& echo_;
    bool& append_;
    QCheckBox* echoBox_;
    QCheckBox* appendBox_;
};
