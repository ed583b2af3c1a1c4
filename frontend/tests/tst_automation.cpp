// Automation over the session bus: a client makes a document and runs scripts of engine
// commands whose @POINTER values travel in its arrays. The cases run on a private bus that the
// test starts itself (dbus-daemon with the session configuration), so that they neither need
// nor touch a user's bus; the client is a second connection of the test process, or the test
// process itself when it starts the program as a separate process.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <unistd.h>
#include <xlsxwriter.h>
#include "automation.h"
#include "harness.h"
#include "statuswnd.h"

namespace {

// The model of the pointer cases: the profits come in through pointer 1, the plan goes out
// through pointer 2. Its optimum is X = (4, 2, 4) with objective 22.
const char* const kPointerScript =
    "MODEL:\n"
    "SETS:\n"
    " S /A B C/: P, X;\n"
    "ENDSETS\n"
    "DATA:\n"
    " P = @POINTER(1);\n"
    "ENDDATA\n"
    "MAX = @SUM(S(I): P(I) * X(I));\n"
    "@SUM(S(I): X(I)) <= 10;\n"
    "@FOR(S(I): X(I) <= 4);\n"
    "DATA:\n"
    " @POINTER(2) = X;\n"
    "ENDDATA\n"
    "END\n"
    "GO\n"
    "QUIT\n";

QVariant v(const QVariant& x) { return QVariant::fromValue(QDBusVariant(x)); }
QVariant doubles(const QList<double>& x) { return v(QVariant::fromValue(x)); }
QVariant ints(const QList<int>& x) { return v(QVariant::fromValue(x)); }

// The arguments of one RunScript call.
struct Call {
    QVariant script, output = v(QString()), count = v(0);
    QVariant values = doubles({});
    int valuesLower = 0;
    QVariant offsets = ints({});
    int offsetsLower = 0;
    QList<QVariant> args() const { return {script, output, count, values, valuesLower, offsets, offsetsLower}; }
};

// Client - a program on the bus that drives the front end.
class Client {
public:
    explicit Client(const QString& name = QStringLiteral("client"))
        : name_(name), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    ~Client() { leave(); }
    // leave - the connection closes once no object refers to it.
    void leave() {
        if (left_) return;
        bus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name_);
        left_ = true;
    }
    QDBusConnection& bus() { return bus_; }
    // call - a method call answered while this process goes on serving its own windows.
    QDBusMessage call(const QString& path, const QString& iface, const QString& method, const QList<QVariant>& args,
                      QDBus::CallMode mode = QDBus::BlockWithGui) {
        QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService), path, iface, method);
        m.setArguments(args);
        return bus_.call(m, mode, 30000);
    }
    QString createDocument(QDBus::CallMode mode = QDBus::BlockWithGui) {
        const QDBusMessage r = call(QString::fromLatin1(kAutomationPath), QStringLiteral("TAVRO.Application"),
                                    QStringLiteral("CreateDocument"), {}, mode);
        return r.arguments().value(0).value<QDBusObjectPath>().path();
    }
    // runScript - the result code, or -1 when the call failed; the values come back in *out.
    int runScript(const QString& doc, const Call& c, QList<double>* out = nullptr,
                  QDBus::CallMode mode = QDBus::BlockWithGui) {
        const QDBusMessage r = call(doc, QStringLiteral("TAVRO.Document"), QStringLiteral("RunScript"), c.args(), mode);
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().size() != 2) return -1;
        if (out) *out = qdbus_cast<QList<double>>(r.arguments().at(1));
        return r.arguments().at(0).toInt();
    }
    int runScriptRange(const QString& doc, const QVariant& range) {
        const QDBusMessage r = call(doc, QStringLiteral("TAVRO.Document"), QStringLiteral("RunScriptRange"), {v(range)});
        return r.type() == QDBusMessage::ReplyMessage ? r.arguments().value(0).toInt() : -1;
    }
private:
    QString name_;
    QDBusConnection bus_;
    bool left_ = false;
};

