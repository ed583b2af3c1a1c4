// Automation: the D-Bus application and document objects, RunScript with its script line
// source, the pointer table behind GETPTRVALS and PUTPTRVALS, and RunScriptRange.
#include "automation.h"
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QMdiSubWindow>
#include <QTimer>
#include <climits>
#include <cstring>
#include <new>
#include "app.h"
#include "commands/commands.h"
#include "core/context.h"
#include "core/io.h"
#include "tavrxl2.h"
#include "textdoc.h"

const char* const kAutomationService = "TAVRO.Document4";
const char* const kAutomationPath = "/TAVRO";

namespace {
constexpr int32_t kScriptMode = 777;   // COMMND started for a script
constexpr int32_t kLineMax = 200;      // longest line handed to the engine

// asText - an argument as text: nothing is the empty text; an array or a structure has none.
bool asText(const QVariant& v, QString* out) {
    out->clear();
    if (!v.isValid()) return true;
    if (v.metaType() == QMetaType::fromType<QDBusArgument>() || !v.canConvert<QString>()) return false;
    *out = v.toString();
    return true;
}

// asInt32 - an argument as a 32-bit integer: nothing is 0; false when it has no such value.
bool asInt32(const QVariant& v, int32_t* out) {
    *out = 0;
    if (!v.isValid()) return true;
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) return false;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return false;
    *out = static_cast<int32_t>(n);
    return true;
}

// asArray - the elements of a one-dimensional array whose D-Bus element type is code ("d"
// for 8-byte reals, "i" for 32-bit integers); false for any other argument.
template <typename T>
bool asArray(const QVariant& v, const char* code, std::vector<T>* out) {
    out->clear();
    if (v.metaType() == QMetaType::fromType<QList<T>>()) {
        const QList<T> l = v.value<QList<T>>();
        out->assign(l.begin(), l.end());
        return true;
    }
    if (v.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
    const QDBusArgument a = v.value<QDBusArgument>();
    if (a.currentSignature() != QLatin1String("a") + QLatin1String(code)) return false;
    QList<T> l;
    a >> l;
    out->assign(l.begin(), l.end());
    return true;
}

// boundsFit - the upper bound of an array (lower bound + size - 1) is a 32-bit index.
bool boundsFit(int32_t lower, size_t size) {
    return static_cast<int64_t>(lower) + static_cast<int64_t>(size) - 1 <= INT32_MAX;
}
}  // namespace

// ---- RunScript ----

