// The front-end test harness: each case starts the program in a fresh folder with its own
// profile, drives it from timers while its command loop runs, and ends it through the Exit
// command. Dialogs are answered by a hook; error dialogs are recorded. Every window a case
// shows can be saved as shots/CASE-WHAT.png.
#pragma once
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include "app.h"
#include "dialogs.h"
#include "enginedlgs.h"
#include "mainframe.h"
#include "textdoc.h"

// shot - saves what a window shows as shots/NAME.png (compressed lightly: the default takes
// longer than the case).
inline void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TAVRO_SHOTS");
    if (dir.isEmpty() || !w) return;
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG", 80);
}

inline void spit(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// marketSplit - a market-split model: binary choices that must meet five sums exactly; branch
// and bound needs a long time to settle it, so a solve of it runs until it is interrupted.
inline QByteArray marketSplit() {
    const int m = 5, n = 40;
    uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return int((seed >> 16) % 100); };
    QByteArray t = "MODEL:\r\nMIN = ";
    for (int i = 1; i <= m; ++i) t += QByteArray(i > 1 ? " + " : "") + "P" + QByteArray::number(i) + " + M" + QByteArray::number(i);
    t += ";\r\n";
    for (int i = 1; i <= m; ++i) {
        int sum = 0;
        for (int j = 1; j <= n; ++j) {
            const int a = next();
            sum += a;
            t += QByteArray::number(a) + " * X" + QByteArray::number(j) + (j % 6 == 0 ? " +\r\n" : " + ");
        }
        t += "P" + QByteArray::number(i) + " - M" + QByteArray::number(i) + " = " + QByteArray::number(sum / 2) + ";\r\n";
    }
    for (int j = 1; j <= n; ++j) t += "@BIN(X" + QByteArray::number(j) + ");\r\n";
    return t + "END\r\n";
}

struct Shown { int number; QString text; };

class FrontendCase : public QObject {
    Q_OBJECT
protected:
    QTemporaryDir* dir_ = nullptr;
    QString oldCwd_;
    std::vector<Shown> errors_;                       // error dialogs, in order
    std::function<int(QDialog&)> answer_;             // answers dialogs other than errors
    QString caseName_;
    int shots_ = 0;
    bool splash_ = false;                             // start shows the splash window

    // start - the program with its arguments in the case's folder; false when start-up ended.
    // A case runs without the splash window (which takes the first key) unless it asks for it.
    std::unique_ptr<CTAVROApp> start(const QStringList& args, bool* ok) {
        QStringList all = args;
        if (!splash_) all << QStringLiteral("/nologo");
        auto app = std::make_unique<CTAVROApp>(all);
        *ok = app->InitInstance();
        return app;
    }
    // run - the steps one after another while the command loop waits, then Exit; the
    // program's message loop runs until it ends.
    void run(CTAVROApp& app, std::vector<std::function<void()>> steps) {
        auto queue = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::function<void(size_t)>>();
        *next = [queue, next, &app](size_t i) {
            // A step waits until the engine asks for a line; Exit until no command runs.
            if (!app.waitingForCommand() || (i == queue->size() && !app.IsIdle())) {
                QTimer::singleShot(10, [next, i] { (*next)(i); });
                return;
            }
            if (i < queue->size()) {
                (*queue)[i]();
                QTimer::singleShot(20, [next, i] { (*next)(i + 1); });
            } else {
                app.OnAppExit();
            }
        };
        QTimer::singleShot(20, [next] { (*next)(0); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.callOnTimeout([&app] {
            qFatal("the program did not end (waiting %d, idle %d); command window:\n%s", app.waitingForCommand(),
                   app.IsIdle(), qPrintable(commandText()));
        });
        watchdog.start(20000);
        QCOMPARE(app.Run(), 0);
        *next = nullptr;                                 // it holds itself
        watchdog.stop();
    }
    // type - a line into the command window and Enter.
    static void type(const QString& line) {
        theApp->OnCommandWindow();
        CTextView* v = theApp->GetCommandWindowDoc()->view();
        QTest::keyClicks(v, line);
        QTest::keyClick(v, Qt::Key_Return);
    }
    static QString commandText() {
        CTextDoc* cw = theApp->GetCommandWindowDoc();
        return cw ? cw->view()->toPlainText() : QString();
    }
    static QStringList childTitles(CTAVROApp& app) {
        QStringList t;
        for (QMdiSubWindow* s : app.mainFrame()->mdiArea()->subWindowList()) t << s->windowTitle();
        return t;
    }
    void snap(QWidget* w, const QString& what) { shot(w, caseName_ + QLatin1Char('-') + what); }
    // fresh - a case class clears here what it records, before each case
    virtual void fresh() {}

private slots:
    void init() {
        dir_ = new QTemporaryDir;
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_->path());
        // a file dialog opens where the last one was left, an earlier case's folder: start here
        QFileDialog(nullptr, QString(), dir_->path()).setDirectory(dir_->path());
        // QSettings takes its folder from the environment once per process: set it for each case
        const QString config = dir_->filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        errors_.clear();
        shots_ = 0;
        answer_ = nullptr;
        splash_ = false;
        caseName_ = QString::fromLatin1(QTest::currentTestFunction());
        SetModalHook([this](QDialog& d) {
            snap(&d, d.objectName() + QString::number(++shots_));
            if (auto* e = qobject_cast<CErrorMessageDlg*>(&d)) {
                errors_.push_back({e->number(), e->text()});
                return int(QDialog::Accepted);
            }
            return answer_ ? answer_(d) : int(QDialog::Rejected);
        });
        fresh();
    }
    void cleanup() {
        SetModalHook(nullptr);
        QDir::setCurrent(oldCwd_);
        delete dir_;
    }
};
