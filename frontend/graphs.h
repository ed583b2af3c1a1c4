// Graphs of solution values and the windows that show graphics: the Solution dialog, the
// graphic document of graph and matrix-picture windows, their frame, and CGraph, the chart
// object over the charting kit (gskit, drawn with Qt Charts).
#pragma once
#include <QDialog>
#include <QMdiSubWindow>
#include <QObject>
#include <QString>
#include <cstdint>

class CGraphicView;
class CTextDoc;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

// CSolutionGraphDlg - "Solution Report or Graph": a text report or a graph of one attribute or
// row family. One lives in each model document, so its choices are remembered.
class CSolutionGraphDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSolutionGraphDlg(QWidget* parent = nullptr);
    int DoModal();

    double upperBound, lowerBound;
    QString noneWord = QStringLiteral("None");
    QString name;
    int32_t nonzerosOnly = 0;
    QString headerText;
    int32_t outputType = 0;        // 0 text, 1 graph
    int32_t graphType = 0;         // 0 bar, 1 line, 2 pie
    int32_t valueKind = 0;         // 0 primal, 1 dual
    int32_t includeLabels = 1;
    QString lowerText = QStringLiteral("None"), upperText = QStringLiteral("None");

    QComboBox* nameBox() const { return nameBox_; }
    QLineEdit* lowerEdit() const { return lowerEdit_; }
    QLineEdit* upperEdit() const { return upperEdit_; }
    QButtonGroup* outputGroup() const { return output_; }
    QButtonGroup* typeGroup() const { return type_; }
    QButtonGroup* valueGroup() const { return values_; }
    QCheckBox* labelsBox() const { return labels_; }
    QCheckBox* nonzerosBox() const { return nonzeros_; }
    QLineEdit* headerEdit() const { return header_; }
    void accept() override;
private:
    void OnInitDialog();
    void EnableGraphControls();
    bool ReadBound(QLineEdit* edit, bool lower, double& value);
    QComboBox* nameBox_;
    QCheckBox* nonzeros_;
    QLineEdit* header_;
    QButtonGroup *output_, *type_, *values_;
    QCheckBox* labels_;
    QLineEdit *lowerEdit_, *upperEdit_;
    QList<QWidget*> graphControls_;
};

// CSolutionGraphDlg of a model document (kept until the document goes).
CSolutionGraphDlg& SolutionDialogOf(CTextDoc* doc);

// CGraphicDoc - the document of graph (kind 12) and matrix-picture (kind 13) windows; never
// saved and never asks to save.
class CGraphicDoc : public QObject {
    Q_OBJECT
public:
    int32_t kind = 0;
    QString baseTitle;
    QString path;
    QString title;
    bool modified = false;
    bool IsModified() const { return modified; }
    void SetModifiedFlag(bool on) { modified = on; }
    void UpdateTitle();
    // FollowTitleOf - titled after the model window, as its reports are (CTextDoc).
    void FollowTitleOf(CTextDoc* source);
    int32_t number = 1;                // above 1: " (n)" tells windows of one title apart
    CGraphicView* view = nullptr;
    QMdiSubWindow* frame = nullptr;
};

// CChildFrameGraph - the frame of graph and matrix-picture windows: it refuses to close while a
// graphic window is being drawn.
class CChildFrameGraph : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrameGraph(CGraphicDoc* doc);
    CGraphicDoc* doc() const { return doc_; }
protected:
    void closeEvent(QCloseEvent* e) override;
private:
    CGraphicDoc* doc_;
};

// CGraph - one chart: its title, labels, legend and values, drawn through the charting kit.
// Every kit call but the size queries gives -1 on failure.
class CGraph {
public:
    CGraph();
    ~CGraph();
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;
    bool SetTitle(const char* text);
    bool SetXLabels(int32_t count, char* const* texts);
    bool SetLegend(int32_t count, char* const* texts);
    bool SetValues(int32_t count, int32_t mode, const double* reals);
    bool Draw(QWidget* view);
    bool Print();
    bool Copy();
    void Resize(int w, int h);

    int32_t serverOpen = 0;
    int32_t reserved = 0;
    int32_t chart = -1;
    char* title = nullptr;
    char** xLabels = nullptr;
    char** legend = nullptr;
    char* secondText = nullptr;
    char* thirdText = nullptr;
    double* values = nullptr;
    int32_t graphType = 0;
    int32_t xLabelCount = 0;
    int32_t legendCount = 0;
    int32_t valueCount = 0;
    int32_t valueMode = 0;
};

// The application's graph server: made with the first graph window, deleted at shut-down.
CGraph* GraphServer();
bool CreateGraphServer();
void DeleteGraphServer();

// NewGraphicWindow - a new graph or matrix-picture window, null when it cannot be made.
CGraphicDoc* NewGraphicWindow(int32_t kind);
// The graphic window that is active, null when the active window is another kind.
CGraphicView* ActiveGraphicView();

// The commands of a model window that open graphs and pictures.
void OnSolution(CTextDoc* doc);
void OnPicture(CTextDoc* doc);
// Copy and Print in a graphic window.
void OnGraphicCopy(CGraphicView* view);
void OnGraphicPrint(CGraphicView* view);

// The model text handed to the engine before a graph, picture or export command.
void HandModelToEngine(CTextDoc* doc);

// Command ids of the graph, picture, export and OLE commands.
namespace graphcmd {
constexpr int32_t Solution = 32836, Picture = 40002, ExportDirect = 32839, ExportFile = 32840;
constexpr int32_t Copy = 57634, Print = 57607, InsertObject = 57856;
}  // namespace graphcmd
// OnGraphsCommand - runs one of those commands for the active window.
void OnGraphsCommand(int32_t id);

// The model document on the clipboard: plain text and the model document's bytes under our own
// type. ModelDocumentBytes gives the bytes (a stamped contents stream, which opens as a .tv4).
extern const char* const kModelMimeType;
QByteArray ModelDocumentBytes(CTextDoc* doc);
void CopyModelToClipboard(CTextDoc* doc);
void OnInsertObject();