// RunScript - runs a script of engine commands for a client: the script becomes the
// engine's command source, its output may go to a file, and @POINTER reads and writes the
// client's values through the pointer table. Answers 0 when the script ran, else the code
// of what stopped it; valuesOut receives the values as they are after the run.
int32_t CTAVROApp::RunScript(const QVariant& script, const QVariant& outputFile, const QVariant& count,
                             const ClientArray& values, const ClientArray& offsets, QList<double>* valuesOut) {
    // Busy also before the command loop has started and after it has ended.
    if (!IsIdle() || !running_) return RS_BUSY;
    ChangeBusy(false);
    scriptRun_ = true;
    ReleaseScript();
    pointers_ = PointerTable{};
    bool taken = false, diverted = false;
    std::vector<double> clientValues;
    const bool haveValues = asArray(values.elements, "d", &clientValues);

    auto run = [&]() -> int32_t {
        QString text, output;
        if (!asText(script, &text)) return RS_EXCEPTION;
        std::string copy = text.toLocal8Bit().toStdString();
        copy.resize(std::strlen(copy.c_str()));         // the script ends at a NUL
        if (copy.empty()) return RS_EMPTY;
        if (!asText(outputFile, &output)) return RS_EXCEPTION;
        int32_t n = 0;
        if (!asInt32(count, &n)) return RS_EXCEPTION;
        if (n < 0) return RS_NEGATIVECOUNT;

        if (n > 0) {
            std::vector<int32_t> offs;
            if (!haveValues) return RS_VALUESTYPE;
            if (!asArray(offsets.elements, "i", &offs)) return RS_OFFSETSTYPE;
            if (!boundsFit(values.lowerBound, clientValues.size())) return RS_BOUNDS;
            if (!boundsFit(offsets.lowerBound, offs.size()) || offs.size() < static_cast<size_t>(n)) return RS_BOUNDS;
            PointerTable t;
            t.entry.resize(static_cast<size_t>(n));
            // Each entry: the place of its offset in the client's values, -1 when outside them.
            for (int32_t i = 0; i < n; ++i) {
                const int64_t at = static_cast<int64_t>(offs[static_cast<size_t>(i)]) - values.lowerBound;
                t.entry[static_cast<size_t>(i)] = at >= 0 && at < static_cast<int64_t>(clientValues.size()) ? at : -1;
            }
            t.count = n;
            t.base = offsets.lowerBound;
            t.values = clientValues;
            pointers_ = std::move(t);
        }

        script_.text = std::move(copy);
        script_.pos = 0;
        script_.held = true;
        int32_t status = 0;
        DOMEMTAKE(*ctx_, status);
        if (status != 0) return RS_STACKFULL;
        taken = true;
        if (!output.isEmpty()) {
            const std::string name = output.toLocal8Bit().toStdString();
            DVRTOUT(*ctx_, name.c_str(), status);
            if (status != 0) return RS_DIVERT;
            diverted = true;
        }
        // The script's interpreter runs nested in the main one, which waits no longer meanwhile.
        const int32_t hostWord = ctx_->HOSTWD;
        const bool wasWaiting = waiting_;
        waiting_ = false;
        int32_t mode = kScriptMode;
        COMMND(wa_, *ctx_, mode);
        waiting_ = wasWaiting;
        ctx_->HOSTWD = hostWord;
        return RS_DONE;
    };

    int32_t code = RS_EXCEPTION;
    try {
        code = run();
    } catch (const std::bad_alloc&) {
        code = RS_NOMEMORY;
    } catch (...) {
        code = RS_EXCEPTION;
    }
    // Whatever ended the run, no script, command source, diversion or table outlives it.
    if (taken) UNDOMEMTAKE(*ctx_);
    if (diverted) RVRTOUT(*ctx_);
    ReleaseScript();
    if (valuesOut) {
        const std::vector<double>& v = pointers_.count > 0 ? pointers_.values : clientValues;
        *valuesOut = haveValues ? QList<double>(v.begin(), v.end()) : QList<double>();
    }
    pointers_ = PointerTable{};
    scriptRun_ = false;
    ChangeBusy(true);
    return code;
}

void CTAVROApp::ReleaseScript() {
    script_.text.clear();
    script_.text.shrink_to_fit();
    script_.pos = 0;
    script_.held = false;
}

// NextScriptLine - the next line of the script: up to a line end or 200 characters (a longer
// line goes on as the next one), without the line ends after it. Once the text is used up
// the script is released and the engine returns to the source it had before.
void CTAVROApp::NextScriptLine(char* buffer, int32_t* length) {
    *length = 0;
    if (!script_.held) return;
    const std::string& t = script_.text;
    size_t p = script_.pos;
    int32_t n = 0;
    while (p < t.size() && t[p] != '\r' && t[p] != '\n' && n < kLineMax) buffer[n++] = t[p++];
    while (p < t.size() && (t[p] == '\r' || t[p] == '\n')) ++p;
    script_.pos = p;
    *length = n;
    if (p >= t.size()) {
        ReleaseScript();
        UNDOMEMTAKE(*ctx_);
    }
}

// ScriptLineReady - a script run has its answer now: the next line, as the active child window
// is a text window, or the end of a script that is used up.
bool CTAVROApp::ScriptLineReady() const { return scriptRun_ && (!script_.held || activeTextView() != nullptr); }

