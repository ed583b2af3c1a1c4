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
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <zlib.h>
#include "app.h"
#include "statuswnd.h"
#include "dialogs.h"
#include "enginedlgs.h"
#include "mainframe.h"
#include "textdoc.h"

// writePng - an image as a PNG file, its rows unfiltered and deflated at the fastest level,
// the deflater and the buffers kept for the next picture: the general writer tries every row
// filter on every row and sets up fresh memory for each picture, which cost more than the
// cases themselves.
inline bool writePng(const QImage& picture, const QString& path) {
    const bool alpha = picture.hasAlphaChannel();
    const QImage image = alpha ? picture.convertToFormat(QImage::Format_RGBA8888)
                               : picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height(), depth = alpha ? 4 : 3;
    static std::vector<uchar> row, deflated(1 << 16);
    row.resize(size_t(width) * depth + 1);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    auto chunk = [&f](const char* type, const uchar* data, size_t size) {
        uchar head[8] = {uchar(size >> 24), uchar(size >> 16), uchar(size >> 8), uchar(size)};
        memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        if (size) crc = crc32(crc, data, uInt(size));   // a null pointer would start it again
        const uchar tail[4] = {uchar(crc >> 24), uchar(crc >> 16), uchar(crc >> 8), uchar(crc)};
        f.write(reinterpret_cast<const char*>(head), 8);
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.write(reinterpret_cast<const char*>(tail), 4);
    };
    f.write("\x89PNG\r\n\x1a\n", 8);
    uchar header[13] = {uchar(width >> 24), uchar(width >> 16), uchar(width >> 8), uchar(width),
                        uchar(height >> 24), uchar(height >> 16), uchar(height >> 8), uchar(height),
                        8, uchar(alpha ? 6 : 2), 0, 0, 0};
    chunk("IHDR", header, sizeof header);
    static struct Deflater {
        z_stream z{};
        Deflater() { deflateInit(&z, 1); }
        ~Deflater() { deflateEnd(&z); }
    } deflater;
    z_stream& z = deflater.z;
    deflateReset(&z);
    z.next_out = deflated.data();
    z.avail_out = uInt(deflated.size());
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        if (!last) {
            row[0] = 0;                                // filter: none
            if (alpha) {
                memcpy(row.data() + 1, image.constScanLine(y), row.size() - 1);
            } else {
                const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                uchar* out = row.data() + 1;
                for (int x = 0; x < width; ++x, out += 3) {
                    out[0] = uchar(qRed(in[x]));
                    out[1] = uchar(qGreen(in[x]));
                    out[2] = uchar(qBlue(in[x]));
                }
            }
            z.next_in = row.data();
            z.avail_in = uInt(row.size());
        }
        for (;;) {
            const int done = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (z.avail_out == 0 || done == Z_STREAM_END) {
                chunk("IDAT", deflated.data(), deflated.size() - z.avail_out);
                z.next_out = deflated.data();
                z.avail_out = uInt(deflated.size());
            }
            if (done == Z_STREAM_END || (!last && z.avail_in == 0)) break;
        }
    }
    chunk("IEND", nullptr, 0);
    return f.error() == QFileDevice::NoError;
}

// shot - saves what a window shows as shots/NAME.png.
inline void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TAVRO_SHOTS");
    if (dir.isEmpty() || !w) return;
    writePng(w->grab().toImage(), dir + QLatin1Char('/') + name + QStringLiteral(".png"));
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
    std::unique_ptr<QFileDialog> folderDialog_;       // sets where file dialogs open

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
                QTimer::singleShot(5, [next, i] { (*next)(i); });
                return;
            }
            if (i < queue->size()) {
                (*queue)[i]();
                QTimer::singleShot(1, [next, i] { (*next)(i + 1); });
            } else {
                app.OnAppExit();
            }
        };
        QTimer::singleShot(1, [next] { (*next)(0); });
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
    // solverAtWork - the solver is at work: the status window says a solve runs, and the status
    // bar that it solves the model.
    static bool solverAtWork(CTAVROApp& app) {
        return StatusWindow()->solving() && app.mainFrame()->paneText().contains(QLatin1String("Solving model"));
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
        // (one dialog serves every case: making one costs more than most cases)
        if (!folderDialog_) folderDialog_ = std::make_unique<QFileDialog>();
        folderDialog_->setDirectory(dir_->path());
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
    void cleanupTestCase() {
        // a file dialog keeps its state in the settings when it goes: let it keep it in a
        // folder of its own, not in the last case's folder, gone by now
        QTemporaryDir last;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, last.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, last.path());
        folderDialog_.reset();
    }
};
