// The options sheet "TAVRO Options" and the option snapshot it edits.
//
// The engine owns the parameter table; the front end reads it into a CTAVROTolerances snapshot
// (RETTOLS) and hands an edited snapshot back (RECTOLS). The sheet's seven pages share one page
// class that is driven by a table per page: which control edits which parameter, how the value
// is shown and stored, the spin step of a field, and the order in which the fields are checked.
#pragma once
#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <vector>
#include "core/config.h"

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QTabWidget;
class COptionsPropertySheet;

// ---- the snapshot -------------------------------------------------------------------------

// LoadTolerances - fills the snapshot from the engine (RETTOLS); without an engine it stays empty.
void LoadTolerances(CTAVROTolerances& t);
// StoreTolerances - the snapshot's values become the engine's parameter values (RECTOLS).
void StoreTolerances(CTAVROTolerances& t);
// RestoreDefaults - every value := its default; the engine is not involved.
void RestoreDefaults(CTAVROTolerances& t);
// FreshTolerances - a snapshot of the engine's values as they are now.
CTAVROTolerances FreshTolerances();

// Bounds of parameter k as the sheet checks them: the engine's own limits, so that the sheet
// accepts nothing that SET or the configuration reader would refuse.
int64_t TolIntLower(const CTAVROTolerances& t, int32_t k);
int64_t TolIntUpper(const CTAVROTolerances& t, int32_t k);
float TolRealLower(const CTAVROTolerances& t, int32_t k);
float TolRealUpper(const CTAVROTolerances& t, int32_t k);

// ---- option fields (optfields.cpp) --------------------------------------------------------

// IsNoneText - "", "NO", "NON" or "NONE" in any case, blanks around ignored.
bool IsNoneText(const QString& text);
// ParseOptionInt - a None text gives 0; trailing characters, a negative value or an overflow
// give error and -1.
int32_t ParseOptionInt(const QString& text, int32_t& isNone, int32_t& error);
// ParseOptionReal - a None text gives 0; trailing characters, a magnitude above 1e30 or a
// value that is not a number give error and -1; otherwise the value as a 4-byte real.
float ParseOptionReal(const QString& text, int32_t& isNone, int32_t& error);
// RealsDiffer - 0 for equal reals; against 0, 1 only above 1e-10 in magnitude.
int32_t RealsDiffer(float a, float b);

// IntOptionInRange, RealOptionInRange - the text is valid and lies within parameter k's bounds.
bool IntOptionInRange(const CTAVROTolerances& t, const QString& text, int32_t k);
bool RealOptionInRange(const CTAVROTolerances& t, const QString& text, int32_t k);

// ---- the page tables ----------------------------------------------------------------------

enum OptKind : int32_t {
    OPT_CHECK,      // check box: integer value 1 or 0
    OPT_COMBO,      // combo box: the selected index is the integer value
    OPT_RADIO,      // two radio buttons: the checked index is the integer value
    OPT_INT,        // integer edit field
    OPT_REAL,       // real edit field
    OPT_HURDLE,     // real value with its on/off flag: "None" is off
    OPT_ATTEMPTS,   // integer field with the words "Solver Decides" (0) and "Off" (1)
};

enum OptShow : int32_t {
    SHOW_NUMBER,    // always the number
    SHOW_NONE0,     // "None" when the value is 0
    SHOW_NONELE0,   // "None" when the value is 0 or less
};

enum OptFlag : int32_t {
    OPTF_REVERSE = 1,   // radio index = |1 - value|
    OPTF_DIGITS = 2,    // the edit control takes digits only
};

constexpr int32_t kNoNoneValue = -2147483647;   // a spin whose field always shows a number

// OptField - one control of a page. Controls are found by their id as object name.
struct OptField {
    int32_t id;             // control id (the first button of a radio group)
    OptKind kind;
    int32_t par;            // parameter number (1-based)
    const char* group;      // the frame it sits in; text after '#' is not shown
    const char* label;      // the caption (check box, radio) or the label in front of it
    const char* items;      // combo items / radio captions, separated by '|'
    OptShow show = SHOW_NUMBER;
    int32_t spin = 0;       // id of its spin control, 0 for none
    int32_t noneValue = kNoNoneValue;   // the spin value shown as "None"
    int32_t column = 0;     // 0 left, 1 right, 2 the full width below both
    int32_t flags = 0;
    int32_t id2 = 0;        // second radio button
};

struct OptPageDef {
    const char* className;
    const char* caption;
    int32_t templateId;
    std::vector<OptField> fields;
    std::vector<int32_t> checkOrder;   // the numeric fields in the order they are checked
    bool refillCombos = false;         // combo items are filled afresh on every initialisation
};

