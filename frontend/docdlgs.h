// The dialogs of the text documents: the text-format warning of Save As, File New, Go To
// Line, the common file dialog, and the Paste Function templates.
#pragma once
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

class QCheckBox;
class QListWidget;
class QSpinBox;

// CTextFormatWarningDlg - "Text Format Warning": Save As Text (accepted) or Cancel.
class CTextFormatWarningDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTextFormatWarningDlg(QWidget* parent = nullptr);
    int32_t dontShowAgain = 0;         // the check box, read by Save As Text
    QCheckBox* checkBox() const { return check_; }
    void accept() override;
private:
    QCheckBox* check_;
};

// CFileNewDlg - "File New": the type of the new window; choice() is 0..3, or -1.
class CFileNewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFileNewDlg(int32_t fileFormat, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    int32_t choice() const;
private:
    QListWidget* list_;
};

// CGoToLineDlg - "Go To Line": a line number from 1 to the line count; OK refuses any other.
class CGoToLineDlg : public QDialog {
    Q_OBJECT
public:
    CGoToLineDlg(int32_t lineCount, QWidget* parent = nullptr);
    QSpinBox* spin() const { return spin_; }
    int32_t lineCount() const { return lines_; }
    int32_t line() const;
    void accept() override;
protected:
    void showEvent(QShowEvent* e) override;
private:
    int32_t lines_;
    QSpinBox* spin_;
};

// CDocFileDialog - the common Open and Save As dialog: a change of file type rewrites the
// extension of the name typed.
class CDocFileDialog : public QFileDialog {
    Q_OBJECT
public:
    CDocFileDialog(bool open, const QString& title, const QString& path, const QStringList& filters,
                   int filterIndex, QWidget* parent = nullptr);
    int32_t helpContext = 0;
};

// FilterPieces - "A (*.a)|*.a|B (*.b)|*.b||" as the dialog's list of named filters.
QStringList FilterPieces(const QString& filter);

// DoFileDialog - true when the user confirmed; path is the proposed and then the chosen name.
bool DoFileDialog(bool open, QString& path, const QString& title, int32_t helpContext, const QString& defaultExt,
                  int filterIndex, const QString& filter);

// The Paste Function submenu: (group, items) with each item's command id and text. The ids
// run from kPasteFunctionFirstId in a block of their own, clear of every other command's id.
constexpr int32_t kPasteFunctionFirstId = 41000;
struct PasteFunctionItem { int32_t id; const char* text; };
struct PasteFunctionGroup { const char* title; std::vector<PasteFunctionItem> items; };
const std::vector<PasteFunctionGroup>& PasteFunctionGroups();
