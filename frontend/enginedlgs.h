// The small modal dialogs that the engine's call-backs open: More (paging), Pause, the
// prompt for a line of text, the warning, and the run-time input of one value.
#pragma once
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;

// CPlacedDlg - a dialog that remembers where the user left it: pressing its button stores
// the placement, and every later opening restores it.
class CPlacedDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPlacedDlg(QWidget* parent) : QDialog(parent) {}
    bool placementSaved() const { return placementSaved_; }
    void accept() override;
protected:
    void showEvent(QShowEvent* e) override;
private:
    bool placementSaved_ = false;
    QByteArray placement_;
};

// CMoreDlg - "TAVRO" with one button "...&More...": the engine's paged output goes on.
class CMoreDlg : public CPlacedDlg {
    Q_OBJECT
public:
    explicit CMoreDlg(QWidget* parent);
};

// CPauseDlg - "TAVRO Pause": the text of the PAUSE command and "...&Resume...".
class CPauseDlg : public CPlacedDlg {
    Q_OBJECT
public:
    explicit CPauseDlg(QWidget* parent);
    QString text() const { return text_; }
    void setText(const QString& t);
private:
    QString text_;
    QLabel* label_;
};

// The two that live as long as the main frame; null before it exists.
CMoreDlg* MoreDialog();
CPauseDlg* PauseDialog();

// CResponseDlg - "TAVRO": the engine's prompt and an answer of at most 199 characters.
class CResponseDlg : public QDialog {
    Q_OBJECT
public:
    CResponseDlg(const QString& prompt, QWidget* parent);
    QString prompt, answer;
    QLineEdit* edit() const { return edit_; }
    void accept() override;
private:
    QLineEdit* edit_;
};

// CWarningDlg - "TAVRO Warning": OK goes on, "&Cancel" cancels.
class CWarningDlg : public QDialog {
    Q_OBJECT
public:
    CWarningDlg(const QString& text, QWidget* parent);
    QString text;
};

// CRuntimeInputDlg - "TAVRO Runtime Input": one real value for the item named.
class CRuntimeInputDlg : public QDialog {
    Q_OBJECT
public:
    CRuntimeInputDlg(const QString& prompt, const QString& itemName, QWidget* parent);
    QString prompt, itemName;
    double value = 0.0;
    QLineEdit* edit() const { return edit_; }
    void accept() override;
private:
    QLineEdit* edit_;
};
