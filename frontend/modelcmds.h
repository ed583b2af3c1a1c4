// The engine commands of a model window: Solve, Generate, the MPS and MPI exports, Model
// Statistics, Debug, Solution, Range and Look. Each hands the window's text to the engine,
// runs one engine export and shows what the engine printed in a new report window.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

class CTextDoc;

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
    static void ShowCapturedReport(CTextDoc* doc, int32_t kind, bool show);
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
