// CTAVROApp - start-up, shut-down, the program's command line, the work-array probe, the
// update check, the keyword table and the documents.
#include "app.h"
#include <dlfcn.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSettings>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "commands/commands.h"
#include "core/context.h"
#include "core/hugeheap.h"
#include "core/io.h"
#include "core/link.h"
#include "core/messages.h"
#include "dialogs.h"
#include "docdlgs.h"
#include "mainframe.h"
#include "solve/solver.h"
#include "statuswnd.h"
#include "textdoc.h"

CTAVROApp* theApp = nullptr;

// CheckForUpdate - the update check: this build looks for nothing and answers "no update".
extern "C" int32_t CheckForUpdate(const char*, const char*, int32_t) { return 0; }

namespace {
constexpr int32_t kNameMax = 255;     // longest file name of a command-line flag
constexpr int64_t kMinArray = 64000;  // the least work array worth having
constexpr int64_t kLeaveFree = 512000;
constexpr int32_t kParMxmemb = 12;   // parameter numbers of MXMEMB and FILFMT
constexpr int32_t kParFilfmt = 30;
constexpr int kRecentMax = 8;          // files in the recent-file list



const char* const kKindNames[] = {
    "", "TAVRO Model", "TAVRO Report", "Command Window", "Solution Report", "Generated Model Report",
    "Range Report", "Export Summary Report", "Model Formulation Report", "TAVRO Data",
    "TAVRO Command Script", "TAVRO Model (Text Only)", "TAVRO Graph", "TAVRO Matrix Picture",
    "TAVRO Model Stats", "TAVRO Debug Report",
};

// kKeywords - the words the editor colours besides the @functions (kFunctionTokens).
const char* const kKeywords[] = {
    "@SIZE", "@FOR", "@SUM", "@MAX", "@MIN", "@IN", "@GIN", "@BND", "@BIN", "@FREE", "@WARN",
    "@IMPORT", "@WKX", "@OLE", "@ODBC", "@TEXT", "@INDEX", "DATA", "ENDDATA", "SETS", "ENDSETS",
    "INIT", "ENDINIT", "TITLE", "@STATUS", "@DUAL", "@RANGEU", "@RANGED", "@POINTER", "END",
    "MODEL", "MIN", "MAX", "@QRAND", "@FILE",
};

// kFunctionTokens - the @functions' tokens ("@ABS(" ...), from operations.def.
const char* const kFunctionTokens[] = {
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, ...) text,
#include "operations.def"
#undef OP
#undef FN
};

// programDirectory - the directory of the running program, with its trailing "/".
QString programDirectory() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return QString();
    exe[n] = '\0';
    QString dir = QString::fromLocal8Bit(exe);
    return dir.left(dir.lastIndexOf(QLatin1Char('/')) + 1);
}

std::vector<std::pair<std::string, bool>>& early() {
    static std::vector<std::pair<std::string, bool>> v;
    return v;
}
}  // namespace

const char* WindowKindName(int32_t kind) {
    return kind >= 0 && kind <= WK_DEBUG ? kKindNames[kind] : "";
}

QString AppMessageText(int32_t code, const QString& arg) {
    switch (code) {
    case 1001: return QStringLiteral("No matching parenthesis was found.");
    case 1002: return QStringLiteral("Unable to Solve ... no model currently in memory!");
    case 1003: return QStringLiteral("TAVRO is busy and can't complete your request right now. Try again later.");
    case 1004: return QStringLiteral("Error writing to LOG file.  Perhaps the disk is full?");
    case 1005: return QStringLiteral("Unable to open the LOG file.");
    case 1006: return QStringLiteral("Could not open file: ") + arg;
    case 1007: return QStringLiteral("Not enough dynamic memory to complete command.");
    case 1008: return QStringLiteral("Unable to create a new window.");
    case 1009: return QStringLiteral("Unable to allocate enough memory for solution report");
    case 1010: return QStringLiteral("Unable to initialize for export to spreadsheet.");
    case 1011: return QStringLiteral("Unable to complete graphics request");
    case 1012: return QStringLiteral("ODBC Server error: ") + arg;
    case 1013: return QStringLiteral("Unable to initialize for ODBC data transfer.");
    case 1014: return QStringLiteral("Insufficient data to complete a spreadsheet export command.");
    case 1015: return QStringLiteral("EDIT command not supported under Windows.  Use the File|Open command instead.");
    case 1016: return QStringLiteral("Could not save file.");
    case 1017: return QStringLiteral("There is no solution of this model in memory: solve it first.");
    default: return QStringLiteral("An error has occurred.");
    }
}

