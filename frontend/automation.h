// Automation: a client program drives the front end over the D-Bus session bus. The service
// "TAVRO.Document4" offers an application object (/TAVRO, interface TAVRO.Application) whose
// CreateDocument() makes a model document and returns its object path; a document (interface
// TAVRO.Document) runs scripts of engine commands with RunScript and RunScriptRange. The
// script is held in memory and handed to the engine line by line; the @POINTER values of the
// model travel in the client's values array through the pointer table.
#pragma once
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <cstdint>
#include <string>
#include <vector>

class CTAVROApp;
class CTextDoc;

// The bus name of the service and the path of its application object.
extern const char* const kAutomationService;
extern const char* const kAutomationPath;

// Result codes of RunScript and RunScriptRange.
enum ScriptResult : int32_t {
    RS_DONE = 0, RS_NEGATIVECOUNT = 1, RS_DIVERT = 3, RS_EMPTY = 4, RS_VALUESTYPE = 5,
    RS_OFFSETSTYPE = 6, RS_BOUNDS = 7, RS_VALUESACCESS = 8, RS_NOMEMORY = 9, RS_STACKFULL = 10,
    RS_BUSY = 11, RS_EXCEPTION = 12, RS_NORANGENAME = 1, RS_NOLINK = 13, RS_RANGEREAD = 14, RS_NOTEXT = 15,
};

// ClientArray - an array argument of a call: its elements as the client passed them (checked
// for their type when they are used) and the lower bound of its index.
struct ClientArray {
    QVariant elements;
    int32_t lowerBound = 0;
};

// PointerTable - where the engine's @POINTER numbers read and write the client's values.
// Pointer p selects entry p - base, the place in values where its block starts; -1 marks an
// offset that lies outside the client's values array.
struct PointerTable {
    std::vector<int64_t> entry;
    int32_t count = 0;
    int32_t base = 0;
    std::vector<double> values;   // the client's values, sent back when the run ends
};

// ScriptSource - the script of the run under way, held with its NUL and read line by line.
struct ScriptSource {
    std::string text;
    size_t pos = 0;
    bool held = false;
};

// CAutomationDoc - one document made by a client.
class CAutomationDoc : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "TAVRO.Document")
public:
    CAutomationDoc(CTextDoc* doc, QObject* parent);
    CTextDoc* textDoc() const;   // null once its window has closed
public slots:
    // RunScriptRange - the script kept in a spreadsheet range.
    Q_SCRIPTABLE int RunScriptRange(const QDBusVariant& range);
    // RunScript - script, output file, count, values and offsets (each array with the lower
    // bound of its index); answers the result code and the values as they are after the run.
    Q_SCRIPTABLE int RunScript(const QDBusVariant& script, const QDBusVariant& outputFile,
                               const QDBusVariant& count, const QDBusVariant& values, int valuesLowerBound,
                               const QDBusVariant& offsets, int offsetsLowerBound, QList<double>& valuesOut);
private:
    QPointer<QObject> doc_;
};

// CAutomationServer - the application object: it makes documents for clients and lets them go
// when their client leaves the bus.
class CAutomationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "TAVRO.Application")
public:
    explicit CAutomationServer(CTAVROApp* app);
    ~CAutomationServer() override;
    bool Register();
    // ReleaseGoneClients - the documents of clients that left are released; true when some
    // client has made a document and every such client has gone.
    bool ReleaseGoneClients();
    // AllClientsGone - some client has made a document and every such client has gone (their
    // documents may not be released yet).
    bool AllClientsGone() const;
    // WatchCaller - the client whose call runs a script (empty: none, or not a bus call);
    // CallerGone - it has left the bus since.
    void WatchCaller(const QString& client);
    bool CallerGone() const { return callerGone_; }
public slots:
    Q_SCRIPTABLE QDBusObjectPath CreateDocument();
private slots:
    void OnClientGone(const QString& client);
private:
    CTAVROApp* app_;
    QDBusServiceWatcher watcher_;
    QMap<QString, QList<CAutomationDoc*>> clients_;
    QStringList gone_;
    QString caller_;
    bool callerGone_ = false;
    int32_t made_ = 0;
    bool registered_ = false;
};
