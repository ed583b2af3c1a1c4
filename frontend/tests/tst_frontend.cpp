// The windowed front end under test: start-up, the command loop, output routing and the log
// file. Each case starts the program in a fresh folder, drives it from timers while its
// command loop runs, and ends it through the Exit command. Dialogs are answered by a hook.
#include <QFileDialog>
#include <QListWidget>
#include <QClipboard>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeView>
#include "graphs.h"
#include "smalldlgs.h"
#include "harness.h"
#include "statuswnd.h"

// Each private slot is one QTest case. The cases share the helpers and the members `errors_` and
// `answer_` of FrontendCase. Values seen while the program runs are copied into locals captured by
// reference and checked only after `run` returns, because a failing QCOMPARE or QVERIFY inside a
// lambda would only return from that lambda, not from the test.
class TestFrontend : public FrontendCase {
    Q_OBJECT
private slots:

    // A clean start shows one model window and a ready status bar.
    void cleanStart() {
        // `start` reports success through this flag. The QVERIFY after it stops the case before a
        // failed start leaves `app` unusable for the steps that follow.
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList titles;
        QString pane;
        // `run` is given a list of steps. Each step reads the live windows and stores what it
        // sees; the comparisons come after `run` returns.
        run(*app, {[&] {
            titles = childTitles(*app);
            pane = app->mainFrame()->paneText();
            snap(app->mainFrame(), QStringLiteral("main"));
        }});
        // Comparing the whole list also fails if any second child window opened at start-up. The
        // default document name carries the number 1.
        QCOMPARE(titles, QStringList{QStringLiteral("TAVRO Model - TAVRO1")});
        QCOMPARE(pane, QStringLiteral("Ready"));
        // `errors_` collects the numbered messages that would have gone to the error dialog, so an
        // empty list means start-up raised none.
        QVERIFY(errors_.empty());
    }