void waitForServer(Client& client) {
    QDeadlineTimer until(10000);
    while (!client.bus().interface()->isServiceRegistered(QString::fromLatin1(kAutomationService)) && !until.hasExpired())
        QTest::qWait(20);
}

// processorTime - the processor time a process has spent so far, in clock ticks (user and
// system, from /proc); -1 when it cannot be read.
qint64 processorTime(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // the fields after the program's name: state is the first, utime the twelfth, stime the thirteenth
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

Call pointerCall(const QString& output);

// errorScripts - scripts that meet an engine message, each with its own output file errN.txt:
// a compile error, a command file that does not exist, and an @POINTER block past the values.
std::vector<std::pair<const char*, Call>> errorScripts() {
    std::vector<std::pair<const char*, Call>> s;
    Call compile;
    compile.script = v(QStringLiteral("MODEL:\nMAX = x +;\nEND\nGO\n"));
    s.emplace_back("compile error", compile);
    Call take;
    take.script = v(QStringLiteral("TAKE nosuchfile\n"));
    s.emplace_back("missing command file", take);
    Call pointer = pointerCall(QString());
    pointer.offsets = ints({5, 1});
    s.emplace_back("pointer block past the values", pointer);
    for (size_t i = 0; i < s.size(); ++i) s[i].second.output = v(QStringLiteral("err%1.txt").arg(i));
    return s;
}

Call pointerCall(const QString& output) {
    Call c;
    c.script = v(QString::fromLatin1(kPointerScript));
    c.output = v(output);
    c.count = v(2);
    c.values = doubles({3, 1, 2, 0, 0, 0});
    c.valuesLower = 1;
    c.offsets = ints({1, 4});
    c.offsetsLower = 1;
    return c;
}
}  // namespace

// PrivateBus - a session bus daemon of the test's own, its address in the environment of the
// test and of the programs it starts; it ends with the test.
class PrivateBus {
public:
    bool Start() {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                              QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(10000)) return false;
        QByteArray address;
        while (!address.contains('\n') && daemon_.waitForReadyRead(10000)) address += daemon_.readAllStandardOutput();
        address = address.trimmed();
        if (address.isEmpty()) return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }
    ~PrivateBus() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
        daemon_.waitForFinished(5000);
    }
private:
    QProcess daemon_;
};

class TestAutomation : public FrontendCase {
    Q_OBJECT
    PrivateBus bus_;
private slots:
    void initTestCase() { QVERIFY2(bus_.Start(), "dbus-daemon did not start"); }


    // The model reads the client's profits through @POINTER(1) and writes its plan through
    // @POINTER(2); the report goes to the output file named in the call.
    void pointerScriptSolves() {
        bool ok = false;
        auto app = start({QStringLiteral("-Lrun.log")}, &ok);
        QVERIFY(ok);
        int code = -1;
        QList<double> values;
        QString doc;
        run(*app, {[&] {
            Client client;
            doc = client.createDocument();
            code = client.runScript(doc, pointerCall(QStringLiteral("report.txt")), &values);
            snap(app->mainFrame(), QStringLiteral("main"));
        }});
        QCOMPARE(doc, QStringLiteral("/TAVRO/Document1"));
        QCOMPARE(code, 0);
        QCOMPARE(values, (QList<double>{3, 1, 2, 4, 2, 4}));
        const QByteArray report = slurp(QStringLiteral("report.txt"));
        QVERIFY2(report.contains("Objective value:      22.00000"), report.constData());
        QVERIFY(report.contains("X( B)        2.000000"));
        // The log file receives the script's lines like typed ones.
        const QByteArray log = slurp(QStringLiteral("run.log"));
        QVERIFY2(log.contains("MODEL:\r\nSETS:\r\n") && log.contains("GO\r\nQUIT\r\n"), log.constData());
        QVERIFY(errors_.empty());
    }

