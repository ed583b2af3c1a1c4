// Small dialogs of the front end: the database user, the MPS file dialog, the formulation
// rows of Look, the tiling style, and the Find and Replace windows.
#pragma once
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;

// CDbUserDlg - "Database User Info": the user id and password of the database link, read
// from the engine when made and handed back on OK.
class CDbUserDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDbUserDlg(QWidget* parent);
    QString userId, password;
    void SaveData();                          // the controls into the members (data exchange)
    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return pwd_; }
    void accept() override;
private:
    QLineEdit* user_;
    QLineEdit* pwd_;
};

// CMPSFileDialog - "Import MPS File...": an open dialog with the "Fixed" and "Free" formats;
// the choice starts from and goes back to the application's flag.
class CMPSFileDialog : public QFileDialog {
    Q_OBJECT
public:
    CMPSFileDialog(bool& fixed, QWidget* parent);
    void SaveData();
    QRadioButton* fixedButton() const { return fixedBtn_; }
    QRadioButton* freeButton() const { return freeBtn_; }
    void accept() override;
private:
    bool& fixed_;
    QRadioButton* fixedBtn_;
    QRadioButton* freeBtn_;
};

// CViewFormulationDlg - "View Formulation": all rows or a range of them.
class CViewFormulationDlg : public QDialog {
    Q_OBJECT
public:
    explicit CViewFormulationDlg(QWidget* parent);
    int32_t firstRow = 1, lastRow = 1, rowsChoice = 0;   // rows choice 0 all, 1 selected
    void OnInitDialog(int32_t lines);
    void SaveData();
    void UpdateEnabling();
    QRadioButton* allButton() const { return all_; }
    QRadioButton* selectedButton() const { return selected_; }
    QSpinBox* firstSpin() const { return first_; }
    QSpinBox* lastSpin() const { return last_; }
    void accept() override;
private:
    QRadioButton* all_;
    QRadioButton* selected_;
    QGroupBox* group_;
    QSpinBox* first_;
    QSpinBox* last_;
    QLabel* firstLabel_;
    QLabel* lastLabel_;
};

// CTileWindowsDlg - "Tile Windows": style 0 horizontal, 1 vertical.
class CTileWindowsDlg : public QDialog {
    Q_OBJECT
public:
    CTileWindowsDlg(int32_t style, QWidget* parent);
    int32_t style;
    void SaveData();
    QRadioButton* horizontalButton() const { return horizontal_; }
    QRadioButton* verticalButton() const { return vertical_; }
    void accept() override;
private:
    QRadioButton* horizontal_;
    QRadioButton* vertical_;
};

// CSelectWindowDlg - "Select Window": every child window by title; choice() is the row
// chosen, or -1.
class CSelectWindowDlg : public QDialog {
    Q_OBJECT
public:
    CSelectWindowDlg(const QStringList& titles, int active, QWidget* parent);
    QListWidget* list() const { return list_; }
    int choice() const;
private:
    QListWidget* list_;
};

// CFindReplaceDlg - the modeless "Find" and "Replace" windows: they search the active text
// window from its caret on, wrapping round at the end. At most one is open.
class CFindReplaceDlg : public QDialog {
    Q_OBJECT
public:
    static CFindReplaceDlg* Open(bool replace, QWidget* parent);   // shown and active
    QLineEdit* findEdit() const { return find_; }
    QLineEdit* replaceEdit() const { return with_; }
    QCheckBox* caseBox() const { return case_; }
    bool FindNext();          // false, after saying so, when the text is not there
    void ReplaceOne();        // the selection when it is the text found, then the next one
    int ReplaceAll();         // the number replaced
private:
    CFindReplaceDlg(bool replace, QWidget* parent);
    bool matches(const QString& selected) const;
    QLineEdit* find_;
    QLineEdit* with_ = nullptr;
    QCheckBox* case_;
};