    // With the configuration file in the case's folder before start-up, the setting `FILFMT=  0`
    // makes the default model window the text-only kind, which shows "(Text Only)" in its title.
    void textOnlyModelByConfig() {
        spit(QStringLiteral("TAVRO.CNF"), "FILFMT=  0\r\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList titles;
        run(*app, {[&] { titles = childTitles(*app); snap(app->mainFrame(), QStringLiteral("main")); }});
        QCOMPARE(titles, QStringList{QStringLiteral("TAVRO Model (Text Only) - TAVRO1")});
    }

    // -O opens the file in a window of its kind and puts it on the profile's recent-file list.
    void openFileAndRecentList() {
        // The file is written with CRLF line ends, but the view's text is expected with bare LF,
        // so loading turns each "\r\n" into "\n".
        spit(QStringLiteral("plan.tvd"), "1 2 3\r\n4 5 6\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Oplan.tvd")}, &ok);
        QVERIFY(ok);
        QStringList titles;
        QString text;
        run(*app, {[&] {
            titles = childTitles(*app);
            text = app->activeTextView()->toPlainText();
            snap(app->mainFrame(), QStringLiteral("main"));
        }});
        // The title uses the file's base name "plan", without folder or extension.
        QCOMPARE(titles, QStringList{QStringLiteral("TAVRO Data - plan")});
        QCOMPARE(text, QStringLiteral("1 2 3\n4 5 6\n"));
        // Settings opened with the same organisation and application names read the profile the
        // program wrote. File1 holds an absolute path even though -O gave only a bare file name.
        QSettings p(QStringLiteral("PERVA"), QStringLiteral("TAVRO"));
        QCOMPARE(p.value(QStringLiteral("Recent File List/File1")).toString(), QDir::current().absoluteFilePath(QStringLiteral("plan.tvd")));
    }

    // -O naming a missing file: message 1006, the program runs on, and no empty window opens.
    void missingOpenFile() {
        bool ok = false;
        auto app = start({QStringLiteral("-Omissing.tvr")}, &ok);
        QVERIFY(ok);
        // The message is raised during start-up, so `errors_` already holds it when `start`
        // returns and before any step runs.
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 1006);
        QCOMPARE(errors_[0].text, QStringLiteral("Could not open file: missing.tvr"));
        QStringList titles;
        run(*app, {[&] { titles = childTitles(*app); }});
        // The list is empty, so the failed open also keeps the default model window from
        // appearing.
        QVERIFY(titles.isEmpty());
    }

    // -L that cannot be opened, or whose name is too long, gives 1005 and no log.
    void badLogPath() {
        // The first path names a folder that does not exist; the second gives a 300-character file
        // name.
        const QStringList cases = {QStringLiteral("-L/nonexistent/x.log"),
                                   QStringLiteral("-L") + QString(300, QLatin1Char('a'))};
        for (const QString& arg : cases) {
            // `errors_` is cleared on each pass so that the count of 1 belongs to this start only.
            errors_.clear();
            bool ok = false;
            auto app = start({arg}, &ok);
            QVERIFY(ok);
            QCOMPARE(errors_.size(), size_t(1));
            QCOMPARE(errors_[0].number, 1005);
            QCOMPARE(errors_[0].text, QStringLiteral("Unable to open the LOG file."));
            QVERIFY(!app->logOpen());
            // With an empty step list, `run` only lets this instance run to its end before the
            // next pass starts another one.
            run(*app, {});
        }
        // A name cut down to 255 characters must not have been created as a file either.
        QVERIFY(!QFile::exists(QString(255, QLatin1Char('a'))));
    }

    // "AUTOTV.DAT" runs before the -T script: the script's value is the one that stays.
    void autotvBeforeTakeScript() {
        // The start-up file sets 65 and the script sets 72. If the script ran first, 65 would be
        // the value that stays.
        spit(QStringLiteral("AUTOTV.DAT"), "SET LINLEN 65\r\n");
        spit(QStringLiteral("start.tvs"), "SET LINLEN 72\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Tstart.tvs")}, &ok);
        QVERIFY(ok);
        int32_t linlen = 0;
        QString text;
        // The value read through `Link(16)` is compared with the script's 72.
        run(*app, {[&] { linlen = app->Link(16); text = commandText(); }});
        QCOMPARE(linlen, 72);
        // Both commands echo into the command window; "65" appearing before "72" shows the order
        // in which they ran.
        const int first = text.indexOf(QStringLiteral("65"));
        const int second = text.indexOf(QStringLiteral("72"));
        QVERIFY2(first >= 0 && second > first, qPrintable(text));
    }

    // A line typed in the command window runs in the engine and its output lands there.
    void typedCommandsRunInEngine() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int32_t linlen = 0;
        QString text;
        // Each typed line is its own step, so the second command is typed only after the step
        // holding the first has returned.
        run(*app, {[&] { type(QStringLiteral("SET LINLEN 77")); },
                   [&] { type(QStringLiteral("FROB")); },
                   [&] {
                       linlen = app->Link(16);
                       text = commandText();
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        QCOMPARE(linlen, 77);
        // The SET output row shows the old value and then the new one, for example "LINLEN   76
        // 77", so 76 is the value before the command.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("LINLEN +76 +77"))), qPrintable(text));
        // A numbered message goes to the error dialog, not to the window.
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 117);
        QVERIFY2(errors_[0].text.startsWith(QStringLiteral("Invalid command: FROB")), qPrintable(errors_[0].text));
        // If the echoed "FROB" line were followed by the message text, the message would have gone
        // to the window instead of the dialog.
        QVERIFY(!text.contains(QStringLiteral("FROB\n Invalid")));
        // Nothing is printed ahead of the first prompt and its echoed command.
        QVERIFY(text.startsWith(QStringLiteral(": SET LINLEN 77")));
    }

    // The -L log receives the command lines and the output; the command window gets nothing.
    void logFileGetsCommandLines() {
        // The old content lets the check below show that a log opened from the command line is
        // truncated, not appended to.
        spit(QStringLiteral("x.log"), "old text\r\n");
        bool ok = false;
        // Flag and value share one argument with a space between them; the parser drops that
        // space, so the log is "x.log".
        auto app = start({QStringLiteral("-L x.log")}, &ok);
        QVERIFY(ok);
        QVERIFY(app->logOpen());
        // Opening the log from the command line also puts a check mark on the Log Output item.
        QVERIFY(app->action(ID_LOG_OUTPUT)->isChecked());
        QString text;
        run(*app, {[&] { type(QStringLiteral("SET LINLEN 66")); },
                   [&] { text = commandText(); }});
        const QByteArray log = slurp(QStringLiteral("x.log"));
        QVERIFY2(!log.contains("old text"), log.constData());
        // Log lines end in CRLF, and the typed line is written with its ": " prompt.
        QVERIFY2(log.startsWith(": SET LINLEN 66\r\n"), log.constData());
        QVERIFY2(log.contains("   LINLEN            76            66\r\n"), log.constData());
        // Echo is off, so the window shows only the echoed command and the next prompt, while the
        // SET output goes to the log alone.
        QCOMPARE(text, QStringLiteral(": SET LINLEN 66\n: "));   // only the prompt
    }

    // Passwords stay out of the log: answers to the password prompts, and what follows HIDE.
    void passwordsNotLogged() {
        // The script defines a model first, so HIDE has something to hide.
        spit(QStringLiteral("model.tvs"), "MODEL:\nMAX = X;\nX < 3;\nEND\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Lp.log"), QStringLiteral("-Tmodel.tvs")}, &ok);
        QVERIFY(ok);
        int asked = 0;
        // Every dialog that is not a CResponseDlg is rejected. Each password prompt is counted and
        // answered with "secret1".
        answer_ = [&](QDialog& d) {          // the engine asks for the password in a dialog
            auto* r = qobject_cast<CResponseDlg*>(&d);
            if (!r) return int(QDialog::Rejected);
            ++asked;
            r->edit()->setText(QStringLiteral("secret1"));
            return int(QDialog::Accepted);
        };
        // These lambdas capture nothing because `type` is reached without `app`. The password
        // given inline after "hid" differs from the one set through the dialog, which gives
        // message 112.
        run(*app, {[] { type(QStringLiteral("HIDE")); }, [] { type(QStringLiteral("hid secret2")); }});
        QCOMPARE(asked, 2);
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 112);      // the wrong password given after HID
        const QByteArray log = slurp(QStringLiteral("p.log"));
        // The log keeps each command word but nothing after "hid": the line is exactly ": hid"
        // followed by CRLF.
        QVERIFY2(log.contains(": HIDE\r\n") && log.contains(": hid\r\n"),
                 log.constData());
        QVERIFY2(log.contains("Model is now hidden."), log.constData());
        // The single substring "secret" covers both the dialog answers and the inline password.
        QVERIFY2(!log.contains("secret"), log.constData());
    }

    // Log Output: the dialog's boxes set echo and append; a second Log Output closes the log.
    void logDialogAppendAndEcho() {
        // With Append checked, this line must still head the file afterwards.
        spit(QStringLiteral("out.log"), "kept\r\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        bool checkedWhileOpen = false, checkedAfter = true;
        QString text;
        // The hook fills the log dialog and accepts it itself. Returning `f->result()` then hands
        // the caller the Accepted code that `accept()` set.
        answer_ = [&](QDialog& d) {
            auto* f = qobject_cast<CLogFileDialog*>(&d);
            if (!f) return int(QDialog::Rejected);
            f->echoBox()->setChecked(true);
            f->appendBox()->setChecked(true);
            // An absolute path in the case's folder, so the log lands where the test reads it.
            f->selectFile(QDir::current().filePath(QStringLiteral("out.log")));
            snap(f, QStringLiteral("filled"));
            f->accept();
            return f->result();
        };
        // Step 1 opens the log through the dialog and reads the check mark at once. Step 3 closes
        // the log. Step 4 types a command after the close, so "71" must be absent from the file.
        run(*app, {[&] { app->OnLogOutput(); checkedWhileOpen = app->action(ID_LOG_OUTPUT)->isChecked(); },
                   [&] { type(QStringLiteral("SET LINLEN 70")); },
                   [&] {
                       text = commandText();
                       // The hook is cleared before the second Log Output because that call only
                       // closes the log.
                       answer_ = nullptr;              // no dialog when closing
                       app->OnLogOutput();
                       checkedAfter = app->action(ID_LOG_OUTPUT)->isChecked();
                   },
                   [&] { type(QStringLiteral("SET LINLEN 71")); }});
        // `echo` and `append` still hold the dialog's boxes after the log is closed.
        QVERIFY(app->echo && app->append);
        QVERIFY(checkedWhileOpen);
        QVERIFY(!checkedAfter);
        const QByteArray log = slurp(QStringLiteral("out.log"));
        QVERIFY2(log.startsWith("kept\r\n"), log.constData());
        QVERIFY2(log.contains("SET LINLEN 70\r\n"), log.constData());
        QVERIFY2(log.contains("   LINLEN            76            70\r\n"), log.constData());
        QVERIFY2(!log.contains("71"), log.constData());
        // Because echo was on, the SET output also reached the command window while the log was
        // open.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("LINLEN +76 +70"))), qPrintable(text));
    }

    // F10 while a typed command runs: message 1003, and the program goes on; Exit after it ends it.
    void exitWhileBusy() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        bool sawPause = false;
        // The key is sent from inside the hook, while PAUSE is still waiting on its dialog. That
        // is what makes the program busy when F10 arrives. Every other dialog is rejected.
        answer_ = [&](QDialog& d) {
            if (d.objectName() != QLatin1String("PauseDlg")) return int(QDialog::Rejected);
            sawPause = true;
            QTest::keyClick(app->mainFrame(), Qt::Key_F10);
            return int(QDialog::Accepted);
        };
        run(*app, {[&] { type(QStringLiteral("PAUSE waiting")); }});
        // `sawPause` shows that the key really was pressed during the command.
        QVERIFY(sawPause);
        // There is only one message: the Exit that ends `run` came after PAUSE had finished and
        // raised no second 1003.
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 1003);
        QCOMPARE(errors_[0].text,
                 QStringLiteral("TAVRO is busy and can't complete your request right now. Try again later."));
    }

    // A script that ends with QUIT while a model window holds changes: Cancel to the save
    // question keeps the program, and the command window goes on taking commands. Ctrl+S from
    // the command window, with no solve to interrupt, leaves the Solve button released.
    void quitCancelledKeepsCommandLoop() {
        spit(QStringLiteral("quit.tvs"), "QUIT\r\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList questions;
        // The first save question is cancelled, which keeps the program. Any later one is answered
        // No, so the final Exit goes through without saving. With one recorded question the hook
        // gives Cancel; with two it gives No.
        answer_ = [&](QDialog& d) {
            if (d.objectName() != QLatin1String("SaveChangesBox")) return int(QDialog::Rejected);
            questions << d.objectName();
            return int(questions.size() == 1 ? QMessageBox::Cancel : QMessageBox::No);
        };
        QString text;
        bool pressed = true;
        run(*app, {[&] {
                       // Typing into the default model window leaves it with unsaved changes, so
                       // QUIT must ask the save question.
                       QTest::keyClicks(app->activeTextView(), QStringLiteral("MAX = X;"));
                       app->TakeCommands(QStringLiteral("quit.tvs"));
                   },
                   [&] { type(QStringLiteral("SET LINLEN 77")); },
                   [&] {
                       QTest::keyClick(app->activeTextView(), Qt::Key_S, Qt::ControlModifier);
                       // `pressed` starts as true, so only a read of false passes the check below.
                       pressed = app->action(ID_SOLVE)->isChecked();
                       text = commandText();
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        QCOMPARE(questions.size(), 2);   // QUIT's, cancelled, then the Exit's at the end
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("LINLEN +76 +77"))), qPrintable(text));
        // A trailing ": " shows the loop is waiting for another command after the one typed
        // following the cancelled QUIT.
        QVERIFY2(text.endsWith(QStringLiteral(": ")), qPrintable(text));
        QVERIFY(!pressed);
        QVERIFY(errors_.empty());
    }

    // New windows cascade from the active one, a graph window too, so none hides another;
    // dialogs open centred over the main window and on the screen, file dialogs with room for
    // their columns.
    void windowsCascadeAndDialogsFit() {
        // The frame starts at x 600 and is 1000 wide, so it reaches x 1600, past the screen's
        // right edge at 1279.
        const QRect screen(0, 0, 1280, 1024), frame(600, 0, 1000, 700);
        // Case 2 traced: the frame's centre is x 600 + 499 = 1099, y 349. Half the dialog is 401
        // by 249, which gives x 698, y 100. The right edge would then be 698 + 802 = 1500, beyond
        // 1279, so x moves to 477 while y stays 100. Case 3 is pinned to the screen's top-left
        // corner.
        struct { QSize dialog; QRect over; QPoint at; } places[] = {
            {QSize(400, 300), QRect(0, 0, 1000, 700), QPoint(300, 200)},   // centred: 499 - 199, 349 - 149
            {QSize(803, 500), frame, QPoint(477, 100)},                    // past the right edge: 1279 - 802
            {QSize(2000, 1100), frame, QPoint(0, 0)},                      // larger than the screen
        };
        // `DialogPosition` is a free function, checked here before any program instance starts.
        for (const auto& p : places) QCOMPARE(DialogPosition(p.dialog, p.over, screen), p.at);

        spit(QStringLiteral("plan.tvr"), "MAX = X;\r\nX < 3;\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Oplan.tvr")}, &ok);
        QVERIFY(ok);
        QList<QPoint> corners;
        QSize fileDialog;
        int nameColumn = 0;
        answer_ = [&](QDialog& d) {
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                fileDialog = f->size();
                nameColumn = f->findChild<QTreeView*>(QStringLiteral("treeView"))->header()->sectionSize(0);
            }
            return int(QDialog::Rejected);
        };
        run(*app, {[&] {
            // With the opened plan.tvr, these three calls make four sub-windows. The list is in
            // creation order, and each corner sits 26 pixels right and down from the one before.
            app->NewWindowOfKind(WK_DATA);
            // The graph window is made by a free function, not through `app`, yet it still takes
            // its place in the cascade.
            NewGraphicWindow(WK_PICTURE);
            app->NewWindowOfKind(WK_SCRIPT);
            for (QMdiSubWindow* s : app->mainFrame()->mdiArea()->subWindowList()) corners << s->pos();
            snap(app->mainFrame(), QStringLiteral("main"));
            // The file dialog opened here is measured by the hook and then rejected. "treeView" is
            // the object name of the detail view inside a non-native QFileDialog, and section 0 is
            // its name column.
            app->OnFileOpen();
        }});
        QCOMPARE(corners, (QList<QPoint>{{0, 0}, {26, 26}, {52, 52}, {78, 78}}));
        QVERIFY(fileDialog.width() >= 860 && fileDialog.height() >= 520);
        QVERIFY(nameColumn >= 360);
    }

    // No menu gives one mnemonic to two of its items.
    void uniqueMnemonics() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList clashes;
        int menus = 0;
        // The checker is a std::function so that it can call itself for submenus. Each menu gets
        // its own map, so the same key may appear in two different menus.
        std::function<void(QMenu*)> check = [&](QMenu* m) {
            ++menus;
            QMap<QChar, QString> used;
            for (QAction* a : m->actions()) {
                if (a->menu()) check(a->menu());
                const QString t = a->text();
                // The mnemonic is the character after the first '&' that is followed by something
                // other than '&'. It is compared upper-cased, so "&a" and "&A" clash; for "E&xit"
                // the key is X.
                const qsizetype at = t.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
                // Separators and items without a marker take no key.
                if (a->isSeparator() || at < 0) continue;
                const QChar k = t[at + 1].toUpper();
                if (used.contains(k)) clashes << m->title() + QStringLiteral(": ") + used[k] + QStringLiteral(" / ") + t;
                // A later item replaces the map entry, so a third item with the same key is
                // reported against the second one.
                used[k] = t;
            }
        };
        run(*app, {[&] {
            for (QAction* a : app->mainFrame()->menuBar()->actions())
                if (a->menu()) check(a->menu());
        }});
        // Requiring at least five menus keeps the check from passing when no menus were found.
        QVERIFY(menus >= 5);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // The update handlers: Go To Line and Match Parenthesis need text, Copy and Select Font a
    // selection; Solve carries a check mark only while a solve runs, and no check box otherwise.
    void updateHandlers() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        // Every dialog is answered No, including the save question at the final Exit.
        answer_ = [](QDialog&) { return int(QMessageBox::No); };   // the typed text is not saved
        struct State { bool gotoLine, paren, copy, font, solve, solveCheckable; };
        std::vector<State> states;
        auto look = [&] {
            // `RunIdle` runs the update handlers, so the enabled states read next are current.
            app->RunIdle();
            auto on = [&](int32_t id) { return app->action(id)->isEnabled(); };
            states.push_back({on(ID_GOTO_LINE), on(ID_MATCH_PAREN), on(57634), on(ID_SELECT_FONT), on(ID_SOLVE),
                              app->action(ID_SOLVE)->isCheckable()});
        };
        run(*app, {[&] { look(); },
                   [&] { QTest::keyClicks(app->activeTextView(), QStringLiteral("MAX = X;")); look(); },
                   [&] { app->activeTextView()->selectAll(); look(); }});
        QCOMPARE(states.size(), size_t(3));
        // In all three states Solve is enabled and not checkable, because no solve is running.
        const State want[] = {
            {false, false, false, false, true, false},   // empty model window
            {true, true, false, false, true, false},     // text, nothing selected
            {true, true, true, true, true, false},       // all selected
        };
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(states[i].gotoLine, want[i].gotoLine);
            QCOMPARE(states[i].paren, want[i].paren);
            QCOMPARE(states[i].copy, want[i].copy);
            QCOMPARE(states[i].font, want[i].font);
            QCOMPARE(states[i].solve, want[i].solve);
            QCOMPARE(states[i].solveCheckable, want[i].solveCheckable);
        }
    }

    // The frame's title follows the active window; the File menu lists the recent files and
    // opens them (one that is gone leaves the list); the Window menu lists the windows and
    // activates the one chosen; F2 asks for the kind of window; Print Setup has its item; the
    // toolbar shows pictures with the commands' names as tips.
    void titleRecentFilesAndWindowList() {
        spit(QStringLiteral("a.tvr"), "MAX = A;\r\n");
        const QString a = QFileInfo(QStringLiteral("a.tvr")).absoluteFilePath();
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList titles, dialogs, recentItems, windowItems, after;
        QString activeAfterPick;
        bool checkedActive = false;
        // Every dialog's object name is recorded and the dialog rejected, so F2 and Print Setup
        // leave only their names behind.
        answer_ = [&](QDialog& d) { dialogs << d.objectName(); return int(QDialog::Rejected); };
        auto items = [](QMenu* m, const QString& start) {
            QStringList t;
            for (QAction* x : m->actions())
                if (x->text().startsWith(start)) t << x->text();
            return t;
        };
        // Returns the first action whose text starts with the prefix, or null.
        auto item = [](QMenu* m, const QString& start) {
            for (QAction* x : m->actions())
                if (x->text().startsWith(start)) return x;
            return static_cast<QAction*>(nullptr);
        };
        CMainFrame* frame = nullptr;
        run(*app, {[&] {
                       frame = app->mainFrame();
                       titles << frame->windowTitle();
                       // The newest entry goes first, so "gone.tvr" becomes &1 and a.tvr &2 in the
                       // list checked below.
                       app->AddToRecentFileList(a);
                       app->AddToRecentFileList(QStringLiteral("gone.tvr"));
                       QMenu* file = frame->menuNamed(QStringLiteral("File"));
                       // The pattern keeps only the numbered recent-file entries, such as "&1
                       // gone.tvr", and drops File's other items.
                       recentItems = items(file, QStringLiteral("&")).filter(QRegularExpression(QStringLiteral("^&\\d ")));
                       // Opening a.tvr moves it to the top, so the list becomes a.tvr then
                       // gone.tvr, and gone.tvr is now &2.
                       item(file, QStringLiteral("&2 "))->trigger();      // a.tvr
                       titles << frame->windowTitle();
                       // The failed open gives message 1006 and removes the entry, which leaves
                       // only a.tvr in `after`.
                       item(file, QStringLiteral("&2 gone.tvr"))->trigger();   // a.tvr opened went to the top
                       after = app->recentFiles();
                   },
                   [&] {
                       // The Window list below holds just two entries, so the untouched first
                       // model window is no longer among them after a.tvr opened.
                       app->NewWindowOfKind(WK_DATA);
                       titles << frame->windowTitle();
                       QMenu* window = frame->menuNamed(QStringLiteral("Window"));
                       // Emitting aboutToShow makes the menu rebuild its numbered entries, as it
                       // would when the user opens it.
                       emit window->aboutToShow();
                       windowItems = items(window, QStringLiteral("&")).filter(QRegularExpression(QStringLiteral("^&\\d ")));
                       // The new data window is active, so its entry, &2, carries the check mark.
                       checkedActive = item(window, QStringLiteral("&2 "))->isChecked();
                       item(window, QStringLiteral("&1 "))->trigger();
                       activeAfterPick = frame->GetActiveMDIChildWnd()->windowTitle();
                       titles << frame->windowTitle();
                       snap(frame, QStringLiteral("main"));
                   },
                   [&] {
                       QTest::keyClick(app->activeTextView(), Qt::Key_F2);
                       app->action(ID_PRINT_SETUP)->trigger();
                       // With every child closed, the frame's title falls back to the bare program
                       // name, the last entry of `titles`.
                       frame->OnCloseAll();
                       titles << frame->windowTitle();
                   }});
        // The menu shows the path with the platform's separators, while the stored list keeps the
        // path as given.
        const QString na = QDir::toNativeSeparators(a);
        QCOMPARE(recentItems, (QStringList{QStringLiteral("&1 gone.tvr"), QStringLiteral("&2 ") + na}));
        QCOMPARE(after, QStringList{a});
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 1006);
        QCOMPARE(errors_[0].text, QStringLiteral("Could not open file: gone.tvr"));
        QCOMPARE(windowItems, (QStringList{QStringLiteral("&1 TAVRO Model (Text Only) - a"), QStringLiteral("&2 TAVRO Data - TAVRO2")}));
        QVERIFY(checkedActive);
        QCOMPARE(activeAfterPick, QStringLiteral("TAVRO Model (Text Only) - a"));
        // While a child is active, the frame's title is the program name, a dash and the child's
        // title.
        QCOMPARE(titles, (QStringList{QStringLiteral("TAVRO - TAVRO Model - TAVRO1"), QStringLiteral("TAVRO - TAVRO Model (Text Only) - a"),
                                      QStringLiteral("TAVRO - TAVRO Data - TAVRO2"), QStringLiteral("TAVRO - TAVRO Model (Text Only) - a"),
                                      QStringLiteral("TAVRO")}));
        QCOMPARE(dialogs, (QStringList{QStringLiteral("FileNewDlg"), QStringLiteral("PrintSetup")}));
        int pictures = 0;
        for (QAction* b : frame->toolbar()->actions()) {
            if (b->isSeparator()) continue;
            QVERIFY(!b->icon().isNull());
            // Each tip is the action's text with its '&' markers removed.
            QCOMPARE(b->toolTip(), b->text().remove(QLatin1Char('&')));
            ++pictures;
        }
        QCOMPARE(pictures, 7);
        QCOMPARE(frame->toolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    // Find and Replace: modeless windows of those titles that search the active text window,
    // round from its end, and that Close All closes; Select All takes the whole text.
    void findReplaceSelectAll() {
        // In "X + Y + x;" the upper-case X sits at offset 0 and the lower-case x at offset 8.
        spit(QStringLiteral("f.tvr"), "X + Y + x;\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Of.tvr")}, &ok);
        QVERIFY(ok);
        answer_ = [](QDialog& d) {   // the changed text is not saved
            return d.objectName() == QLatin1String("SaveChangesBox") ? int(QMessageBox::No) : int(QDialog::Rejected);
        };
        QList<int> found;
        QString findTitle, replaceTitle, replaced, selected;
        bool findClosed = false, replaceClosed = false;
        int count = 0;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            app->action(ID_EDIT_FIND)->trigger();
            QPointer<CFindReplaceDlg> f = app->mainFrame()->findChild<CFindReplaceDlg*>();
            findTitle = f->windowTitle();
            f->findEdit()->setText(QStringLiteral("x"));
            // Without the case box, "x" matches both letters: 0, then 8, then a wrap back to 0.
            // With case on, only offset 8 matches.
            for (int i = 0; i < 3; ++i) {
                f->FindNext();
                found << v->textCursor().selectionStart();
            }
            f->caseBox()->setChecked(true);
            f->FindNext();
            found << v->textCursor().selectionStart();
            app->action(ID_EDIT_REPLACE)->trigger();
            // Opening Replace closes Find through deferred deletion. The posted deletes must run
            // here before the QPointer reads as null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            findClosed = f.isNull();
            QPointer<CFindReplaceDlg> r = app->mainFrame()->findChild<CFindReplaceDlg*>(QStringLiteral("ReplaceDlg"));
            replaceTitle = r->windowTitle();
            r->findEdit()->setText(QStringLiteral("X"));
            r->replaceEdit()->setText(QStringLiteral("Z1"));
            // The Replace dialog is new and its case box is unset, so "X" matches both letters:
            // count 2, giving "Z1 + Y + Z1;".
            count = r->ReplaceAll();
            replaced = v->toPlainText();
            app->action(ID_EDIT_SELECT_ALL)->trigger();
            // QTextCursor::selectedText writes line breaks as U+2029. The expected value therefore
            // shows that the whole text, including its final line end, is selected.
            selected = v->textCursor().selectedText();
            snap(app->mainFrame(), QStringLiteral("main"));
            app->mainFrame()->OnCloseAll();
            // Close All schedules both dialogs for deletion; running the deferred deletes lets `r`
            // read as null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            replaceClosed = r.isNull();
        }});
        QCOMPARE(findTitle, QStringLiteral("Find"));
        QCOMPARE(replaceTitle, QStringLiteral("Replace"));
        QCOMPARE(found, (QList<int>{0, 8, 0, 8}));   // x, x, round to X; with case only x
        QVERIFY(findClosed);
        QCOMPARE(count, 2);
        QCOMPARE(replaced, QStringLiteral("Z1 + Y + Z1;\n"));
        QCOMPARE(selected, QStringLiteral("Z1 + Y + Z1;") + QChar(QChar::ParagraphSeparator));
        QVERIFY(replaceClosed);
    }

    // The boxes that answer Find and Replace All open beside the dialog, not over the field
    // typed into next.
    void findBoxesBesideDialog() {
        spit(QStringLiteral("f.tvr"), "X + Y + x;\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Of.tvr")}, &ok);
        QVERIFY(ok);
        QPointer<CFindReplaceDlg> dlg;
        struct Seen { QString text; QRect box, field, dialog; };
        std::vector<Seen> seen;
        answer_ = [&](QDialog& d) {
            if (d.objectName() == QLatin1String("SaveChangesBox")) return int(QMessageBox::No);
            if (auto* m = qobject_cast<QMessageBox*>(&d)) {
                // A box that has not been resized yet may still have no real size, so its size is
                // taken from its size hint, grown to at least its minimum size hint.
                const QSize size = m->testAttribute(Qt::WA_Resized) ? m->size() : m->sizeHint().expandedTo(m->minimumSizeHint());
                QLineEdit* f = dlg->findEdit();
                // The field's rectangle is mapped to global coordinates so that it can be compared
                // with the top-level box's position.
                seen.push_back({m->text(), QRect(m->pos(), size), QRect(f->mapToGlobal(QPoint(0, 0)), f->size()),
                                dlg->frameGeometry()});
            }
            return int(QDialog::Accepted);
        };
        run(*app, {[&] {
            app->action(ID_EDIT_FIND)->trigger();
            dlg = app->mainFrame()->findChild<CFindReplaceDlg*>();
            dlg->findEdit()->setText(QStringLiteral("nowhere"));
            dlg->FindNext();
            app->action(ID_EDIT_REPLACE)->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            dlg = app->mainFrame()->findChild<CFindReplaceDlg*>(QStringLiteral("ReplaceDlg"));
            dlg->findEdit()->setText(QStringLiteral("x"));
            dlg->replaceEdit()->setText(QStringLiteral("Z"));
            // Case is not matched, so "x" is replaced at offsets 0 and 8, which gives the message
            // about 2 occurrences.
            dlg->ReplaceAll();
            app->mainFrame()->OnCloseAll();
        }});
        QCOMPARE(seen.size(), size_t(2));
        QCOMPARE(seen[0].text, QStringLiteral("Cannot find \"nowhere\"."));
        QCOMPARE(seen[1].text, QStringLiteral("Replaced 2 occurrences of \"x\"."));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        for (const Seen& s : seen) {
            // Each box must not touch the find field or the dialog's frame, and must lie wholly on
            // the available screen.
            QVERIFY2(!s.box.intersects(s.field) && !s.box.intersects(s.dialog), qPrintable(s.text));
            QVERIFY(screen.contains(s.box));
        }
    }

    void keywordTable() {
        // The application object is built directly with no arguments, without `start` or a command
        // loop.
        CTAVROApp app({});
        // The table must be built before `IsKeyword` can recognise anything.
        QVERIFY(app.BuildKeywordTable());
        struct { std::string word; bool is; const char* upper; } cases[] = {
            {"@sum", true, "@SUM"}, {"enddata", true, "ENDDATA"}, {"@File", true, "@FILE"},
            {"@IF", true, "@IF"}, {"MAXIMUM", false, "MAXIMUM"}, {"", false, ""}, {"@", false, "@"}};
        for (auto& c : cases) {
            // `IsKeyword` takes the word by reference and upper-cases it in place even when it is
            // not a keyword, as "MAXIMUM" shows. The empty string and a lone "@" stay as they are
            // and are not keywords.
            std::string w = c.word;
            QCOMPARE(app.IsKeyword(w), c.is);
            QCOMPARE(w, std::string(c.upper));
        }
    }

    // A model typed in the command window: each line after the "? " prompt, in the window
    // and in the log, and the ": " prompt again after END.
    void modelTypedInCommandWindow() {
        bool ok = false;
        auto app = start({QStringLiteral("-Ltyped.log")}, &ok);
        QVERIFY(ok);
        QString text;
        // Commands take the ": " prompt and lines inside MODEL: take "? ". Each line is its own
        // step.
        run(*app, {[&] { type(QStringLiteral("MODEL:")); },
                   [&] { type(QStringLiteral("MAX = 3 * X;")); },
                   [&] { type(QStringLiteral("X <= 2;")); },
                   [&] { type(QStringLiteral("END")); },
                   [&] { type(QStringLiteral("GO")); },
                   [&] { text = commandText(); snap(app->mainFrame(), QStringLiteral("main")); }});
        QVERIFY(errors_.empty());
        const QString typed = QStringLiteral(": MODEL:\n? MAX = 3 * X;\n? X <= 2;\n? END\n: GO\n");
        QVERIFY2(text.startsWith(typed), qPrintable(text));
        const QByteArray log = slurp(QStringLiteral("typed.log"));
        QVERIFY2(log.startsWith(": MODEL:\r\n? MAX = 3 * X;\r\n? X <= 2;\r\n? END\r\n: GO\r\n"), log.constData());
        // The model maximises 3·X with X at most 2, so the objective is 3 × 2 = 6.
        QVERIFY(log.contains("Objective value:      6.000000"));
    }

    // The Window menu lists nine windows and "More Windows..." lists them all; the frame's
    // title keeps one form when a child is maximised; Ctrl+F6 steps to the next window and
    // Ctrl+F4 closes the active one.
    void windowMenuTitleAndKeys() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList items, listed;
        QString chosen, maximisedTitle, stepped, before;
        int afterClose = 0;
        answer_ = [&](QDialog& d) {
            if (auto* w = qobject_cast<CSelectWindowDlg*>(&d)) {
                for (int i = 0; i < w->list()->count(); ++i) listed << w->list()->item(i)->text();
                // Row 10 is the eleventh entry, the last one, which is the command window.
                w->list()->setCurrentRow(10);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        run(*app, {[&] {
            // Nine data windows plus the default model window make ten, and the command window
            // makes eleven, which matches `listed`.
            for (int i = 0; i < 9; ++i) app->NewWindowOfKind(WK_DATA);
            app->OnCommandWindow();
            CMainFrame* f = app->mainFrame();
            f->FillWindowMenu();
            const QList<QAction*> all = f->menuNamed(QStringLiteral("Window"))->actions();
            // `indexOf(all.last())` is the last index, so starting 9 before it collects the last
            // ten actions: nine numbered windows and "More Windows...".
            for (qsizetype i = all.indexOf(all.last()) - 9; i < all.size(); ++i) items << all[i]->text();
            all.last()->trigger();
            chosen = f->GetActiveMDIChildWnd()->windowTitle();
            f->GetActiveMDIChildWnd()->showMaximized();
            // The events are processed so that the frame's title has followed the maximise before
            // it is read.
            QCoreApplication::processEvents();
            maximisedTitle = f->windowTitle();
            f->GetActiveMDIChildWnd()->showNormal();
            // The frame is activated so that the key clicks below reach the active child.
            f->activateWindow();
            before = f->GetActiveMDIChildWnd()->windowTitle();
            QTest::keyClick(f->GetActiveMDIChildWnd()->widget(), Qt::Key_F6, Qt::ControlModifier);
            stepped = f->GetActiveMDIChildWnd()->windowTitle();
            QTest::keyClick(f->GetActiveMDIChildWnd()->widget(), Qt::Key_F4, Qt::ControlModifier);
            // The closed window is deleted only when deferred deletes run; until then it would
            // still be counted among the 11.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            afterClose = f->CountMDIChildren();
        }});
        QCOMPARE(items.size(), 10);
        QCOMPARE(items.first(), QStringLiteral("&1 TAVRO Model - TAVRO1"));
        QCOMPARE(items[8], QStringLiteral("&9 TAVRO Data - TAVRO9"));
        QCOMPARE(items.last(), QStringLiteral("&More Windows..."));
        QCOMPARE(listed.size(), 11);
        QCOMPARE(listed.last(), QStringLiteral("Command Window"));
        QCOMPARE(chosen, QStringLiteral("Command Window"));
        QCOMPARE(maximisedTitle, QStringLiteral("TAVRO - Command Window"));
        QVERIFY2(stepped != before, qPrintable(stepped));
        QCOMPARE(afterClose, 10);
    }

    // Ctrl+1 brings the command window to the front with the keyboard, from behind other
    // windows and when minimised, so that a command typed next goes there.
    void commandWindowToFront() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        answer_ = [](QDialog&) { return int(QMessageBox::No); };
        QList<bool> enabled, inFront, typedThere;
        QString modelText;
        run(*app, {[&] {
            CMainFrame* f = app->mainFrame();
            f->activateWindow();
            app->OnCommandWindow();
            // The model window is made after the command window, so it ends up over it.
            CTextDoc* cw = app->GetCommandWindowDoc();
            CTextDoc* model = app->NewWindowOfKind(WK_MODEL);   // over the command window
            // The first pass leaves the command window behind the model window; the second
            // minimises it first.
            for (bool minimised : {false, true}) {
                if (minimised) cw->frame()->showMinimized();
                f->mdiArea()->setActiveSubWindow(model->frame());
                model->view()->setFocus();
                // `RunIdle` refreshes the enabled state of the command-window action before it is
                // read.
                app->RunIdle();
                enabled << app->action(ID_COMMAND_WINDOW)->isEnabled();
                QTest::keyClick(model->view(), Qt::Key_1, Qt::ControlModifier);
                inFront << (f->mdiArea()->activeSubWindow() == cw->frame() && !cw->frame()->isMinimized());
                const QString before = cw->view()->toPlainText();
                // The text goes to whatever has focus after Ctrl+1. Without Enter, "HELP" is only
                // appended to the command window's text and not run.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("HELP"));
                typedThere << (cw->view()->toPlainText() == before + QStringLiteral("HELP"));
                snap(f, QStringLiteral("front%1").arg(int(minimised)));
            }
            // The model window must stay empty: neither the key nor the typed text reached it.
            modelText = model->view()->toPlainText();
        }});
        QCOMPARE(enabled, (QList<bool>{true, true}));
        QCOMPARE(inFront, (QList<bool>{true, true}));
        QCOMPARE(typedThere, (QList<bool>{true, true}));
        QCOMPARE(modelText, QString());
    }

    // Cut, Copy and Paste stand in that order with their keys, each enabled only when it can
    // act; dialogs have a close button and the program's icon, no minimise or maximise button.
    void editMenuAndDialogFrames() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList order;
        QList<bool> plain, selected, clipped;
        QList<Qt::WindowFlags> frames;
        bool icons = true;
        answer_ = [&](QDialog& d) {
            // Message boxes are answered No and left out of `frames`. Every other dialog has its
            // flags and icon recorded and is then rejected.
            if (qobject_cast<QMessageBox*>(&d)) return int(QMessageBox::No);   // the text is not saved
            frames << d.windowFlags();
            icons = icons && !d.windowIcon().isNull();
            return int(QDialog::Rejected);
        };
        QKeySequence copyKey;
        run(*app, {[&] {
            CMainFrame* f = app->mainFrame();
            // Only plain items are kept, so the indexes below count positions among commands.
            for (QAction* a : f->menuNamed(QStringLiteral("Edit"))->actions())
                if (!a->isSeparator() && !a->menu()) order << a->text();
            copyKey = f->action(57634)->shortcut();
            auto states = [&] {
                // The states are refreshed right before each read, after the selection or the
                // clipboard changes.
                f->UpdateCommandStates();
                return QList<bool>{f->action(ID_EDIT_CUT)->isEnabled(), f->action(57634)->isEnabled(),
                                   f->action(ID_EDIT_PASTE)->isEnabled()};
            };
            CTextView* v = app->activeTextView();
            QTest::keyClicks(v, QStringLiteral("MAX = X;"));
            // With the clipboard cleared, Paste starts disabled; with no selection, Cut and Copy
            // do too.
            QApplication::clipboard()->clear();
            plain = states();
            v->selectAll();
            selected = states();
            // Putting text on the clipboard enables Paste, while the selection keeps Cut and Copy
            // enabled.
            QApplication::clipboard()->setText(QStringLiteral("Y"));
            clipped = states();
            // These calls open dialogs whose window flags and icons the hook collects.
            f->action(ID_GOTO_LINE)->trigger();
            theApp->OnWindowTile();
            f->OnDatabaseUserInfo();
        }});
        const qsizetype cut = order.indexOf(QStringLiteral("Cu&t"));
        QVERIFY2(cut >= 0 && order.indexOf(QStringLiteral("&Copy")) == cut + 1 &&
                 order.indexOf(QStringLiteral("&Paste")) == cut + 2, qPrintable(order.join(u'|')));
        QVERIFY(order.indexOf(QStringLiteral("Insert &New Object...")) > cut + 2);
        QCOMPARE(copyKey, QKeySequence(Qt::CTRL | Qt::Key_C));
        QCOMPARE(plain, (QList<bool>{false, false, false}));
        QCOMPARE(selected, (QList<bool>{true, true, false}));
        QCOMPARE(clipped, (QList<bool>{true, true, true}));
        QVERIFY(!frames.isEmpty());
        for (Qt::WindowFlags w : std::as_const(frames)) {
            QVERIFY(w & Qt::WindowCloseButtonHint);
            QVERIFY(!(w & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        }
        QVERIFY(icons);
        // The status window is not a dialog seen by the hook, so its flags are checked directly.
        QVERIFY(!(StatusWindow()->windowFlags() & Qt::WindowMinMaxButtonsHint));
    }

    // A box shown during start-up is centred over the main window; a long message is shown whole.
    void boxesCentredAndWhole() {
        QRect box, frame;
        answer_ = [&](QDialog&) { return int(QDialog::Rejected); };
        // The hook is installed before `start` because the box appears during start-up. With no
        // main frame yet, the frame rectangle stays null.
        SetModalHook([&](QDialog& d) {
            box = d.frameGeometry();
            frame = theApp ? theApp->mainFrame()->frameGeometry() : QRect();
            return int(QDialog::Accepted);
        });
        bool ok = false;
        auto app = start({QStringLiteral("-L/nonexistent/x.log")}, &ok);
        QVERIFY(ok);
        QVERIFY(!box.isNull());
        // The centres may differ by up to 4 pixels, counting x and y together.
        QVERIFY2((box.center() - frame.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2 against %3,%4").arg(box.center().x()).arg(box.center().y())
                                .arg(frame.center().x()).arg(frame.center().y())));
        const QString text = QStringLiteral("The model generator ran out of memory.\n\nThe work array of 32 MB is full. "
                                            "Raise \"Generator Memory Limit (MB)\" on the General Solver page of "
                                            "TAVRO|Options, save the options and restart TAVRO.");
        CErrorMessageDlg dlg(0, text, app->mainFrame());
        dlg.show();
        auto* body = dlg.findChild<QLabel*>(QStringLiteral("text"));
        // A label at least as tall as its height for its width shows every wrapped line of the
        // long message.
        QVERIFY(body->height() >= body->heightForWidth(body->width()));
        snap(&dlg, QStringLiteral("error"));
        // A model line longer than the screen is wide keeps its "^" under its character: the
        // line is not wrapped or cut but scrolls sideways, and the box opens with the mark in view.
        QString line;
        // Sixteen copies of the 7-character "X(K) + " plus the 16-character tail give a
        // 128-character line. `under` then holds 20 + 128 − 5 = 143 spaces, so the caret sits in
        // column 143 of the next line.
        for (int i = 1; i <= 16; ++i) line += QStringLiteral("X(K) + ");
        line += QStringLiteral("X(K) >= 1 +* 2);");
        const QString under(20 + line.size() - 5, QLatin1Char(' '));
        const QString marked = QStringLiteral("Invalid input.  A syntax error has occurred.\n\n      4]  @FOR(N(K): ") +
                               line + QLatin1Char('\n') + under + QLatin1Char('^');
        bool wraps = true, scrolls = false, markShown = false, fits = false;
        run(*app, {[&] {
            CErrorMessageDlg wide(11, marked, app->mainFrame());
            wide.show();
            auto* shown = wide.findChild<QLabel*>(QStringLiteral("line"));
            auto* prose = wide.findChild<QLabel*>(QStringLiteral("text"));
            auto* scroll = wide.findChild<QScrollArea*>(QStringLiteral("lineScroll"));
            // `wraps` stays true if the line label is missing, if it wraps, or if the prose label
            // does not hold the message's opening sentence.
            wraps = !shown || shown->wordWrap() || !prose->text().startsWith(QLatin1String("Invalid input."));
            scrolls = scroll && scroll->horizontalScrollBar()->maximum() > 0;
            // The caret's pixel offset is the width of the spaces in front of it.
            const int markX = shown ? shown->fontMetrics().horizontalAdvance(under) : -1;
            const int shownFrom = scroll ? scroll->horizontalScrollBar()->value() : -1;
            // The caret's offset must fall inside the horizontally scrolled viewport, and the
            // prose label must be fully visible.
            markShown = scroll && markX >= shownFrom && markX < shownFrom + scroll->viewport()->width() &&
                        prose->visibleRegion().boundingRect().width() == prose->width();
            fits = wide.frameGeometry().width() <= app->mainFrame()->screen()->availableGeometry().width();
            snap(&wide, QStringLiteral("marked"));
        }});
        QVERIFY(!wraps);
        QVERIFY(scrolls);
        QVERIFY(markShown);
        QVERIFY(fits);
    }

    // Flags are -X, -Xvalue or -X value (or /X... where it cannot be a path); an absolute
    // path, or any other argument, is a file to open.
    void commandLineFlags() {
        const QString here = QDir::current().absolutePath();   // the case's folder exists
        spit(QStringLiteral("plan.tvr"), "MAX = X;\r\n");
        const QString plan = here + QStringLiteral("/plan.tvr"), missing = here + QStringLiteral("/gone/x.tvr");
        // Traced cases: "/l  a b.log\"x" gives "a b.log", so a lower-case flag works, leading
        // spaces are dropped and the value ends at the quote. A second -o replaces the first. "-L"
        // followed by "-Oa.tvr" leaves the log as a single space, because the next argument is a
        // flag. An absolute path counts as a file even when its folder does not exist, and "/T"
        // followed by a path still reads as a flag.
        struct { QStringList args; QString log, open, take; QStringList files; bool automation; } cases[] = {
            {{QStringLiteral("-Lrun.log")}, QStringLiteral("run.log"), {}, {}, {}, false},
            {{QStringLiteral("/l  a b.log\"x")}, QStringLiteral("a b.log"), {}, {}, {}, false},
            {{QStringLiteral("-Oone.tvr"), QStringLiteral("-otwo.tvr")}, {}, QStringLiteral("two.tvr"), {}, {}, false},
            {{QStringLiteral("-T s.tvs"), QStringLiteral("plan.tv4")}, {}, {}, QStringLiteral("s.tvs"), {QStringLiteral("plan.tv4")}, false},
            {{QStringLiteral("/Automation")}, {}, {}, {}, {}, true},
            {{QStringLiteral("-Automation")}, {}, {}, {}, {}, true},
            {{plan}, {}, {}, {}, {plan}, false},
            {{missing, plan}, {}, {}, {}, {missing, plan}, false},
            {{QStringLiteral("-T"), plan, QStringLiteral("-L"), here + QStringLiteral("/run.log")},
             here + QStringLiteral("/run.log"), {}, plan, {}, false},
            {{QStringLiteral("/T") + plan}, {}, {}, plan, {}, false},
            {{QStringLiteral("-L"), QStringLiteral("-Oa.tvr")}, QStringLiteral(" "), QStringLiteral("a.tvr"), {}, {}, false},
        };
        for (auto& c : cases) {
            CTAVROCommandLineInfo info;
            info.Parse(c.args);
            QCOMPARE(info.logFile, c.log);
            QCOMPARE(info.openFile, c.open);
            QCOMPARE(info.takeFile, c.take);
            QCOMPARE(info.shellFiles, c.files);
            QCOMPARE(info.automation, c.automation);
        }
    }

    // Started with absolute paths: the model opens, the script runs and the log is written.
    void absolutePathsOnCommandLine() {
        const QString here = QDir::current().absolutePath();
        spit(QStringLiteral("plan.tvr"), "MAX = 2 * X;\r\nX <= 3;\r\n");
        spit(QStringLiteral("run.tvs"), "MODEL:\r\nMAX = 2 * X;\r\nX <= 3;\r\nEND\r\nGO\r\n");
        bool ok = false;
        // The model is given as a bare absolute path, and -T and -L take their absolute values
        // from the next argument.
        auto app = start({here + QStringLiteral("/plan.tvr"), QStringLiteral("-T"), here + QStringLiteral("/run.tvs"),
                          QStringLiteral("-L"), here + QStringLiteral("/run.log")}, &ok);
        QVERIFY(ok);
        QStringList titles;
        run(*app, {[&] { titles = childTitles(*app); }});
        QVERIFY(errors_.empty());
        QVERIFY2(titles.contains(QStringLiteral("TAVRO Model (Text Only) - plan")), qPrintable(titles.join(u'|')));
        QVERIFY2(slurp(QStringLiteral("run.log")).contains("Objective value:"), slurp(QStringLiteral("run.log")).constData());
    }

    // With -T the output of the script starts on a line of its own, not on the prompt's.
    void scriptOutputBelowPrompt() {
        spit(QStringLiteral("run.tvs"), "MODEL:\r\nMAX = 2 * X;\r\nX <= 3;\r\nEND\r\nGO\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Trun.tvs")}, &ok);
        QVERIFY(ok);
        QStringList lines;
        run(*app, {[&] {
            // After splitting the command window's text into lines, each line can be checked on
            // its own.
            lines = commandText().split(QLatin1Char('\n'));
            snap(app->mainFrame(), QStringLiteral("main"));
        }});
        // The solve's report must appear exactly once.
        QVERIFY2(lines.filter(QStringLiteral("Global optimal solution found")).size() == 1, qPrintable(lines.join(u'|')));
        for (const QString& l : lines) {
            // A line that starts with ": " must be the prompt alone; after trimming, that is just
            // ":".
            QVERIFY2(!l.startsWith(QLatin1String(": ")) || l.trimmed() == QLatin1String(":"), qPrintable(l));
        }
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFrontend)
#include "tst_frontend.moc"