void HoldEarlyOutput(const char* text, bool newline) { early().emplace_back(text, newline); }

// ParseParam - a flag's first letter after blanks picks -L, -O or -T; its value follows the
// letter and its blanks up to a double quote or the end, or else is the next parameter.
// Other flags are the standard ones; a parameter that is no flag is a file to open.
QString* CTAVROCommandLineInfo::ParseParam(const QString& text, bool isFlag, bool isLast) {
    if (!isFlag) { shellFiles << text; return nullptr; }
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    const QChar c = i < text.size() ? text[i].toUpper() : QChar();
    QString* target = c == QLatin1Char('L') ? &logFile : c == QLatin1Char('O') ? &openFile
                    : c == QLatin1Char('T') ? &takeFile : nullptr;
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("embedding")) { embedding = true; return nullptr; }
    if (word == QLatin1String("automation")) { automation = true; return nullptr; }
    if (word == QLatin1String("nologo")) { noSplash = true; return nullptr; }
    if (!target) return nullptr;
    ++i;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    int end = text.indexOf(QLatin1Char('"'), i);
    if (end < 0) end = text.size();
    *target = text.mid(i, end - i);
    if (!target->isEmpty()) return nullptr;
    *target = QStringLiteral(" ");   // given, but empty: still "given"
    return isLast ? nullptr : target;
}

// IsFlag - "-x..." always; "/x..." unless it exists or its first directory does.
bool CTAVROCommandLineInfo::IsFlag(const QString& arg) {
    if (arg.size() < 2) return false;
    if (arg.startsWith(QLatin1Char('-'))) return true;
    if (!arg.startsWith(QLatin1Char('/')) || QFileInfo::exists(arg)) return false;
    const qsizetype slash = arg.indexOf(QLatin1Char('/'), 1);
    return !(slash > 1 && QFileInfo(arg.left(slash)).isDir());
}

void CTAVROCommandLineInfo::Parse(const QStringList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const bool flag = IsFlag(args[i]);
        QString* value = ParseParam(flag ? args[i].mid(1) : args[i], flag, i + 1 == args.size());
        if (value && !IsFlag(args[i + 1])) *value = args[++i];
    }
}

CTAVROApp::CTAVROApp(const QStringList& args) : args_(args) {}

// ReportStartupError - the start-up failure box.
void CTAVROApp::ReportStartupError(int32_t code) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("TAVRO"),
                    QStringLiteral("Unable to initialize the TAVRO application (%1). Please contact PERVA "
                                   "Systems technical support.").arg(code),
                    QMessageBox::Ok);
    RunModal(box);
}

