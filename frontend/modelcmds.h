// The engine commands of a model window: Solve, Generate, the MPS and MPI exports, Model
// Statistics, Debug, Solution, Range and Look. Each hands the window's text to the engine,
// runs one engine export and shows what the engine printed in a new report window.
#pragma once
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>
#include "app.h"
#include "textdoc.h"

// CModelRun - one engine command of a model window, from the hand-over of its text to its
// report. While it lives the window is the running one: closing it asks to interrupt a solve
// (or is refused while nothing can interrupt the command); the engine's messages are gathered
// for one box; what the engine prints is captured when asked. The window is held weakly: one
// closed meanwhile gets no report, and the run touches nothing of it.
class CModelRun {
public:
    CModelRun(CTextDoc* doc, bool capture);
    ~CModelRun();
    CModelRun(const CModelRun&) = delete;
    CModelRun& operator=(const CModelRun&) = delete;
    CTextDoc* doc() const;     // null once the window has closed
    bool captured() const { return depth_ > 0; }
    // Finish - the gathered messages in one box, then the captured text as a report window of
    // the kind when show is set, the window is still there and the text holds more than the
    // messages. Later calls do nothing.
    void Finish(int32_t kind, bool show);
    // The window whose command runs now, null when none does.
    static CTextDoc* Running();
private:
    QPointer<CTextDoc> doc_;
    size_t depth_ = 0;          // the capture's depth, 0 without one
    bool finished_ = false;
    CModelRun* outer_ = nullptr;
};

// ShowGatheredMessages - the first message's box, holding the texts of all of them.
void ShowGatheredMessages(const std::vector<CTAVROApp::GatheredMessage>& list);
// HasOwnSolution - the engine's solution in memory is the window's own model's; otherwise
// message 1017 says so and false.
bool HasOwnSolution(CTextDoc* doc);

// True for the command ids that a model window's document handles.
bool IsModelWindowCommand(int32_t id);
// Runs the command for the document (the active text window's).
void RunModelWindowCommand(CTextDoc* doc, int32_t id);

// CModelCommands - the document's side of the engine commands.
struct CModelCommands {
    // RunEngine - the driver of Solve (0), Generate (1, 5), MPS (3) and MPI (7) export, Model
    // Statistics (4) and Debug (6).
    static void RunEngine(CTextDoc* doc, int32_t mode);
    // GenerateModel - generation alone; true when the model was generated or was current.
    static bool GenerateModel(CTextDoc* doc);
    static void OnSolve(CTextDoc* doc);
    static void OnModelStatistics(CTextDoc* doc);
    static void OnSolution(CTextDoc* doc);
    static void OnRange(CTextDoc* doc);
    static void OnLook(CTextDoc* doc);

    // The document's hand-over and report window.
    static bool CanRun(CTextDoc* doc);                     // idle and the window holds text
    static void LoadIntoEngine(CTextDoc* doc);             // the window's text to the engine
    static int32_t ReportKindOfMode(int32_t mode);
};

// The spreadsheet-file export (a template and a second, output workbook) has no route in the
// engine: its command shows message 1010 here instead of handing the two workbooks over.
void RefuseSpreadsheetFileExport();

// What the Solution dialog asks for.
struct SolutionRequest {
    bool graph = false;          // a graph instead of the text report
    bool nonzerosOnly = false;
    QString header;              // heading of the report
    QString name;                // attribute or row name; empty lists everything
    double lower = 0, upper = 0; // the graph's value range
};

// SolutionGraphHooks - the Solution dialog, the graph value store and the graph window are
// built with the graphs. Until they are set, Solution writes the whole text report.
struct SolutionGraphHooks {
    std::function<bool(CTextDoc*, SolutionRequest&)> dialog;          // false: cancelled
    std::function<void(const SolutionRequest&)> startRecording;       // before the report
    std::function<void()> stopRecording;                              // after the report
    std::function<bool(CTextDoc*, const SolutionRequest&)> showGraph; // false: message 1011
};
SolutionGraphHooks& SolutionGraph();
