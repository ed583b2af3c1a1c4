// The spreadsheet export dialogs and their link list: each link names a model variable and the
// spreadsheet range that receives its values.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class CTextDoc;
class QComboBox;
class QLineEdit;
class QListWidget;

// CExportList - the links of an export: variables and ranges in step.
class CExportList {
public:
    QStringList variables;
    QStringList ranges;
    QString separator = QStringLiteral("->");

    static QString FormatLink(QString& variable, QString& range);
    static bool ParseLink(const QString& link, QString& variable, QString& range);
    void FillListBox(QListWidget* box) const;
    void LoadFromListBox(const QListWidget* box);
    void Assign(const CExportList& other);
    int32_t GetCount() const { return static_cast<int32_t>(variables.size()); }
    bool Pack(char*& variableChars, int32_t*& variableEnds, char*& rangeChars, int32_t*& rangeEnds) const;
};

// ExportBeeps - how often link editing has beeped (an unusable, duplicate or missing link).
int ExportBeeps();

// COleExcelExportDlg - "OLE Direct Export to Excel": one workbook, ranges listed from it.
class COleExcelExportDlg : public QDialog {
    Q_OBJECT
public:
    explicit COleExcelExportDlg(QWidget* parent = nullptr);
    int DoModal();
    CExportList list;
    QString workbook, range, variable;
    QLineEdit* workbookEdit() const { return workbook_; }
    QComboBox* rangeBox() const { return range_; }
    QComboBox* variableBox() const { return variable_; }
    QListWidget* linkBox() const { return links_; }
    void OnAdd();
    void OnDelete();
    void OnClear();
    void OnBrowse();
    void FillRangeNames();
    void accept() override;
private:
    void OnInitDialog();
    void ReadControls();
    void OnSelectionChange();
    QLineEdit* workbook_;
    QComboBox *range_, *variable_;
    QListWidget* links_;
};

// CExportFileDlg - "Export to Spreadsheet File": a template and an output workbook, ranges
// typed by hand.
class CExportFileDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExportFileDlg(QWidget* parent = nullptr);
    int DoModal();
    CExportList list;
    QString outputWorkbook, templateWorkbook, variable, range;
    QLineEdit* outputEdit() const { return output_; }
    QLineEdit* templateEdit() const { return template_; }
    QComboBox* variableBox() const { return variable_; }
    QLineEdit* rangeEdit() const { return range_; }
    QListWidget* linkBox() const { return links_; }
    void OnAdd();
    void OnDelete();
    void OnClear();
    void accept() override;
private:
    void OnInitDialog();
    void ReadControls();
    void OnSelectionChange();
    void Browse(QLineEdit* field);
    QLineEdit *output_, *template_, *range_;
    QComboBox* variable_;
    QListWidget* links_;
};

// What a model document keeps for its exports between uses.
struct ExportSettings {
    QString workbook;
    CExportList links;
    QString templateWorkbook, outputWorkbook;
    CExportList fileLinks;
};
ExportSettings& ExportSettingsOf(CTextDoc* doc);

// The export commands of a model window.
void OnOleExcelExport(CTextDoc* doc);
void OnExportFile(CTextDoc* doc);