// AllocateWorkingMemory - the request when it can be had; otherwise the largest block found
// by bisection, less what the rest of the program needs. 0 when nothing useful is left. The
// array is backed by huge pages where the kernel gives them, as the console's is.
int64_t CTAVROApp::AllocateWorkingMemory(int64_t request, int32_t** array) {
    *array = nullptr;
    void* p = std::malloc(static_cast<size_t>(kMinArray));
    if (!p) return 0;
    std::free(p);
    if (void* full = std::calloc(static_cast<size_t>(request), 1)) {
        *array = static_cast<int32_t*>(full);
        hugePages(full, static_cast<size_t>(request));
        return request;
    }
    if (request - kMinArray <= 10000) return 0;
    int64_t low = kMinArray, high = request, probe = low;
    while (high - low > 10000) {
        probe = low / 2 + high / 2;
        if (void* q = std::malloc(static_cast<size_t>(probe))) { std::free(q); low = probe; }
        else high = probe;
    }
    int64_t size = probe - kLeaveFree;
    if (size < kMinArray) return 0;
    size -= size % 8;
    *array = static_cast<int32_t*>(std::calloc(static_cast<size_t>(size), 1));
    if (!*array) return 0;
    hugePages(*array, static_cast<size_t>(size));
    return size;
}

// RunUpdateCheck - asks the update library and remembers its answer.
int32_t CTAVROApp::RunUpdateCheck(int32_t mode) {
    const QByteArray version = QCoreApplication::applicationVersion().toLatin1();
    updateAnswer_ = CheckForUpdate("Tavro", version.constData(), mode);
    if (frame_) frame_->action(ID_AUTO_UPDATE)->setChecked(updateAnswer_ == 1);
    return updateAnswer_;
}

void CTAVROApp::OnAutoUpdate() {
    if (RunUpdateCheck(1) == -1) OnAppExit();
}

// BuildKeywordTable - the words that the model editor colours, sorted by byte value.
bool CTAVROApp::BuildKeywordTable() {
    keywords_.assign(std::begin(kKeywords), std::end(kKeywords));
    for (const char* t : kFunctionTokens) keywords_.emplace_back(t, std::strlen(t) - 1);   // without "("
    std::sort(keywords_.begin(), keywords_.end());
    return true;
}

// IsKeyword - upper-cases the word in place and looks it up.
bool CTAVROApp::IsKeyword(std::string& word) const {
    for (char& c : word) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::binary_search(keywords_.begin(), keywords_.end(), word);
}

// LoadUserLibrary - "libmyuser.so" from the program's directory only.
bool CTAVROApp::LoadUserLibrary() {
    const QByteArray path = (progDir_ + QStringLiteral("libmyuser.so")).toLocal8Bit();
    if (progDir_.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(path))) return false;
    userLib_ = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!userLib_) return false;
    myuser_ = reinterpret_cast<void (*)(const int32_t*, const double*, double*)>(dlsym(userLib_, "MYUSER"));
    if (!myuser_) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"),
                        QStringLiteral("TAVRO was unable to locate exported function MYUSER in MYUSER.DLL."),
                        QMessageBox::Ok);
        RunModal(box);
    }
    return true;
}

bool CTAVROApp::CallUser(const int32_t* argc, const double* args, double* result) {
    if (!myuser_) return false;
    myuser_(argc, args, result);
    return true;
}

int32_t CTAVROApp::Link(int32_t code) {
    if (!ctx_ || !wa_) return 0;
    int32_t flag = 0, ival = 0;
    double rval = 0;
    LINKTOTAVR(wa_, *ctx_, flag, code, rval, ival);
    return ival;
}

