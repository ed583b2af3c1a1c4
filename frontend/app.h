// CTAVROApp - the windowed front end's application object: engine start-up and shut-down, the
// command loop behind EVENTLOOP, output routing and capture, and the log file.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include "automation.h"
#include "core/config.h"

struct TVRTYPE;
class CMainFrame;
class CTextDoc;
class CTextView;
class QAction;
class QTimer;

// The front end's own messages, shown in the error dialog with the code as the error number.
enum AppMessageCode : int32_t {
    MSG_NOPAREN = 1001, MSG_NOMODEL = 1002, MSG_BUSY = 1003, MSG_LOGWRITE = 1004,
    MSG_LOGOPEN = 1005, MSG_OPENFILE = 1006, MSG_NOMEMORY = 1007, MSG_NOWINDOW = 1008,
    MSG_REPORTMEM = 1009, MSG_XLINIT = 1010, MSG_GRAPHICS = 1011, MSG_ODBC = 1012,
    MSG_ODBCINIT = 1013, MSG_XLDATA = 1014, MSG_EDIT = 1015, MSG_SAVE = 1016, MSG_NOSOLUTION = 1017,
};
// AppMessageText - the text of a front-end message; arg fills 1006 and 1012.
QString AppMessageText(int32_t code, const QString& arg = QString());

// Why start-up ended (ReportStartupError).
enum StartupErrorCode : int32_t {
    SE_CONTEXT = 1, SE_PERVA = 5, SE_WORKARRAY = 6, SE_LINEBUFFER = 7, SE_OLE = 8,
    SE_TEMPLATE = 9, SE_FRAME = 10, SE_FRAMELOAD = 11, SE_STATUSWND = 12, SE_SHELL = 13,
};

// The kinds of front-end window.
enum WindowKind : int32_t {
    WK_NONE = 0, WK_MODEL = 1, WK_REPORT = 2, WK_COMMAND = 3, WK_SOLUTION = 4, WK_GENERATED = 5,
    WK_RANGE = 6, WK_EXPORT = 7, WK_FORMULATION = 8, WK_DATA = 9, WK_SCRIPT = 10,
    WK_TEXTMODEL = 11, WK_GRAPH = 12, WK_PICTURE = 13, WK_STATS = 14, WK_DEBUG = 15,
};
const char* WindowKindName(int32_t kind);

// Command ids: one QAction each, enabled in the idle step.
enum CommandId : int32_t {
    ID_COMMAND_WINDOW = 32775, ID_TAKE_COMMANDS = 32776, ID_IMPORT_PERVA = 32777,
    ID_LOG_OUTPUT = 32832, ID_OPTIONS = 32846, ID_AUTO_UPDATE = 40026, ID_FILE_NEW = 57600, ID_APP_EXIT = 57665,
};

// A capture buffer: text that becomes a report window or an error dialog.
struct CaptureBuffer {
    char* text = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;
};

// CTAVROCommandLineInfo - the program's own flags -L, -O and -T, written -X, -Xvalue or
// -X value (or /X... where the argument cannot be a path); /Embedding, /Automation and
// /nologo; every other argument is a file to open (an absolute path is never a flag).
struct CTAVROCommandLineInfo {
    QString logFile, openFile, takeFile;      // full values: over-long ones are refused later
    QStringList shellFiles;                   // files named without a flag, in order
    bool embedding = false, automation = false;
    bool noSplash = false;
    // ParseParam - one parameter; for a value flag written without its value, the place of the
    // value that the next parameter holds, else null.
    QString* ParseParam(const QString& text, bool isFlag, bool isLast);
    void Parse(const QStringList& args);      // args without the program name
    static bool IsFlag(const QString& arg);   // "-x..." or "/x..." that cannot be a path
};

class CTAVROApp : public QObject {
    Q_OBJECT
public:
    explicit CTAVROApp(const QStringList& args);
    ~CTAVROApp() override;

    // start-up and shut-down
    bool InitInstance();
    int Run();                                // the application's message loop
    void ReportStartupError(int32_t code);
    static int64_t AllocateWorkingMemory(int64_t request, int32_t** array);
    int32_t RunUpdateCheck(int32_t mode);
    bool BuildKeywordTable();
    bool IsKeyword(std::string& word) const;

    // engine
    TVRTYPE* context() const { return ctx_; }
    int32_t* workArray() const { return wa_; }
    int32_t Link(int32_t code);               // reads an engine word (LINKTOTAVR, flag 0)
    bool CallUser(const int32_t* argc, const double* args, double* result);