// AnswerFromScript - while a script runs, the nested loop's answer: its next line once a text
// window is active, or quit when the script is used up (so that the script's interpreter
// returns without waiting for typed input). False when there is nothing to answer yet.
bool CTAVROApp::AnswerFromScript(char* buffer, int32_t* length, int32_t* quit) {
    if (!scriptRun_) return false;
    if (!script_.held || ClientsHaveLeft()) {   // nobody waits for the rest of the script
        *length = 0;
        *quit = 1;
        return true;
    }
    if (!activeTextView()) return false;
    NextScriptLine(buffer, length);
    *quit = 0;
    return true;
}

// GetPointerValues - n values of the client from the block where pointer starts; zeros when
// there is no table. 1 refuses a pointer outside the table or a block outside the values.
int32_t CTAVROApp::GetPointerValues(int32_t pointer, int32_t n, double* destination) const {
    if (pointers_.count <= 0) {
        for (int32_t i = 0; i < n; ++i) destination[i] = 0.0;
        return 0;
    }
    if (n <= 0) return 0;
    const int64_t k = static_cast<int64_t>(pointer) - pointers_.base;
    if (k < 0 || k >= pointers_.count) return 1;
    const int64_t at = pointers_.entry[static_cast<size_t>(k)];
    if (at < 0 || at + n > static_cast<int64_t>(pointers_.values.size())) return 1;
    std::memcpy(destination, pointers_.values.data() + at, sizeof(double) * static_cast<size_t>(n));
    return 0;
}

// PutPointerValues - n values into the client's block where pointer starts; nothing without
// a table. 1 refuses as GetPointerValues does.
int32_t CTAVROApp::PutPointerValues(int32_t pointer, int32_t n, const double* source) {
    if (pointers_.count <= 0 || n <= 0) return 0;
    const int64_t k = static_cast<int64_t>(pointer) - pointers_.base;
    if (k < 0 || k >= pointers_.count) return 1;
    const int64_t at = pointers_.entry[static_cast<size_t>(k)];
    if (at < 0 || at + n > static_cast<int64_t>(pointers_.values.size())) return 1;
    std::memcpy(pointers_.values.data() + at, source, sizeof(double) * static_cast<size_t>(n));
    return 0;
}

// ---- the bus ----

// RegisterAutomation - offers the application object on the session bus; without a bus, or
// when another program holds the name, the program runs without automation.
void CTAVROApp::RegisterAutomation() {
    auto* server = new CAutomationServer(this);
    if (!server->Register()) {
        delete server;
        return;
    }
    automation_ = server;
}

// ClientsHaveLeft - nobody waits for the work under way: the client of the script that runs
// has left, or a hidden server's clients have all gone.
bool CTAVROApp::ClientsHaveLeft() const {
    if (!automation_) return false;
    if (scriptRun_ && automation_->CallerGone()) return true;
    return byOLE_ && automation_->AllClientsGone();
}

// AutomationClientsGone - lets go of the documents of clients that have left the bus. True
// when the program was started for automation, no script runs, and every client that made a
// document has gone: the command window is then closed without a question.
bool CTAVROApp::AutomationClientsGone() {
    if (!automation_ || scriptRun_) return false;
    if (!automation_->ReleaseGoneClients() || !byOLE_) return false;
    if (CTextDoc* cw = GetCommandWindowDoc()) {
        cw->SetModified(false);
        if (cw->frame()) cw->frame()->close();
    }
    return true;
}

CAutomationServer::CAutomationServer(CTAVROApp* app) : QObject(app), app_(app) {
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &CAutomationServer::OnClientGone);
}

CAutomationServer::~CAutomationServer() {
    if (!registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const QList<CAutomationDoc*>& docs : std::as_const(clients_))
        for (CAutomationDoc* d : docs) bus.unregisterObject(d->objectName());
    bus.unregisterService(QString::fromLatin1(kAutomationService));
    bus.unregisterObject(QString::fromLatin1(kAutomationPath));
}