// InitInstance - start-up in its fixed order; false ends the program.
bool CTAVROApp::InitInstance() {
    ctx_ = static_cast<TVRTYPE*>(std::calloc(1, static_cast<size_t>(SIZEOFTVRTYPE())));
    if (!ctx_) { ReportStartupError(SE_CONTEXT); return false; }
    INIT(*ctx_);
    lastEdit_ = -1e300;

    workDir_ = QDir::currentPath();
    progDir_ = programDirectory();
    WNDPARAM(*ctx_);
    {
        std::string da = progDir_.toStdString(), db = workDir_.toStdString();
        if (da.size() > 1 && da.back() == '/') da.pop_back();
        int32_t len = 260, found = 0, status = 0;
        GETCONFIG(*ctx_, da.c_str(), db.c_str(), len, found, status);
    }
    saved_.count = 100;
    RETTOLS(*ctx_, saved_.count, saved_.type, saved_.fvalue, saved_.fdefault, saved_.flower, saved_.fupper,
            saved_.ivalue, saved_.idefault, saved_.ilower, saved_.iupper);

    CTAVROCommandLineInfo cmd;
    cmd.Parse(args_);

    mxmemb_ = saved_.ivalue[kParMxmemb - 1];
    waBytes_ = AllocateWorkingMemory(static_cast<int64_t>(mxmemb_) << 20, &wa_);
    if (waBytes_ == 0) { ReportStartupError(SE_WORKARRAY); return false; }

    int32_t found = LoadUserLibrary() ? 1 : 0;
    TAVRSTART(wa_, *ctx_, waBytes_, found);

    theApp = this;
    lineBuffer_ = static_cast<char*>(std::malloc(static_cast<size_t>(lineCap_) + 1));
    if (!lineBuffer_) { ReportStartupError(SE_LINEBUFFER); return false; }
    lineBuffer_[0] = '\0';
    lineFill_ = 0;

    {   // the recent-file list of the registry profile
        QSettings p(QStringLiteral("PERVA"), QStringLiteral("TAVRO"));
        p.beginGroup(QStringLiteral("Recent File List"));
        for (int i = 1; i <= kRecentMax; ++i) {
            const QString f = p.value(QStringLiteral("File%1").arg(i)).toString();
            if (!f.isEmpty()) recentFiles_ << f;
        }
    }
    byOLE_ = cmd.embedding || cmd.automation;
    CSplashWindow::EnableSplashScreen(!cmd.noSplash && !byOLE_);
    frame_ = new CMainFrame;
    frame_->resize(1000, 700);
    // Centred on the screen, where it stays: boxes shown during start-up centre over it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame_->move(DialogPosition(frame_->size(), screen->availableGeometry(), screen->availableGeometry()));
    frame_->SetRecentFiles(recentFiles_);
    CreateStatusWindow(frame_);
    if (!StatusWindow()) { ReportStartupError(SE_STATUSWND); return false; }
    RegisterAutomation();

    if (byOLE_) {
        if (!CREATEPERVA(*ctx_)) { int32_t n = MSG_ENV_CREATE; ERRMSH(wa_, *ctx_, n); ReportStartupError(SE_PERVA); return false; }
        QCoreApplication::postEvent(frame_, new QEvent(WM_START_COMMAND_LOOP));
        return true;
    }
    frame_->show();

    // The lines the engine wrote before the windows existed.
    for (auto& [text, nl] : early()) AppendOutputLine(text.c_str(), nl);
    early().clear();

    if (!CREATEPERVA(*ctx_)) { int32_t n = MSG_ENV_CREATE; ERRMSH(wa_, *ctx_, n); ReportStartupError(SE_PERVA); return false; }

    haveO_ = !cmd.openFile.isEmpty() || !cmd.shellFiles.isEmpty();
    haveL_ = !cmd.logFile.isEmpty();
    haveT_ = !cmd.takeFile.isEmpty();
    openName_ = cmd.openFile;
    logName_ = cmd.logFile;
    takeName_ = cmd.takeFile;
    QStringList toOpen = cmd.shellFiles;
    if (!openName_.isEmpty()) toOpen.prepend(openName_.trimmed());
    for (const QString& name : std::as_const(toOpen)) {
        if (name.size() > kNameMax || !QFileInfo(name).isFile() || !OpenDocumentFile(name))
            ShowMessage(MSG_OPENFILE, name);
    }
    if (haveL_) {
        const QString name = logName_.trimmed();
        if (name.size() > kNameMax || !OpenLogFile(name, false)) ShowMessage(MSG_LOGOPEN);
        frame_->action(ID_LOG_OUTPUT)->setChecked(logOpen());
    }
    // Command files stack: "AUTOTV.DAT" is taken last so that it runs first.
    if (haveT_) TakeCommands(takeName_.trimmed());
    if (QFileInfo(QStringLiteral("AUTOTV.DAT")).isFile()) TakeCommands(QStringLiteral("AUTOTV.DAT"));

    BuildKeywordTable();
    largeFileWarning = true;
    if (RunUpdateCheck(0) == -1) return false;

    if (!haveO_ && !haveL_ && !haveT_ && frame_->mdiArea()->subWindowList().isEmpty()) {
        if (CTextDoc* d = NewWindowOfKind(DefaultModelKind())) d->view()->setFocus();
    }
    QCoreApplication::postEvent(frame_, new QEvent(WM_START_COMMAND_LOOP));
    return true;
}