// ---- the pages ----------------------------------------------------------------------------

// COptionsPage - one tab of the sheet, built from its table.
class COptionsPage : public QWidget {
    Q_OBJECT
public:
    COptionsPage(const OptPageDef& def, COptionsPropertySheet* sheet);
    const OptPageDef& def() const { return def_; }
    QWidget* control(int32_t id) const;
    QString caption() const { return QString::fromLatin1(def_.caption); }

    void OnInitDialog();
    bool DiffersFrom(const CTAVROTolerances& t) const;
    void UpdateModified();
    void UpdateSaveState();
    void UpdateDefaultState();
    void OnFieldChange();
    QWidget* FindInvalidField() const;
    QString AllowedText(const QWidget* control) const;
    QWidget* ApplyToEngine();
    void StepSpinField(const OptField& f, int32_t delta);

    bool hasWindow() const { return inited_; }
    bool modified() const { return modified_; }
    void setModified(bool on);
    int32_t differsFromSaved = 0;
    int32_t differsFromDefaults = 0;

protected:
    virtual void AfterApply(const CTAVROTolerances&) {}
    virtual void AfterFieldChange() {}
    virtual void BeforeSpin(const OptField&) {}
    QString text(int32_t id) const;
    void setText(int32_t id, const QString& s);

private:
    void build();
    void show(const OptField& f, const CTAVROTolerances& t);
    bool differs(const OptField& f, const CTAVROTolerances& t) const;
    bool valid(const OptField& f, const CTAVROTolerances& t) const;
    void store(const OptField& f, CTAVROTolerances& t) const;
    int32_t index(const OptField& f) const;
    const OptField* field(int32_t id) const;
    void changed();

    OptPageDef def_;
    COptionsPropertySheet* sheet_;
    std::vector<QButtonGroup*> radios_;   // per field, null unless a radio group
    bool inited_ = false;
    bool modified_ = false;
    int quiet_ = 0;                       // >0 while the page changes its own controls
};

class COptInterfaceDlg : public COptionsPage {
    Q_OBJECT
public:
    explicit COptInterfaceDlg(COptionsPropertySheet* sheet);
protected:
    void AfterApply(const CTAVROTolerances& t) override;
};

class COptGeneralDlg : public COptionsPage {
    Q_OBJECT
public:
    explicit COptGeneralDlg(COptionsPropertySheet* sheet);
};

class COptLinearDlg : public COptionsPage {
    Q_OBJECT
public:
    explicit COptLinearDlg(COptionsPropertySheet* sheet);
};

class COptionsNlDlg : public COptionsPage {
    Q_OBJECT
public:
    explicit COptionsNlDlg(COptionsPropertySheet* sheet);
};

class COptIntegerDlg : public COptionsPage {
    Q_OBJECT
public:
    explicit COptIntegerDlg(COptionsPropertySheet* sheet);
};

class COptPreSolverDlg : public COptionsPage {
    Q_OBJECT
public:
    explicit COptPreSolverDlg(COptionsPropertySheet* sheet);
};

class COptGlobalDlg : public COptionsPage {
    Q_OBJECT
public:
    explicit COptGlobalDlg(COptionsPropertySheet* sheet);
protected:
    void AfterFieldChange() override;
    void BeforeSpin(const OptField& f) override;
};

// ---- the sheet ----------------------------------------------------------------------------

// COptionsPropertySheet - "TAVRO Options": the seven pages and the buttons Help, Cancel,
// Default, Save, Apply and OK.
class COptionsPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit COptionsPropertySheet(QWidget* parent = nullptr);
    ~COptionsPropertySheet() override;

    QTabWidget* tabs() const { return tabs_; }
    COptionsPage* page(int tab) const;            // by tab index
    QPushButton* button(int32_t id) const;        // 1 OK, 2 Cancel, 9 Help, 100, 101, 12321

    bool ApplyAllPages();
    void OnOK();
    bool OnSave();
    void OnDefault();
    void RefreshSaveButton();
    void RefreshDefaultButton();
    void RefreshApplyButton();

private:
    COptInterfaceDlg* interface_;
    COptGeneralDlg* general_;
    COptLinearDlg* linear_;
    COptionsNlDlg* nonlinear_;
    COptIntegerDlg* integer_;
    COptPreSolverDlg* presolver_;
    COptGlobalDlg* global_;
    QPushButton* default_;
    QPushButton* save_;
    QPushButton* ok_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QPushButton* help_;
    QTabWidget* tabs_;
    std::vector<COptionsPage*> members_;          // member order
};