bool CAutomationServer::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(QString::fromLatin1(kAutomationPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus.registerService(QString::fromLatin1(kAutomationService))) {
        bus.unregisterObject(QString::fromLatin1(kAutomationPath));
        return false;
    }
    watcher_.setConnection(bus);
    registered_ = true;
    return true;
}

// CreateDocument - a new model document for the calling client; its object path.
QDBusObjectPath CAutomationServer::CreateDocument() {
    CTextDoc* doc = app_->NewWindowOfKind(WK_MODEL);
    if (!doc) {
        if (calledFromDBus()) sendErrorReply(QDBusError::Failed, AppMessageText(MSG_NOWINDOW));
        return QDBusObjectPath();
    }
    const QString path = QStringLiteral("/TAVRO/Document%1").arg(++made_);
    auto* ad = new CAutomationDoc(doc, this);
    ad->setObjectName(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.registerObject(path, ad, QDBusConnection::ExportScriptableSlots);
    const QString client = calledFromDBus() ? message().service() : QString();
    if (!clients_.contains(client)) watcher_.addWatchedService(client);
    clients_[client].append(ad);
    return QDBusObjectPath(path);
}

void CAutomationServer::OnClientGone(const QString& client) {
    if (client == caller_) callerGone_ = true;
    if (clients_.contains(client) && !gone_.contains(client)) gone_.append(client);
}

void CAutomationServer::WatchCaller(const QString& client) {
    if (!caller_.isEmpty() && !clients_.contains(caller_)) watcher_.removeWatchedService(caller_);
    caller_ = client;
    callerGone_ = false;
    if (client.isEmpty()) return;
    if (!clients_.contains(client)) watcher_.addWatchedService(client);
    // one that left before the watch began
    if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface())
        callerGone_ = !bus->isServiceRegistered(client).value();
}

bool CAutomationServer::AllClientsGone() const {
    if (made_ == 0) return false;
    for (auto it = clients_.cbegin(); it != clients_.cend(); ++it)
        if (!gone_.contains(it.key())) return false;
    return true;
}

bool CAutomationServer::ReleaseGoneClients() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const QString& client : std::as_const(gone_)) {
        const QList<CAutomationDoc*> docs = clients_.take(client);
        watcher_.removeWatchedService(client);
        for (CAutomationDoc* d : docs) {
            bus.unregisterObject(d->objectName());
            if (CTextDoc* t = d->textDoc(); t && t->frame()) t->frame()->close();
            d->deleteLater();
        }
    }
    gone_.clear();
    return made_ > 0 && clients_.isEmpty();
}

// ---- the document's methods ----

CAutomationDoc::CAutomationDoc(CTextDoc* doc, QObject* parent) : QObject(parent), doc_(doc) {}

CTextDoc* CAutomationDoc::textDoc() const { return qobject_cast<CTextDoc*>(doc_.data()); }

int CAutomationDoc::RunScript(const QDBusVariant& script, const QDBusVariant& outputFile, const QDBusVariant& count,
                              const QDBusVariant& values, int valuesLowerBound, const QDBusVariant& offsets,
                              int offsetsLowerBound, QList<double>& valuesOut) {
    valuesOut.clear();
    if (!theApp) return RS_BUSY;
    const QString caller = calledFromDBus() ? message().service() : QString();
    const QVariant a = script.variant(), b = outputFile.variant(), c = count.variant();
    const ClientArray vals{values.variant(), valuesLowerBound}, offs{offsets.variant(), offsetsLowerBound};
    if (calledFromDBus() && theApp->WindingDown()) {   // answered once the run under way has stopped
        setDelayedReply(true);
        const QDBusMessage call = message();
        QDBusConnection bus = connection();
        theApp->Defer([=]() mutable {
            QList<double> out;
            const int code = theApp->RunScriptFor(caller, [&] { return theApp->RunScript(a, b, c, vals, offs, &out); });
            bus.send(call.createReply(QList<QVariant>{code, QVariant::fromValue(out)}));
        });
        return 0;
    }
    return theApp->RunScriptFor(caller, [&] { return theApp->RunScript(a, b, c, vals, offs, &valuesOut); });
}