    // command loop
    void WaitForCommand(char* buffer, int32_t* length, int32_t* quit);
    void EchoCommandLine(const char* line, int32_t length);
    void PumpWaitingMessages();
    // PumpIfDue - the waiting messages once the last pump is PumpMs old; true when it pumped.
    // The call-backs of long loops keep the windows alive by it without a pump at every step.
    static constexpr int64_t PumpMs = 100;
    bool PumpIfDue();
    void RunIdle();
    bool IsIdle() const { return busy_ <= 0 && !scriptRun_; }   // a script run is engine work throughout
    // unattended - started for automation: the program stays hidden and no dialog ever waits
    // for a person.
    bool unattended() const { return byOLE_; }
    bool ClientsHaveLeft() const;             // every automation client of a hidden server has gone
    void ChangeBusy(bool lower);
    void TakeCommands(const QString& path);
    bool commandLoopStarted() const { return loopStarted_; }
    bool waitingForCommand() const { return waiting_; }
    void RequestExit() { exitRequested_ = true; }
    void StartCommandLoop();                  // the main frame's private message
    QAction* action(int32_t id) const;

    // output routing
    void AppendOutputLine(const char* text, bool newline);
    void FlushOutput();
    bool PushCaptureBuffer();
    char* PopCaptureBuffer();
    bool IsCapturing() const;
    bool IsOutputDiverted() const;
    bool IsRecordingAllowed() const;
    void SetRecording(bool on) { recording_ = on; }
    const char* TopCaptureText() const;
    CTextDoc* GetCommandWindowDoc() const;
    bool OpenCommandWindow();
    void ShowMessage(int32_t code, const QString& text = QString());
    // Gathering - while a model window's command runs, the engine's messages are gathered
    // instead of shown one box each; their texts also join the report captured under them, at
    // their place, as the console prints them. The outermost EndGathering hands the list back.
    struct GatheredMessage { int32_t number; QString text; };
    struct MessageSpan { size_t capture; int32_t start, length; };   // a message's text in a report
    void BeginGathering();
    bool gathering() const { return gathering_ > 0; }
    void GatherMessage(int32_t number, const QString& text) { gathered_.push_back({number, text}); }
    void MessageRecorded(const char* text);
    std::vector<GatheredMessage> EndGathering();
    size_t captureDepth() const { return captures_.size(); }
    // ReportHasText - the capture at that depth holds text besides the gathered messages'.
    bool ReportHasText(size_t depth, const char* text) const;
    bool logOpen() const { return log_ != nullptr; }
    bool OpenLogFile(const QString& path, bool append);
    bool echo = false;                        // "&Echo to screen"
    bool append = false;                      // "&Append output"

    // documents
    CMainFrame* mainFrame() const { return frame_; }
    CTextDoc* NewWindowOfKind(int32_t kind);
    CTextDoc* OpenDocumentFile(const QString& path);
    CTextDoc* DocumentOfFile(const QString& path) const;
    int32_t DefaultModelKind();
    QList<CTextDoc*> documents() const { return docs_; }
    void forgetDocument(CTextDoc* d) { docs_.removeAll(d); }
    CTextView* activeTextView() const;
    void SetLastEdit(double t) { lastEdit_ = t; }
    // The model window whose text the engine holds (set by its hand-over), and the one whose
    // model the engine generated or solved last: the solution in memory is that window's.
    void NoteEngineText(CTextDoc* doc);
    void NoteEngineRun();
    CTextDoc* solvedDocument() const;
    bool SaveAllModified();
    QStringList recentFiles() const { return recentFiles_; }
    void AddToRecentFileList(const QString& path);
    void OpenRecentFile(const QString& path);   // a file that is gone leaves the list
    void OnNew();                             // the File New dialog's kind of window
    void OnFileOpen();
    double lastEdit() const { return lastEdit_; }
    bool showTextFormatWarning = true;        // Save As of a model to text warns first
    bool largeFileWarning = false;            // a text too long for colouring is announced

    // options sheet
    CTAVROTolerances& savedOptions() { return saved_; }
    int32_t memoryLimitInEffect() const { return mxmemb_; }
    QString workingDir() const { return workDir_; }
    QString programDir() const { return progDir_; }
    int32_t optionsPage = 0;                  // the tab active when the sheet last closed