    // The argument checks, in the order they are made, and scripts that end without QUIT.
    void argumentsAndScriptEnds() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        struct Case { const char* what; Call call; int code; };
        std::vector<Case> cases;
        auto with = [](std::function<void(Call&)> f) { Call c = pointerCall(QString()); f(c); return c; };
        cases.push_back({"empty script", with([](Call& c) { c.script = v(QString()); c.count = v(-1); }), 4});
        cases.push_back({"negative count", with([](Call& c) { c.count = v(-1); }), 1});
        cases.push_back({"count beyond the offsets", with([](Call& c) { c.count = v(3); }), 7});
        cases.push_back({"values no reals", with([](Call& c) { c.values = ints({1, 2}); }), 5});
        cases.push_back({"offsets no integers", with([](Call& c) { c.offsets = doubles({1, 4}); }), 6});
        cases.push_back({"count no number", with([](Call& c) { c.count = v(QStringLiteral("two")); }), 12});
        cases.push_back({"output file cannot be made", with([](Call& c) { c.output = v(QStringLiteral("no/such/dir/x.txt")); }), 3});
        // Count 0: the arrays are not looked at, and @POINTER input reads zeros.
        cases.push_back({"count 0", with([](Call& c) { c.count = v(0); c.values = v(QStringLiteral("x")); c.output = v(QStringLiteral("zero.txt")); }), 0});
        // A script of line ends only, and one that ends without QUIT, return when used up.
        cases.push_back({"line ends only", with([](Call& c) { c.script = v(QStringLiteral("\r\n\r\n")); }), 0});
        cases.push_back({"no QUIT", with([](Call& c) {
            c.script = v(QStringLiteral("MODEL:\rMAX = 2 * Y;\rY <= 3;\rEND\rGO"));
            c.output = v(QStringLiteral("noquit.txt"));
        }), 0});
        // A line of more than 200 characters goes on as the next line: here QUIT, so HELP never runs.
        cases.push_back({"long line", with([](Call& c) {
            c.script = v(QStringLiteral("!") + QString(199, QLatin1Char(' ')) + QStringLiteral("QUIT\nHELP\n"));
            c.output = v(QStringLiteral("long.txt"));
        }), 0});
        std::vector<int> got;
        run(*app, {[&] {
            Client client;
            const QString doc = client.createDocument();
            for (const Case& c : cases) got.push_back(client.runScript(doc, c.call));
        }});
        QCOMPARE(got.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) QVERIFY2(got[i] == cases[i].code, cases[i].what);
        const QByteArray zero = slurp(QStringLiteral("zero.txt"));
        QVERIFY2(zero.contains("Objective value:     0.0000000"), zero.constData());
        QVERIFY(slurp(QStringLiteral("noquit.txt")).contains("Objective value:      6.000000"));
        const QByteArray longLine = slurp(QStringLiteral("long.txt"));
        QVERIFY(QFileInfo::exists(QStringLiteral("long.txt")));
        QVERIFY2(!longLine.contains("TAVRO solves mathematical models"), longLine.constData());
        QCOMPARE(errors_.size(), size_t(1));   // the engine's overlength line: a 200-character piece
        QCOMPARE(errors_[0].number, 3);
        QVERIFY(app->IsIdle());
    }

    // Offsets and blocks outside the client's values, and pointers outside the table, are
    // refused: the engine reports them and the values stay as they were.
    void pointerTableRefusals() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        struct Case { const char* what; QList<int> offsets; int count; int message; };
        const std::vector<Case> cases = {
            {"offset before the values", {1, 0}, 2, 107},
            {"block past the values", {1, 5}, 2, 107},
            {"pointer 2 beyond the table", {1}, 1, 107},
            {"input block past the values", {5, 1}, 2, 144},
        };
        std::vector<int> codes;
        std::vector<QList<double>> values;
        run(*app, {[&] {
            Client client;
            const QString doc = client.createDocument();
            for (const Case& c : cases) {
                Call call = pointerCall(QString());
                call.offsets = ints(c.offsets);
                call.count = v(c.count);
                QList<double> out;
                codes.push_back(client.runScript(doc, call, &out));
                values.push_back(out);
            }
        }});
        QCOMPARE(errors_.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            QVERIFY2(codes[i] == 0, cases[i].what);
            QVERIFY2(errors_[i].number == cases[i].message, qPrintable(QString::fromLatin1(cases[i].what) + QLatin1Char(' ') + errors_[i].text));
            QVERIFY2(values[i] == (QList<double>{3, 1, 2, 0, 0, 0}), cases[i].what);
        }
    }

    // While a script runs, another RunScript is refused with 11: during one of its commands
    // (a PAUSE), and between two of its lines, where the engine has counted its command done.
    // No line is handed out while the active child window is not a text window.
    void busyWhileScriptRuns() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int first = -1, duringPause = -1, betweenLines = -1;
        int pauses = 0;
        Client client, second(QStringLiteral("second"));
        QString doc;
        QPointer<QMdiSubWindow> other;
        std::unique_ptr<QDBusPendingCallWatcher> watcher;
        answer_ = [&](QDialog& d) {
            if (d.objectName() != QLatin1String("PauseDlg")) return int(QDialog::Rejected);
            if (++pauses == 1) {
                duringPause = second.runScript(doc, pointerCall(QString()));
                // Then a window that is no text window becomes the active one: the script
                // waits, and the second call meets the script between two lines.
                other = app->mainFrame()->mdiArea()->addSubWindow(new QLabel(QStringLiteral("graph")));
                other->show();
                app->mainFrame()->mdiArea()->setActiveSubWindow(other);
                QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService), doc,
                                                                QStringLiteral("TAVRO.Document"), QStringLiteral("RunScript"));
                m.setArguments(pointerCall(QString()).args());
                watcher = std::make_unique<QDBusPendingCallWatcher>(second.bus().asyncCall(m));
                QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, [&] {
                    betweenLines = watcher->reply().arguments().value(0).toInt();
                    other->close();   // the text window is active again: the script goes on
                });
            }
            return int(QDialog::Accepted);
        };
        run(*app, {[&] {
            doc = client.createDocument();
            Call c;
            c.script = v(QStringLiteral("PAUSE\nPAUSE\nQUIT\n"));
            first = client.runScript(doc, c);
        }});
        QCOMPARE(first, 0);
        QCOMPARE(duringPause, 11);
        QCOMPARE(betweenLines, 11);
        QCOMPARE(pauses, 2);
    }

    // RunScriptRange reads its script from a workbook range, one line per row.
    void scriptFromRange() {
        lxw_workbook* wb = workbook_new("plan.xlsx");
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        const char* lines[] = {"MODEL:", "MAX = 3 * Z;", "Z <= 5;", "END", "TERSE", "GO", "QUIT"};
        for (int r = 0; r < 7; ++r) worksheet_write_string(ws, r, 0, lines[r], nullptr);
        workbook_define_name(wb, "SCRIPT", "=Sheet1!$A$1:$A$7");
        workbook_define_name(wb, "BLANK", "=Sheet1!$C$1");
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        std::vector<int> codes;
        QString command;
        run(*app, {[&] {
            Client client;
            const QString doc = client.createDocument();
            codes.push_back(client.runScriptRange(doc, 7));
            codes.push_back(client.runScriptRange(doc, QString()));
            codes.push_back(client.runScriptRange(doc, QStringLiteral("[missing.xlsx]SCRIPT")));
            codes.push_back(client.runScriptRange(doc, QStringLiteral("[plan.xlsx]NOSUCH")));
            codes.push_back(client.runScriptRange(doc, QStringLiteral("[plan.xlsx]SCRIPT")));
            codes.push_back(client.runScriptRange(doc, QStringLiteral("Sheet1!A1:A7")));   // the workbook opened last
            command = commandText();
            snap(app->mainFrame(), QStringLiteral("main"));
        }});
        QCOMPARE(codes, (std::vector<int>{1, 1, 14, 14, 0, 0}));
        QCOMPARE(command.count(QStringLiteral("Objective value:      15.00000")), 2);
        QVERIFY(errors_.empty());
    }

    // Started for automation the program stays hidden, and it ends by itself once the client
    // that made a document has left the bus.
    void hiddenUntilClientLeaves() {
        bool ok = false;
        auto app = start({QStringLiteral("/Automation")}, &ok);
        QVERIFY(ok);
        bool visible = true, timedOut = false;
        int code = -1;
        Client client;
        std::function<void()> step = [&] {
            if (!app->waitingForCommand()) { QTimer::singleShot(10, step); return; }
            visible = app->mainFrame()->isVisible();
            code = client.runScript(client.createDocument(), pointerCall(QString()));
            client.leave();
        };
        QTimer::singleShot(20, step);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.callOnTimeout([&] { timedOut = true; app->OnAppExit(); });
        watchdog.start(10000);
        QCOMPARE(app->Run(), 0);
        QVERIFY(!timedOut);
        QVERIFY(!visible);
        QCOMPARE(code, 0);
        QVERIFY(app->mainFrame()->mdiArea()->subWindowList().isEmpty());
    }

    // The program itself, started with -Automation by the client: it answers on the bus and
    // ends with exit code 0 when the client goes.
    void separateProgram() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TAVRO80_PATH), {QStringLiteral("-Automation")});
        QVERIFY(program.waitForStarted());
        QList<double> values;
        int code = -1;
        {
            Client client;
            waitForServer(client);
            const QString doc = client.createDocument(QDBus::Block);
            code = client.runScript(doc, pointerCall(QStringLiteral("report.txt")), &values, QDBus::Block);
        }
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(code, 0);
        QCOMPARE(values, (QList<double>{3, 1, 2, 4, 2, 4}));
        QVERIFY(slurp(QStringLiteral("report.txt")).contains("Objective value:      22.00000"));
    }

    // Engine messages during a script: a visible program shows each in its error dialog with
    // its text; a hidden server shows nothing and waits for nobody: the text goes to the
    // output file, the call answers, and the next call runs.
    void engineMessagesUnderScripts() {
        const std::vector<std::pair<const char*, Call>> scripts = errorScripts();
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        std::vector<int> codes;
        run(*app, {[&] {
            Client client;
            const QString doc = client.createDocument();
            for (const auto& [what, call] : scripts) codes.push_back(client.runScript(doc, call));
        }});
        QCOMPARE(codes, (std::vector<int>{0, 0, 0}));
        QCOMPARE(errors_.size(), scripts.size());
        for (size_t i = 0; i < scripts.size(); ++i) {
            const QByteArray file = slurp(QStringLiteral("err%1.txt").arg(i));
            QVERIFY2(!errors_[i].text.isEmpty(), scripts[i].first);
            // the dialog's text is the one the output file has
            QVERIFY2(file.simplified().contains(errors_[i].text.toLocal8Bit().simplified()), scripts[i].first);
        }
        app.reset();   // it lets go of the bus name
        // the same scripts to the program itself, hidden
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TAVRO80_PATH), {QStringLiteral("/Automation")});
        QVERIFY(program.waitForStarted());
        std::vector<int> hidden;
        QList<double> values;
        int last = -1;
        for (size_t i = 0; i < scripts.size(); ++i) QFile::remove(QStringLiteral("err%1.txt").arg(i));
        {
            Client client;
            waitForServer(client);
            const QString doc = client.createDocument(QDBus::Block);
            for (const auto& [what, call] : scripts) hidden.push_back(client.runScript(doc, call, nullptr, QDBus::Block));
            last = client.runScript(doc, pointerCall(QString()), &values, QDBus::Block);
        }
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(hidden, (std::vector<int>{0, 0, 0}));
        QCOMPARE(last, 0);
        QCOMPARE(values, (QList<double>{3, 1, 2, 4, 2, 4}));
        for (size_t i = 0; i < scripts.size(); ++i) {
            const QByteArray file = slurp(QStringLiteral("err%1.txt").arg(i));
            QVERIFY2(file.simplified().contains(errors_[i].text.toLocal8Bit().simplified()), scripts[i].first);
        }
    }

    // A client that leaves while its script solves: the hidden server interrupts the solve and
    // ends; it shows no window and no dialog on the way.
    void clientLeavingEndsSolve() {
        bool ok = false;
        auto app = start({QStringLiteral("/Automation")}, &ok);
        QVERIFY(ok);
        bool timedOut = false, seen = false;
        int dialogs = 0;
        answer_ = [&](QDialog&) { ++dialogs; return int(QDialog::Rejected); };
        Client client;
        std::unique_ptr<QDBusPendingCallWatcher> watcher;
        std::function<void()> leave;
        std::function<void()> step = [&] {
            if (!app->waitingForCommand()) { QTimer::singleShot(10, step); return; }
            const QString doc = client.createDocument();
            Call c;
            c.script = v(QString::fromLatin1(marketSplit() + "GO\nQUIT\n"));
            c.output = v(QStringLiteral("split.txt"));
            QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService), doc,
                                                            QStringLiteral("TAVRO.Document"), QStringLiteral("RunScript"));
            m.setArguments(c.args());
            watcher = std::make_unique<QDBusPendingCallWatcher>(client.bus().asyncCall(m));
            // the client goes once the solver is at work (the status bar says it solves the model)
            leave = [&] {
                if (!solverAtWork(*app)) {
                    QTimer::singleShot(10, leave);
                    return;
                }
                client.leave();
            };
            QTimer::singleShot(10, leave);
        };
        QTimer::singleShot(20, step);
        QTimer look;
        look.callOnTimeout([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) seen = seen || w->isVisible();
        });
        look.start(20);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.callOnTimeout([&] { timedOut = true; StatusWindow()->OnInterrupt(); app->OnAppExit(); });
        watchdog.start(30000);
        QCOMPARE(app->Run(), 0);
        QVERIFY(!timedOut);
        QVERIFY(!seen);
        QCOMPARE(dialogs, 0);
        QVERIFY(errors_.empty());
        QVERIFY2(slurp(QStringLiteral("split.txt")).contains("The solver was interrupted prior to completion."), slurp(QStringLiteral("split.txt")).constData());
    }

    // A client that leaves while its script generates a large set: the generation stops at
    // once, and another client's next call is answered at once.
    void clientLeavingEndsGeneration() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TAVRO80_PATH), {QStringLiteral("-Automation")});
        QVERIFY(program.waitForStarted());
        Client stays(QStringLiteral("stays")), leaves(QStringLiteral("leaves"));
        waitForServer(stays);
        const QString mine = stays.createDocument(QDBus::Block), theirs = leaves.createDocument(QDBus::Block);
        Call big;
        big.script = v(QStringLiteral("MODEL:\nSETS:\nS /1..20000/;\nD(S,S) | @SIN(&1 + &2) #GT# 2: Y;\nENDSETS\n"
                                      "MIN = @SUM(D(I,J): Y(I,J));\nEND\nGO\nQUIT\n"));
        big.output = v(QDir::current().absoluteFilePath(QStringLiteral("big.txt")));
        QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService), theirs,
                                                        QStringLiteral("TAVRO.Document"), QStringLiteral("RunScript"));
        m.setArguments(big.args());
        const qint64 idle = processorTime(program.processId());
        leaves.bus().asyncCall(m, 120000);
        // The generation is under way once the program has computed for a fifth of a second:
        // taking the script's lines and compiling the model take a small part of that.
        QTRY_VERIFY_WITH_TIMEOUT(processorTime(program.processId()) - idle >= sysconf(_SC_CLK_TCK) / 5, 20000);
        QElapsedTimer left;
        left.start();
        leaves.leave();
        const std::vector<std::pair<const char*, Call>> scripts = errorScripts();
        Call next = scripts[0].second;   // a model that does not compile
        next.output = v(QDir::current().absoluteFilePath(QStringLiteral("next.txt")));
        const int code = stays.runScript(mine, next, nullptr, QDBus::Block);
        const qint64 answered = left.elapsed();
        stays.leave();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(code, 0);
        QVERIFY2(answered < 3000, qPrintable(QString::number(answered)));
        QVERIFY2(slurp(QStringLiteral("big.txt")).contains("User interrupt during model generation."), slurp(QStringLiteral("big.txt")).constData());
        QVERIFY2(slurp(QStringLiteral("next.txt")).contains("A syntax error has occurred."), slurp(QStringLiteral("next.txt")).constData());
    }
};

QTEST_MAIN(TestAutomation)
#include "tst_automation.moc"