// RunScriptRange - reads the script from a workbook range and runs it without output file
// and values. "[book.xlsx]Range" names the workbook; a range alone is read from the workbook
// opened last in this program.
int CAutomationDoc::RunScriptRange(const QDBusVariant& range) {
    const QVariant v = range.variant();
    if (v.metaType() != QMetaType::fromType<QString>() || v.toString().isEmpty()) return RS_NORANGENAME;
    QString name = v.toString(), book;
    if (name.startsWith(QLatin1Char('['))) {
        const qsizetype close = name.indexOf(QLatin1Char(']'));
        if (close > 0) {
            book = name.mid(1, close - 1);
            name = name.mid(close + 1);
        }
    }
    intptr_t link = 0;
    if (!XLXINIT(&link)) {
        XLXEXIT(&link);
        return RS_NOLINK;
    }
    std::string bookName = book.toLocal8Bit().toStdString();
    if (bookName.empty()) {
        char active[4096] = {};
        if (XLXGETNAMEOFACTIVEWORKBOOK(&link, active)) bookName = active;
    }
    const std::string rangeName = name.toLocal8Bit().toStdString();
    int32_t zero = 0;
    const char* text = nullptr;
    if (bookName.empty() || !XLXOPENFILE(&link, bookName.c_str()) ||
        !XLXREADTEXTRANGE(&link, rangeName.c_str(), &zero, &text)) {
        XLXEXIT(&link);
        return RS_RANGEREAD;
    }
    if (!text) {
        XLXEXIT(&link);
        return RS_NOTEXT;
    }
    const QString script = QString::fromLocal8Bit(text);   // the link owns its text
    XLXEXIT(&link);
    if (script.isEmpty()) return RS_EMPTY;
    if (!theApp) return RS_BUSY;
    const QString caller = calledFromDBus() ? message().service() : QString();
    auto run = [caller, script] {
        return theApp->RunScriptFor(caller, [&] {
            return theApp->RunScript(script, QVariant(), QVariant(int32_t(0)), ClientArray{}, ClientArray{}, nullptr);
        });
    };
    if (calledFromDBus() && theApp->WindingDown()) {
        setDelayedReply(true);
        const QDBusMessage call = message();
        QDBusConnection bus = connection();
        theApp->Defer([=] { bus.send(call.createReply(QList<QVariant>{run()})); });
        return 0;
    }
    return run();
}

bool CTAVROApp::WindingDown() const { return scriptRun_ && automation_ && automation_->CallerGone(); }

// Defer - the calls wait in order; a timer runs the next one whenever the command loop waits
// for a line with no engine work under way.
void CTAVROApp::Defer(std::function<void()> call) {
    deferred_.push_back(std::move(call));
    if (!deferTimer_) {
        deferTimer_ = new QTimer(this);
        deferTimer_->setInterval(20);
        connect(deferTimer_, &QTimer::timeout, this, [this] {
            if (deferred_.empty()) { deferTimer_->stop(); return; }
            if (!IsIdle() || !waiting_) return;
            std::function<void()> next = std::move(deferred_.front());
            deferred_.erase(deferred_.begin());
            next();
        });
    }
    deferTimer_->start();
}

// RunScriptFor - a run for the client that called: it stops once that client has left.
int32_t CTAVROApp::RunScriptFor(const QString& client, const std::function<int32_t()>& run) {
    if (!IsIdle() || !automation_) return run();   // a refusal: the run under way keeps its client
    automation_->WatchCaller(client);
    const int32_t code = run();
    automation_->WatchCaller(QString());
    return code;
}