// Run - the application's message loop, until the quit message.
int CTAVROApp::Run() {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    while (!quitPosted_) d->processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}

void CTAVROApp::PostQuit() {
    quitPosted_ = true;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

// AddToRecentFileList - the file goes to the top of the profile's list, which keeps 8.
void CTAVROApp::AddToRecentFileList(const QString& path) {
    recentFiles_.removeAll(path);
    recentFiles_.prepend(path);
    while (recentFiles_.size() > kRecentMax) recentFiles_.removeLast();
    SaveRecentFiles();
}

void CTAVROApp::OpenRecentFile(const QString& path) {
    if (QFileInfo(path).isFile()) {
        OpenDocumentFile(path);   // a file that cannot be read says why itself
        return;
    }
    ShowMessage(MSG_OPENFILE, path);
    recentFiles_.removeAll(path);
    SaveRecentFiles();
}

// SaveRecentFiles - the list into the profile and the File menu.
void CTAVROApp::SaveRecentFiles() {
    if (frame_) frame_->SetRecentFiles(recentFiles_);
    QSettings p(QStringLiteral("PERVA"), QStringLiteral("TAVRO"));
    p.beginGroup(QStringLiteral("Recent File List"));
    for (int i = 1; i <= kRecentMax; ++i) {
        if (i <= recentFiles_.size()) p.setValue(QStringLiteral("File%1").arg(i), recentFiles_[i - 1]);
        else p.remove(QStringLiteral("File%1").arg(i));
    }
}

// ~CTAVROApp - shut-down in its fixed order.
CTAVROApp::~CTAVROApp() {
    delete automation_;      // no client reaches the program from here on
    automation_ = nullptr;
    std::free(lineBuffer_);
    lineBuffer_ = nullptr;
    for (CaptureBuffer& b : captures_) std::free(b.text);
    captures_.clear();
    const QList<CTextDoc*> docs = docs_;
    docs_.clear();
    delete StatusWindow();
    delete frame_;           // the windows, then the documents behind them
    frame_ = nullptr;
    qDeleteAll(docs);
    CloseLog();
    std::free(wa_);
    wa_ = nullptr;
    if (userLib_) dlclose(userLib_);
    userLib_ = nullptr;
    keywords_.clear();
    if (ctx_) {
        DELETEPERVA(*ctx_);
        std::free(ctx_);
        ctx_ = nullptr;
    }
    if (theApp == this) theApp = nullptr;
}

// DefaultModelKind - the text-only model when the file-format parameter is 0.
int32_t CTAVROApp::DefaultModelKind() {
    if (!ctx_) return WK_MODEL;
    CTAVROTolerances t{};
    t.count = 100;
    RETTOLS(*ctx_, t.count, t.type, t.fvalue, t.fdefault, t.flower, t.fupper, t.ivalue, t.idefault,
            t.ilower, t.iupper);
    return t.ivalue[kParFilfmt - 1] == 0 ? WK_TEXTMODEL : WK_MODEL;
}

// OnNew - the File New dialog; its choice opens a model, text-only model, data or script window.
void CTAVROApp::OnNew() {
    CTAVROTolerances t{};
    t.count = 100;
    if (ctx_)
        RETTOLS(*ctx_, t.count, t.type, t.fvalue, t.fdefault, t.flower, t.fupper, t.ivalue, t.idefault, t.ilower,
                t.iupper);
    CFileNewDlg dlg(ctx_ ? t.ivalue[kParFilfmt - 1] : 1, frame_);
    const int32_t choice = RunModal(dlg) == QDialog::Accepted ? dlg.choice() : -1;
    static const int32_t kinds[4] = {WK_MODEL, WK_TEXTMODEL, WK_DATA, WK_SCRIPT};
    if (choice < 0 || choice > 3) return;
    if (CTextDoc* d = NewWindowOfKind(kinds[choice])) d->view()->setFocus();
}

// OnFileOpen - the Open dialog, the default model kind's files first.
void CTAVROApp::OnFileOpen() {
    QString path = lastPath_;
    if (!DoFileDialog(true, path, QStringLiteral("File Open..."), 123137, QString(), 0,
                      BuildFileFilter(DefaultModelKind(), -1)))
        return;
    lastPath_ = path;
    OpenDocumentFile(path);
}

// OpenDocumentFile - a window over the file, of the kind its extension names; an empty
// untitled model window that was the only window gives way to it. A file that a window holds
// already brings that window to the front instead: two windows over one file would each save
// over the other's changes. Null when it cannot be read.
CTextDoc* CTAVROApp::OpenDocumentFile(const QString& path) {
    if (!frame_) return nullptr;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("mps")) {   // imported again, never read as text
        ImportMpsFile(path);
        CTextView* v = activeTextView();
        return v ? v->doc() : nullptr;
    }
    if (CTextDoc* open = DocumentOfFile(path)) {
        QMdiSubWindow* w = open->frame();
        if (w->isMinimized()) w->showNormal();
        frame_->mdiArea()->setActiveSubWindow(w);
        open->view()->setFocus();
        AddToRecentFileList(open->path());
        return open;
    }
    frame_->SetPaneText(QStringLiteral("Reading document..."), 1);
    CTextDoc* empty = nullptr;
    const QList<QMdiSubWindow*> children = frame_->mdiArea()->subWindowList();
    if (children.size() == 1) {
        for (CTextDoc* d : docs_)
            if (d->frame() == children.first() && (d->kind() == WK_MODEL || d->kind() == WK_TEXTMODEL) &&
                d->path().isEmpty() && d->IsViewEmpty())
                empty = d;
    }
    CTextDoc* doc = NewWindowOfKind(WK_NONE);
    if (doc && !doc->OnOpenDocument(path)) {
        doc->SetModified(false);
        doc->frame()->close();
        doc = nullptr;
    }
    if (doc) {
        doc->setKind(GetDocKindOfPath(path));
        doc->UpdateTitle();
        AddToRecentFileList(doc->path());
        if (empty) empty->frame()->close();
        QMdiSubWindow* active = frame_->mdiArea()->activeSubWindow();
        if (frame_->mdiArea()->subWindowList().size() == 1 && !(active && active->isMaximized()))
            doc->view()->MoveFrameToOrigin();
        if (doc->kind() != WK_MODEL) doc->NormaliseLineEnds();
        doc->view()->RequestColoring();
    }
    frame_->SetPaneText(QString(), 0);
    return doc;
}

// DocumentOfFile - the window's document that holds the file (the same file by any name), or
// null.
CTextDoc* CTAVROApp::DocumentOfFile(const QString& path) const {
    const QFileInfo want(path);
    const QString canonical = want.canonicalFilePath();
    for (CTextDoc* d : docs_) {
        if (d->path().isEmpty() || !d->frame() || !d->view()) continue;
        const QFileInfo have(d->path());
        if (have.absoluteFilePath() == want.absoluteFilePath() ||
            (!canonical.isEmpty() && have.canonicalFilePath() == canonical))
            return d;
    }
    return nullptr;
}