    // automation (automation.cpp)
    void RegisterAutomation();
    int32_t RunScript(const QVariant& script, const QVariant& outputFile, const QVariant& count,
                      const ClientArray& values, const ClientArray& offsets, QList<double>* valuesOut);
    int32_t GetPointerValues(int32_t pointer, int32_t n, double* destination) const;
    int32_t PutPointerValues(int32_t pointer, int32_t n, const double* source);
    int32_t RunScriptFor(const QString& client, const std::function<int32_t()>& run);
    // WindingDown - the script under way belongs to a client that has left: it is about to stop.
    bool WindingDown() const;
    // Defer - a call that waits for the end of such a run; it runs once the engine is idle.
    void Defer(std::function<void()> call);
    bool ScriptLineReady() const;
    bool AnswerFromScript(char* buffer, int32_t* length, int32_t* quit);
    bool AutomationClientsGone();
    // application commands and the common file dialog (appcmds.cpp)
    void OnImportMps();
    void ImportMpsFile(const QString& path);
    void OnWindowTile();
    void OnSolve();
    void OnStatusWindow();
    int32_t LoadEngineModelIntoWindow(int32_t nameIt);
    bool mpsFixed = true;                     // MPS import format: Fixed, else Free
    int32_t tileStyle = 0;                    // the Tile dialog's choice: 1 vertical
    int32_t fileDialogHelp = 0;               // help context of the open file dialog

public slots:
    void OnAppExit();
    void OnLogOutput();
    void OnCommandWindow();
    void OnTakeCommands();
    void OnImportPervaFile();
    void OnAutoUpdate();
    void OnFileNew();
    void OnOptions();                         // options.cpp

private:
    bool LoadUserLibrary();
    void SaveRecentFiles();
    void UpdateActions();
    void WriteLog(const char* text, size_t n);
    void CloseLog();
    void PostQuit();

    QStringList args_;
    TVRTYPE* ctx_ = nullptr;
    int32_t* wa_ = nullptr;
    int64_t waBytes_ = 0;
    int32_t mxmemb_ = 0;
    void* userLib_ = nullptr;
    void (*myuser_)(const int32_t*, const double*, double*) = nullptr;
    CTAVROTolerances saved_{};
    QString openName_, logName_, takeName_;   // -O, -L, -T
    bool haveO_ = false, haveL_ = false, haveT_ = false;
    QString workDir_, progDir_;

    char* lineBuffer_ = nullptr;
    int32_t lineFill_ = 0;
    int32_t lineCap_ = 1600;
    std::vector<CaptureBuffer> captures_;
    bool recording_ = false;
    std::FILE* log_ = nullptr;
    bool logFailed_ = false;                  // message 1004 shown for this log file

    int32_t busy_ = 0;
    bool fileQueued_ = false, exitRequested_ = false, loopStarted_ = false;
    bool loopEnded_ = false, solving_ = false, byOLE_ = false, quitPosted_ = false;
    double lastEdit_ = 0;
    QElapsedTimer pumped_;                    // since the last pump of waiting messages
    bool running_ = false;                    // inside COMMND
    int32_t gathering_ = 0;                   // depth of BeginGathering
    std::vector<GatheredMessage> gathered_;
    std::vector<MessageSpan> spans_;
    QPointer<CTextDoc> engineTextDoc_, solvedDoc_;
    int32_t engineTextLines_ = 0, engineTextChars_ = 0;   // the engine's text as that window handed it
    bool waiting_ = false;                    // inside the nested loop, waiting for a line

    std::vector<std::string> keywords_;
    int32_t updateAnswer_ = 0;
    CMainFrame* frame_ = nullptr;
    QList<CTextDoc*> docs_;
    QString productName_ = QStringLiteral("TAVRO");
    QStringList recentFiles_;                 // the profile's recent-file list, newest first
    QString lastPath_;

    void NextScriptLine(char* buffer, int32_t* length);
    void ReleaseScript();
    PointerTable pointers_;                   // automation: the client's @POINTER values
    ScriptSource script_;
    bool scriptRun_ = false;                  // a RunScript call is under way
    CAutomationServer* automation_ = nullptr;
    std::vector<std::function<void()>> deferred_;   // calls that wait for the engine
    QTimer* deferTimer_ = nullptr;
    friend class CMainFrame;
};

// The application object once start-up has made it visible to the call-backs; null before.
extern CTAVROApp* theApp;

// Output that arrives when no application object takes it (before start-up has made it
// visible) is held here and handed over once the windows exist.
void HoldEarlyOutput(const char* text, bool newline);
