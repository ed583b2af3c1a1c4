// The engine commands of a model window, the main frame's status bar and progress bar, the
// solver status window, the engine dialogs and the application commands, each driven as a
// user drives them: keys into the windows, dialogs answered by the hook.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include "appcmds.h"
#include "core/ctx_params.h"
#include "enginedlgs.h"
#include "harness.h"
#include "modelcmds.h"
#include "options.h"
#include "smalldlgs.h"
#include "statuswnd.h"

namespace {
// The product mix: X = 50, Y = 35, objective 2050.
const QByteArray kPlan = "MODEL:\r\nMAX = 20 * X + 30 * Y;\r\nX <= 50;\r\nY <= 60;\r\nX + 2 * Y <= 120;\r\nEND\r\n";


// Sends one key click to the widget, with Ctrl held unless other modifiers are given, so key(view,
// Qt::Key_S) is Ctrl+S and the F-key commands pass Qt::NoModifier.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) { QTest::keyClick(w, k, mods); }
// Every keyed command goes to the application's active text view at the moment of the call, so a
// step that follows a command which opened a report window reaches that report and not the model.
CTextView* activeView() { return theApp->activeTextView(); }
}  // namespace

// Test case whose slots each start the application through the FrontendCase helpers, drive it with
// keys and actions in run() steps, and check the errors, message box texts, window titles and
// field texts recorded along the way.
class TestCommands : public FrontendCase {
    Q_OBJECT
    QStringList boxes_;   // texts of the message boxes shown
    // Empties the recorded box texts, so a comparison of boxes_ as a whole, as in lookFormulation,
    // sees only the boxes of the current test.
    void fresh() override { boxes_.clear(); }

    // answerBoxes - message boxes are recorded and answered Yes; other dialogs go to then.
    void answerBoxes(std::function<int(QDialog&)> then = nullptr) {
        // The hook captures then by value, so the handler stays valid after answerBoxes returns;
        // this and boxes_ must outlive the application run.
        answer_ = [this, then](QDialog& d) {
            if (auto* b = qobject_cast<QMessageBox*>(&d)) {
                boxes_ << b->text();
                // Every message box is answered Yes whatever its buttons; a dialog that is not a
                // message box never reaches this branch.
                return int(QMessageBox::Yes);
            }
            // With no handler given, every other dialog is rejected, so a test that forgets one
            // sees the cancelled path instead of a hang.
            return then ? then(d) : int(QDialog::Rejected);
        };
    }

private slots:

    // Ctrl+S in plan.tvr: the solution report window, and the status window with the outcome.
    void solveOpensReport() {
        // kPlan's optimum checks out by hand: 20·50 + 30·35 = 1000 + 1050 = 2050, and X + 2Y = 50
        // + 70 = 120 meets the third row exactly.
        spit(QStringLiteral("plan.tvr"), kPlan);
        bool ok = false;
        // The -O argument opens plan.tvr as the active model window; ok reports whether startup
        // itself succeeded.
        auto app = start({QStringLiteral("-Oplan.tvr")}, &ok);
        QVERIFY(ok);
        QStringList titles;
        QString report, caption, state, cls, steps, best, bound, objective, vars, busyPane;
        run(*app, {[&] { key(activeView(), Qt::Key_S); },
                   [&] {
                       // Read in a step after the key, so the report window opened by the solve is
                       // the active view by then.
                       titles = childTitles(*app);
                       report = activeView()->toPlainText();
                       CSolverStatusDlg* s = StatusWindow();
                       caption = s->windowTitle();
                       state = s->fieldText(185);
                       cls = s->fieldText(154);
                       steps = s->fieldText(144);
                       best = s->fieldText(143);
                       bound = s->fieldText(145);
                       objective = s->fieldText(142);
                       vars = s->fieldText(129);
                       busyPane = app->mainFrame()->paneText();
                       snap(app->mainFrame(), QStringLiteral("main"));
                       snap(s, QStringLiteral("status"));
                   }});
        QVERIFY(errors_.empty());
        QCOMPARE(titles, (QStringList{QStringLiteral("TAVRO Model (Text Only) - plan"), QStringLiteral("Solution Report - plan")}));
        QVERIFY2(report.contains(QStringLiteral("  Global optimal solution found at iteration:")), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("  Objective value:      2050.000")));
        QVERIFY(report.contains(QStringLiteral("                              Y        35.00000")));
        QCOMPARE(caption, QStringLiteral("TAVRO Solver Status [plan]"));
        QCOMPARE(state, QStringLiteral("Global Optimum"));
        QCOMPARE(cls, QStringLiteral("LP"));
        // These three fields keep the placeholder text for this model, and field 142 and field 129
        // are compared next.
        QCOMPARE(steps, QStringLiteral(". . ."));
        QCOMPARE(best, QStringLiteral(". . ."));
        QCOMPARE(bound, QStringLiteral(". . ."));
        QCOMPARE(objective, QStringLiteral("2050"));
        // The model has two variables, X and Y, which matches the "2" expected here.
        QCOMPARE(vars, QStringLiteral("2"));
        // Once the solve ends the pane text is empty again, so no busy prompt is left behind.
        QCOMPARE(busyPane, QString());
    }

    // A second Solve of the same model opens its report a step down and right of the first,
    // not on it.
    void secondReportCascades() {
        spit(QStringLiteral("plan.tvr"), kPlan);
        bool ok = false;
        auto app = start({QStringLiteral("-Oplan.tvr")}, &ok);
        QVERIFY(ok);
        QPointer<CTextView> model;
        QList<QPoint> reports;
        // The first solve activates its report, so the next step brings the model's frame back
        // before the second Ctrl+S.
        run(*app, {[&] { model = activeView(); key(model, Qt::Key_S); },
                   [&] { app->mainFrame()->ActivateChild(model->doc()->frame()); },
                   [&] { key(model, Qt::Key_S); },
                   [&] {
                       // startsWith also catches the second report, whose title may carry a suffix
                       // such as " (2)".
                       for (QMdiSubWindow* w : app->mainFrame()->mdiArea()->subWindowList())
                           if (w->windowTitle().startsWith(QStringLiteral("Solution Report - plan"))) reports << w->pos();
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        QCOMPARE(reports.size(), 2);
        // The second report sits exactly 26 pixels right and 26 pixels down from the first.
        QCOMPARE(reports[1] - reports[0], QPoint(26, 26));
    }

    // Range is offered only while the solver computes ranges: with dual computations below
    // "prices and ranges", Ctrl+R does nothing and says nothing.
    void rangeNeedsRanges() {
        spit(QStringLiteral("plan.tvr"), kPlan);
        bool ok = false;
        auto app = start({QStringLiteral("-Oplan.tvr")}, &ok);
        QVERIFY(ok);
        QPointer<CTextView> model;
        QList<bool> offered;
        QStringList titles;
        run(*app, {[&] { model = activeView(); key(model, Qt::Key_S); },
                   [&] {
                       app->mainFrame()->ActivateChild(model->doc()->frame());
                       // RunIdle lets the idle pass recompute the action's enabled state before it
                       // is read; without it the value could be stale.
                       app->RunIdle();
                       offered << app->action(ID_RANGE)->isEnabled();
                       key(model, Qt::Key_R);
                   },
                   [&] {
                       titles = childTitles(*app);
                       // Raises the option directly in the engine's parameter block instead of
                       // through a dialog, then RunIdle is called so the action's state follows
                       // the new value.
                       parwrk(*app->context()).DUALCO = 2;
                       app->RunIdle();
                       offered << app->action(ID_RANGE)->isEnabled();
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        // Default options give false, and after DUALCO is set to 2 the action becomes enabled.
        QCOMPARE(offered, (QList<bool>{false, true}));
        QVERIFY(errors_.empty());
        QVERIFY2(!titles.contains(QStringLiteral("Range Report - plan")), qPrintable(titles.join(u'|')));
    }

    // Open (F3) takes the place of the empty window; each command's report window is titled
    // after the model.
    void reportWindowsOfCommands() {
        spit(QStringLiteral("plan.tvr"), kPlan);
        // Written before start() so the setting is in force when the application loads it, which
        // lets Range run in the command sequence below.
        spit(QStringLiteral("TAVRO.CNF"), "DUALCO=  2\r\n");      // ranges computed
        bool ok = false;
        // Started with no file, so the one window is the empty one that Open must replace;
        // afterOpen checks that a single model window remains.
        auto app = start({}, &ok);
        QVERIFY(ok);
        answer_ = [](QDialog& d) {
            if (qobject_cast<QMessageBox*>(&d)) return int(QMessageBox::No);   // the edit is not saved
            // The solution graph dialog opened by Ctrl+O is accepted, which per the existing
            // comment yields a text report, the "Solution Report - plan (2)" in made.
            if (d.inherits("CSolutionGraphDlg")) return int(QDialog::Accepted);  // a text report of all values
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                f->selectFile(QDir::current().absoluteFilePath(QStringLiteral("plan.tvr")));
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        CTextDoc* model = nullptr;
        QStringList afterOpen, made;
        QString debugText;
        // Each command's report becomes active, so back() reactivates the model's own subwindow
        // and runs idle, so the next key reaches the model with its actions updated.
        auto back = [&] { app->mainFrame()->mdiArea()->setActiveSubWindow(model->frame()); app->RunIdle(); };
        // Records the title of whatever window the last command left active, giving one entry per
        // command in key order S, R, O, G, E, D.
        auto report = [&] { made << activeView()->doc()->title(); };
        run(*app, {[&] { key(activeView(), Qt::Key_F3, Qt::NoModifier); },
                   [&] { afterOpen = childTitles(*app); model = activeView()->doc(); key(activeView(), Qt::Key_S); },
                   [&] { report(); back(); key(activeView(), Qt::Key_R); },
                   [&] { report(); back(); key(activeView(), Qt::Key_O); },
                   [&] { report(); back(); key(activeView(), Qt::Key_G); },
                   [&] { report(); back(); key(activeView(), Qt::Key_E); },
                   [&] {
                       report();
                       back();
                       QString t = model->view()->toPlainText();
                       // X >= 60 conflicts with the row X <= 50, so the Debug command has an
                       // infeasible model to analyse.
                       t.replace(QStringLiteral("END"), QStringLiteral("X >= 60;\nEND"));   // now infeasible
                       model->view()->setPlainText(t);
                       key(activeView(), Qt::Key_D);
                   },
                   [&] { report(); debugText = activeView()->toPlainText(); snap(app->mainFrame(), QStringLiteral("main")); }});
        QVERIFY(errors_.empty());
        QCOMPARE(afterOpen, QStringList{QStringLiteral("TAVRO Model (Text Only) - plan")});
        QCOMPARE(made, (QStringList{QStringLiteral("Solution Report - plan"), QStringLiteral("Range Report - plan"),
                                    QStringLiteral("Solution Report - plan (2)"), QStringLiteral("Generated Model Report - plan"),
                                    QStringLiteral("TAVRO Model Stats - plan"), QStringLiteral("TAVRO Debug Report - plan")}));
        // The debug report is expected to list the necessary rows of the infeasible model.
        QVERIFY2(debugText.contains(QStringLiteral(" Necessary Rows:")), qPrintable(debugText));
    }

    // MPS export: cancelling the file dialog runs nothing and leaves the pane alone; a file
    // chosen receives the model. With output diverted, Solve opens no report window.
    void exportsAndDiversion() {
        spit(QStringLiteral("plan.tvr"), kPlan);
        bool ok = false;
        auto app = start({QStringLiteral("-Oplan.tvr")}, &ok);
        QVERIFY(ok);
        QString chosen;
        QStringList titles;
        // While chosen is empty every dialog is rejected, so the first Export MPS trigger sees a
        // cancelled file dialog.
        answer_ = [&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            // Rejecting here also keeps any dialog other than a file dialog from being accepted.
            if (!f || chosen.isEmpty()) return int(QDialog::Rejected);
            titles << f->windowTitle();
            f->selectFile(QDir::current().absoluteFilePath(chosen));
            return int(QDialog::Accepted);
        };
        QString paneAfterCancel;
        int childrenAfterCancel = 0;
        CTextDoc* model = nullptr;
        QStringList afterDivert, afterMps;
        run(*app, {[&] {
                       model = activeView()->doc();
                       // A marker text put in the pane; if the cancelled export had run anything
                       // it would have replaced it.
                       app->mainFrame()->SetPaneText(QStringLiteral("untouched"), -1);
                       app->action(ID_EXPORT_MPS)->trigger();
                       // Read straight after the cancelled trigger: the pane still holds the
                       // marker and the frame still has its one child.
                       paneAfterCancel = app->mainFrame()->paneText();
                       childrenAfterCancel = app->mainFrame()->CountMDIChildren();
                       // From here the hook accepts and selects plan.mps, so the second trigger
                       // writes the model to that file.
                       chosen = QStringLiteral("plan.mps");
                       app->action(ID_EXPORT_MPS)->trigger();
                   },
                   [&] {
                       // Export adds no window: afterMps must still hold only the model window.
                       afterMps = childTitles(*app);
                       app->mainFrame()->mdiArea()->setActiveSubWindow(model->frame());
                       app->RunIdle();
                       // chosen is switched before the MPI trigger, so the hook selects plan.mpi
                       // and the titles list gains "Export MPI File...".
                       chosen = QStringLiteral("plan.mpi");
                       app->action(ID_EXPORT_MPI)->trigger();
                   },
                   [&] { type(QStringLiteral("DIVERT run.txt")); },
                   [&] {
                       app->mainFrame()->mdiArea()->setActiveSubWindow(model->frame());
                       app->RunIdle();
                       // Solve while output is diverted to run.txt: no Solution Report window may
                       // appear, and the report text is expected in the file instead.
                       key(activeView(), Qt::Key_S);
                       afterDivert = childTitles(*app);
                   },
                   [&] { type(QStringLiteral("RVRT")); }});
        QVERIFY(errors_.empty());
        QCOMPARE(paneAfterCancel, QStringLiteral("untouched"));
        QCOMPARE(childrenAfterCancel, 1);
        QCOMPARE(titles, (QStringList{QStringLiteral("Export MPS File..."), QStringLiteral("Export MPI File...")}));
        // The MPS file must contain a ROWS section; on failure its whole content is printed.
        QVERIFY2(slurp(QStringLiteral("plan.mps")).contains("ROWS"), slurp(QStringLiteral("plan.mps")).constData());
        QVERIFY(!slurp(QStringLiteral("plan.mpi")).isEmpty());
        QCOMPARE(afterMps, QStringList{QStringLiteral("TAVRO Model (Text Only) - plan")});
        QCOMPARE(afterDivert.filter(QStringLiteral("Solution Report")), QStringList());
        QVERIFY(slurp(QStringLiteral("run.txt")).contains("Objective value:"));
    }

    // F2 (OK in the File New dialog) then Ctrl+S: an empty model window gives 1002 and opens
    // nothing.
    void solveEmptyWindow() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        // Only the File New dialog is accepted, by object name; every other dialog is rejected.
        answer_ = [](QDialog& d) {
            return d.objectName() == QLatin1String("FileNewDlg") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        int before = 0, after = 0;
        run(*app, {[&] {
            before = int(childTitles(*app).size());
            // F2 with OK adds one empty model window, so the count goes from 1 to 2, and Ctrl+S on
            // it adds none.
            key(activeView(), Qt::Key_F2, Qt::NoModifier);
            key(activeView(), Qt::Key_S);
            after = int(childTitles(*app).size());
        }});
        QCOMPARE(before, 1);
        QCOMPARE(after, 2);
        // Exactly one error is shown, numbered 1002, with the text below.
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 1002);
        QCOMPARE(errors_[0].text, QStringLiteral("Unable to Solve ... no model currently in memory!"));
    }

    // A model whose solution does not fit the work array: the solve stops before the solver
    // runs, so no optimum is shown, and the message says which option to raise. The 15,000
    // rows over a 5-member set fit the generator at 4 MB; the solution blocks do not.
    void memoryExitBeforeOptimum() {
        QByteArray model = "MODEL:\r\nSETS:\r\n S /1..5/: X;\r\nENDSETS\r\nMIN = @SUM(S(I): X(I));\r\n";
        uint32_t seed = 7;
        // Builds 15,000 rows of the form X(a) + X(b) >= 0.01 with a linear congruential generator
        // from a fixed seed, so the model is the same on every run.
        for (int r = 1; r <= 15000; ++r) {
            // The multiplier 1103515245 and increment 12345 are the classic rand() constants;
            // unsigned arithmetic wraps modulo 2^32.
            seed = seed * 1103515245u + 12345u;
            // a is 1..5 from bits 16 and up of the seed, and b is the next member cyclically: a =
            // 3 gives b = 4, and a = 5 gives b = 1.
            const int a = int((seed >> 16) % 5) + 1, b = a % 5 + 1;
            model += "[R" + QByteArray::number(r) + "] X(" + QByteArray::number(a) + ") + X(" + QByteArray::number(b) +
                     ") >= 0.01;\r\n";
        }
        spit(QStringLiteral("many.tvr"), model + "END\r\n");
        // The limit is written before start() so the generator runs with a 4 MB work array, which
        // the message checked below names.
        spit(QStringLiteral("TAVRO.CNF"), "MXMEMB=    4\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Omany.tvr")}, &ok);
        QVERIFY(ok);
        QString state;
        QStringList titles;
        run(*app, {[&] { key(activeView(), Qt::Key_S); },
                   [&] {
                       state = StatusWindow()->fieldText(185);
                       titles = childTitles(*app);
                   }});
        QCOMPARE(errors_.size(), size_t(1));
        // The memory message is shown with number 0, not an engine error number.
        QCOMPARE(errors_[0].number, 0);
        QVERIFY2(errors_[0].text.startsWith(QStringLiteral("The model generator ran out of memory.")), qPrintable(errors_[0].text));
        QVERIFY(errors_[0].text.contains(QStringLiteral("The work array of 4 MB is full. Raise \"Generator Memory Limit (MB)\"")));
        QVERIFY2(state != QLatin1String("Global Optimum"), qPrintable(state));
        // Only the model window remains: no report opens when the solve stops short.
        QCOMPARE(titles, QStringList{QStringLiteral("TAVRO Model (Text Only) - many")});   // no report
    }

    // A generation that runs out of memory leaves room for the next model window, which
    // solves as if nothing had happened.
    void outOfMemoryThenAnotherModel() {
        // AB over two 3000-member sets has 3000 × 3000 = 9,000,000 members, which with the 4 MB
        // limit below fails while the set is allocated.
        spit(QStringLiteral("big.tvr"), "MODEL:\r\nSETS:\r\nA /1..3000/;\r\nB /1..3000/;\r\nAB(A,B): C;\r\nENDSETS\r\n"
                                        "DATA:\r\nC = 1;\r\nENDDATA\r\nMIN = @SUM(AB: C);\r\nEND\r\n");
        spit(QStringLiteral("plan.tvr"), kPlan);
        spit(QStringLiteral("TAVRO.CNF"), "MXMEMB=    4\r\n");
        bool ok = false;
        // Both files are opened without -O, so each window is activated by its exact title before
        // its Ctrl+S.
        auto app = start({QStringLiteral("big.tvr"), QStringLiteral("plan.tvr")}, &ok);
        QVERIFY(ok);
        auto activate = [&](const QString& title) {
            for (QMdiSubWindow* w : app->mainFrame()->mdiArea()->subWindowList())
                if (w->windowTitle() == title) app->mainFrame()->ActivateChild(w);
        };
        QString report;
        QStringList titles;
        run(*app, {[&] { activate(QStringLiteral("TAVRO Model (Text Only) - big")); },
                   [&] { key(activeView(), Qt::Key_S); },
                   [&] { activate(QStringLiteral("TAVRO Model (Text Only) - plan")); },
                   [&] { key(activeView(), Qt::Key_S); },
                   [&] {
                       titles = childTitles(*app);
                       report = activeView()->toPlainText();
                   }});
        std::vector<int> numbers;
        for (const Shown& e : errors_) numbers.push_back(e.number);
        // Exactly one error: the failed allocation, and nothing from the later solve of plan.
        QCOMPARE(numbers, (std::vector<int>{0}));   // the big model's one box, and nothing after
        QVERIFY2(errors_[0].text.contains(QStringLiteral("Error allocating set:")), qPrintable(errors_[0].text));
        QVERIFY2(titles.contains(QStringLiteral("Solution Report - plan")), qPrintable(titles.join(u'|')));
        // The second model still reaches the same 2050 optimum as in solveOpensReport.
        QVERIFY2(report.contains(QStringLiteral("  Objective value:      2050.000")), qPrintable(report));
    }

    // A solve that needs no new generation (after a solve or a Generate) shows the model's
    // counts in the status window.
    void statusCountsWithoutGeneration() {
        spit(QStringLiteral("plan.tvr"), kPlan);
        // Each pass restarts the application and first runs either Solve or Generate, then solves
        // again, so the second solve needs no new generation.
        for (Qt::Key first : {Qt::Key_S, Qt::Key_Q}) {
            bool ok = false;
            auto app = start({QStringLiteral("-Oplan.tvr")}, &ok);
            QVERIFY(ok);
            QStringList before, after;
            // Reads three status fields; the first two must match between the two runs and the
            // third must only be positive.
            auto counts = [] {
                CSolverStatusDlg* s = StatusWindow();
                return QStringList{s->fieldText(129), s->fieldText(136), s->fieldText(147)};
            };
            QPointer<CTextView> model;
            run(*app, {[&] { model = activeView(); key(model, first); },
                       [&] { before = counts(); app->mainFrame()->ActivateChild(model->doc()->frame()); },
                       [&] { key(model, Qt::Key_S); },
                       [&] { after = counts(); snap(StatusWindow(), QStringLiteral("status")); }});
            QVERIFY(errors_.empty());
            // After the first command the first two fields show 2 and 4 for kPlan, and the second
            // solve must leave them unchanged.
            QCOMPARE(before.mid(0, 2), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
            QCOMPARE(after.mid(0, 2), before.mid(0, 2));
            QVERIFY2(after[2].toInt() > 0, qPrintable(after.join(u'|')));
        }
    }

    // A compile error puts the caret on the character that the message marks, and the status
    // window does not cover that line.
    void compileErrorCaret() {
        // Each case gives an error message, the model line it refers to and the column the caret
        // should get, with -1 when there is none.
        struct { QString message, line; int column; } cases[] = {
            {QStringLiteral("Invalid input.\n\n      2]  MAX = x +;\n                   ^"), QStringLiteral("MAX = x +;"), 9},
            {QStringLiteral("      2]  MAX = x +;\r\n                   ^"), QStringLiteral("  MAX =   x +  ;"), 15},
            {QStringLiteral("     12] Y + 2 Z;\n              ^"), QStringLiteral("X + 1 + Y + 2 Z;"), 14},   // a cut line
            {QStringLiteral("      2]  MAX = x +;\n   ^"), QStringLiteral("MAX = x +;"), -1},   // the mark is no column
            {QStringLiteral("No line shown."), QStringLiteral("MAX = x +;"), -1},
        };
        // ErrorColumn is static, so these cases run without a window.
        for (const auto& c : cases) QCOMPARE(CTextView::ErrorColumn(c.message, c.line), c.column);

        // the error far enough down and right that a status window over the middle of the frame covers it
        QByteArray model = "MODEL:\r\n";
        for (int i = 1; i <= 10; ++i) model += "X" + QByteArray::number(i) + " < " + QByteArray::number(i) + ";\r\n";
        spit(QStringLiteral("bad.tvr"), model + "MAX = X1 + X2 + X3 + X4 + X5 + X6 + X7 + X8 + X9 + ;\r\nEND\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Obad.tvr")}, &ok);
        QVERIFY(ok);
        int line = -1, column = -1;
        bool covered = true, statusShown = false;
        // the frame at the top of the screen: below the error line there is room for the status window
        run(*app, {[&] { app->mainFrame()->move(0, 0); key(activeView(), Qt::Key_S); },
                   [&] {
                       CTextView* v = activeView();
                       line = v->textCursor().blockNumber();
                       column = v->textCursor().positionInBlock();
                       // The caret rectangle is mapped to global coordinates, so it can be
                       // compared with the status window's frame geometry, which is also in screen
                       // terms.
                       const QRect caret(v->viewport()->mapToGlobal(v->cursorRect().topLeft()), v->cursorRect().size());
                       statusShown = StatusWindow()->isVisible();
                       covered = StatusWindow()->frameGeometry().intersects(caret);
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        QCOMPARE(errors_.size(), size_t(1));
        // the column under the "^", counted in the dialog's copy of the line
        const QStringList shown = errors_[0].text.split(QLatin1Char('\n'));
        QVERIFY(shown.size() >= 2);
        const QString copy = shown[shown.size() - 2], mark = shown.last();
        // The dialog's copy puts one blank between "] " and the line's text, so the text starts at
        // indexOf("] ") + 3.
        QCOMPARE(copy.mid(copy.indexOf(QLatin1String("] ")) + 2).indexOf(QLatin1String("MAX")), 1);   // one blank before it
        QCOMPARE(line, 11);
        // For the first case's layout, a "^" at 19 with "] " at 7 gives 19 − (7 + 3) = 9, the
        // column inside the line itself.
        QCOMPARE(column, mark.indexOf(QLatin1Char('^')) - (copy.indexOf(QLatin1String("] ")) + 3));
        QVERIFY(statusShown);
        QVERIFY(!covered);
    }

    // Look: "View Formulation", then the listing; on a report window it is refused.
    void lookFormulation() {
        spit(QStringLiteral("plan.tvr"), kPlan);
        bool ok = false;
        auto app = start({QStringLiteral("-Oplan.tvr")}, &ok);
        QVERIFY(ok);
        QStringList dialogs;
        int spinTop = 0, lines = 0;
        // Message boxes go to boxes_ and are answered Yes; the View Formulation dialog is filled
        // in by this handler and accepted.
        answerBoxes([&](QDialog& d) {
            dialogs << d.windowTitle();
            if (auto* f = qobject_cast<CViewFormulationDlg*>(&d)) {
                f->selectedButton()->setChecked(true);
                f->firstSpin()->setValue(2);
                f->lastSpin()->setValue(3);
                // Stepping far past the end shows where the spin box stops; the value is kept,
                // then the range is set back to 3.
                f->lastSpin()->stepBy(100);            // the arrows stop at the last line
                spinTop = f->lastSpin()->value();
                // The value from Link(5) is taken as the line count the spin box's maximum must
                // equal, and it must be at least 6.
                lines = theApp->Link(5);
                f->lastSpin()->setValue(3);
            }
            return int(QDialog::Accepted);
        });
        QStringList titles;
        QString listing;
        run(*app, {[&] { key(activeView(), Qt::Key_L); },
                   [&] {
                       titles = childTitles(*app);
                       listing = activeView()->toPlainText();
                       key(activeView(), Qt::Key_L);
                   }});
        QCOMPARE(dialogs, QStringList{QStringLiteral("View Formulation")});
        QVERIFY(lines >= 6);
        QCOMPARE(spinTop, lines);
        QCOMPARE(titles.last(), QStringLiteral("Model Formulation Report - plan"));
        QVERIFY2(listing.contains(QStringLiteral("MAX = 20 * X + 30 * Y;")), qPrintable(listing));
        QVERIFY(listing.contains(QStringLiteral("X <= 50;")));
        QVERIFY(!listing.contains(QStringLiteral("X + 2 * Y <= 120;")));
        QCOMPARE(boxes_, QStringList{QStringLiteral("Command available only for model windows.")});
    }

    // Import MPS File: the engine's model text in a new model window that replaces the empty one.
    void mpsImport() {
        // A minimal MPS file: PROFIT is the N row, X and Y are columns, LIM1 reads X + 2Y <= 120
        // and LIM2 reads Y <= 60.
        spit(QStringLiteral("mix.mps"),
             "NAME          MIX\n"
             "ROWS\n N  PROFIT\n L  LIM1\n L  LIM2\n"
             "COLUMNS\n    X         PROFIT    -20          LIM1      1\n"
             "    Y         PROFIT    -30          LIM1      2\n"
             "    Y         LIM2      1\n"
             "RHS\n    RHS       LIM1      120          LIM2      60\n"
             "ENDATA\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        bool fixedShown = false;
        answer_ = [&](QDialog& d) {
            // A message box at exit answers No, so the imported text is not saved and plan files
            // are not touched.
            if (qobject_cast<QMessageBox*>(&d)) return int(QMessageBox::No);   // not saved at exit
            if (auto* f = qobject_cast<CMPSFileDialog*>(&d)) {
                // Records whether the dialog opens with the fixed-format choice checked, then
                // picks mix.mps.
                fixedShown = f->fixedButton()->isChecked();
                f->selectFile(QDir::current().absoluteFilePath(QStringLiteral("mix.mps")));
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        QStringList titles;
        QString text;
        bool modified = false;
        run(*app, {[&] { app->action(ID_IMPORT_MPS)->trigger(); },
                   [&] {
                       titles = childTitles(*app);
                       text = activeView()->toPlainText();
                       modified = activeView()->doc()->IsModified();
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        QVERIFY(errors_.empty());
        QVERIFY(fixedShown);
        // A single window titled after mix remains, so the empty window is replaced, not kept
        // beside it.
        QCOMPARE(titles, QStringList{QStringLiteral("TAVRO Model - mix")});
        QVERIFY2(text.contains(QStringLiteral("X")) && text.contains(QStringLiteral("120")), qPrintable(text));
        // The imported text counts as unsaved, and the MPS path heads the recent files list.
        QVERIFY(modified);
        QCOMPARE(app->recentFiles().value(0), QDir::current().absoluteFilePath(QStringLiteral("mix.mps")));
    }

    // The progress bar: a range of 200,000 is scaled by 4 and moves every 5,000; bars do not nest.
    void progressBarScale() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        run(*app, {[&] {
            CMainFrame* f = app->mainFrame();
            // For 200,000 the scale is 4, so the bar's maximum is 200000 / 4 = 50000 and it is
            // moved about every 5000 positions.
            f->BeginProgress(200000, QStringLiteral("Generating"));
            QVERIFY(f->progressBar());
            QCOMPARE(f->progressScale(), 4);
            QCOMPARE(f->progressBar()->maximum(), 50000);
            QCOMPARE(f->progressStep(), 5000);
            // A second BeginProgress while a bar is open leaves the scale and the pane text of the
            // first.
            f->BeginProgress(10, QStringLiteral("second"));     // ignored
            QCOMPARE(f->progressScale(), 4);
            QCOMPARE(f->paneText(), QStringLiteral("Generating"));
            f->SetPaneText(QStringLiteral("menu prompt"), -1);   // the locked pane keeps its text
            QCOMPARE(f->paneText(), QStringLiteral("Generating"));
            f->StepProgress(5000);
            // Position 5000 does not pass the first point, so the bar stays at 0.
            QCOMPARE(f->progressBar()->value(), 0);
            f->StepProgress(5001);
            // 5001 passes it: the bar shows 5001 / 4 = 1250 in integer division, and the next
            // point becomes 5001 + 5000 = 10001.
            QCOMPARE(f->progressBar()->value(), 1250);
            QCOMPARE(f->progressNext(), 10001);
            f->StepProgress(9000);
            // 9000 is below 10001, so the bar keeps 1250.
            QCOMPARE(f->progressBar()->value(), 1250);
            snap(f, QStringLiteral("bar"));
            f->EndProgress();
            QVERIFY(!f->progressBar());
            // EndProgress removes the bar and clears the pane text, which also unlocks the pane
            // for menu prompts.
            QCOMPARE(f->paneText(), QString());
            // range 10: step 1, the bar moves at positions 2, 4, 6 ...
            f->BeginProgress(10, QStringLiteral("ten"));
            QList<int> moved;
            for (int p = 1; p <= 6; ++p) {
                const int before = f->progressBar()->value();
                f->StepProgress(p);
                if (f->progressBar()->value() != before) moved << p;
            }
            // This matches the rule above with step 1: the first point is 1, so 2 passes it and
            // sets 3, 4 passes 3 and sets 5, and 6 passes 5.
            QCOMPARE(moved, (QList<int>{2, 4, 6}));
            f->EndProgress();
        }});
    }

    // The status window's throttle and display rules.
    void statusWindowRules() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        run(*app, {[&] {
            CSolverStatusDlg* s = StatusWindow();
            s->Reset(1);
            QCOMPARE(s->windowTitle(), QStringLiteral("TAVRO Solver Status"));
            // The first report is shown; a second one with the same positive code inside the
            // update interval is dropped.
            s->OnGeneratorStatus(3, 10);
            QCOMPARE(s->fieldText(147), QStringLiteral("10"));
            s->OnGeneratorStatus(3, 20);                     // within the interval: dropped
            QCOMPARE(s->fieldText(147), QStringLiteral("10"));
            s->OnGeneratorStatus(-3, 30);                    // negative: shown at once
            QCOMPARE(s->fieldText(147), QStringLiteral("30"));
            // Code -8 with value 3 puts "ILP" into field 154.
            s->OnGeneratorStatus(-8, 3);
            QCOMPARE(s->fieldText(154), QStringLiteral("ILP"));
            // The solver report uses 15 integers and 4 reals; every slot not set below stays 0.
            int32_t ints[15] = {};
            double reals[4] = {0.5, 12.0, 1e30, 1e30};
            ints[12] = 1;                                   // skip: nothing shown, interrupt still written
            ints[5] = 7;
            s->OnSolverProgress(ints, reals);
            // Even a skipped report clears ints[5] to 0, while field 142 keeps "0".
            QCOMPARE(ints[5], 0);
            QCOMPARE(s->fieldText(142), QStringLiteral("0"));
            ints[12] = 0;
            ints[1] = 1;                                    // forced
            ints[0] = 7;
            ints[2] = 3;
            ints[4] = 12;
            ints[11] = -1;
            ints[14] = 3;
            // ints[1] = 1 forces the report past the throttle, so the fields below come from
            // ints[0], ints[2], ints[4], ints[11], ints[14] and reals[0].
            s->OnSolverProgress(ints, reals);
            QCOMPARE(s->fieldText(142), QStringLiteral("12"));
            QCOMPARE(s->fieldText(141), QStringLiteral("0.5"));
            QCOMPARE(s->fieldText(185), QStringLiteral("Local Optimum"));
            QCOMPARE(s->fieldText(186), QStringLiteral("B-and-B"));
            QCOMPARE(s->fieldText(143), QStringLiteral(". . ."));   // 1e30 keeps ". . ."
            QCOMPARE(s->fieldText(144), QStringLiteral("12"));
            QCOMPARE(s->fieldText(146), QStringLiteral(". . ."));
            // With interval 0 both positive reports are shown, so field 129 ends at the later
            // value, 6.
            s->setUpdateInterval(0);                        // every report shown
            s->OnGeneratorStatus(1, 5);
            s->OnGeneratorStatus(1, 6);
            QCOMPARE(s->fieldText(129), QStringLiteral("6"));
            // 101 h + 61 s is 363,661 seconds; the hours show as "01", so only the last two digits
            // of the hour count are kept, and 61 s is 1 min 1 s.
            QCOMPARE(CSolverStatusDlg::ElapsedText(101 * 3600 + 61), QStringLiteral("01:01:01"));
            s->SetModelName(QStringLiteral("plan"));
            QCOMPARE(s->windowTitle(), QStringLiteral("TAVRO Solver Status [plan]"));
            // The window was already titled with plan by SetModelName before it is shown.
            s->RefreshAndShow(1);
            snap(s, QStringLiteral("status"));
        }});
    }

    // The status window opens where it was last left, in this run and the next, and wholly on
    // the screen even when the place kept is off it.
    void statusWindowKeepsItsPlace() {
        QList<QPoint> places;
        QRect room, last;
        for (int run_ = 0; run_ < 3; ++run_) {
            // The third run starts with a place far off to the right and above the screen, as a
            // larger screen could leave behind.
            if (run_ == 2) {   // a place from a larger screen
                QSettings p(QStringLiteral("PERVA"), QStringLiteral("TAVRO"));
                p.setValue(QStringLiteral("Solver Status/x"), 5000);
                p.setValue(QStringLiteral("Solver Status/y"), -300);
            }
            bool ok = false;
            auto app = start({}, &ok);
            QVERIFY(ok);
            run(*app, {[&] {
                CSolverStatusDlg* s = StatusWindow();
                s->RefreshAndShow(1);
                places << s->frameGeometry().topLeft();
                if (run_ == 0) {
                    // Moving then hiding the window and showing it again must bring it back at
                    // (120, 90), which run 1 must also find after a restart.
                    s->move(120, 90);                       // the user puts it aside
                    s->hide();
                    s->RefreshAndShow(1);                   // the next Solve
                    places << s->frameGeometry().topLeft();
                }
                room = s->screen()->availableGeometry();
                last = s->frameGeometry();
                snap(s, QStringLiteral("status%1").arg(run_));
                snap(app->mainFrame(), QStringLiteral("main%1").arg(run_));
            }});
        }
        // Run 0 adds two places, runs 1 and 2 one each, making 4.
        QCOMPARE(places.size(), 4);
        QCOMPARE(places[1], QPoint(120, 90));
        QCOMPARE(places[2], QPoint(120, 90));               // after a restart
        QVERIFY2(room.contains(last), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(last.x()).arg(last.y())
                                                  .arg(last.width()).arg(last.height())));
        // The off-screen place is pulled in just far enough: the right edge lands on the screen's
        // right and the top on its top.
        QCOMPARE(last.right(), room.right());               // moved no further than needed
        QCOMPARE(last.top(), room.top());
    }

    // The elapsed time counts the solve, not the time an error box stays open.
    void elapsedLeavesOutBoxes() {
        spit(QStringLiteral("bad.tvr"), "MODEL:\r\nMAX = 20 * X +;\r\nEND\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Obad.tvr")}, &ok);
        QVERIFY(ok);
        int boxes = 0;
        // This hook replaces answer_ for this test; each box it handles moves the status window's
        // clock ahead by one more minute, 60 s, then 120 s, and so on.
        SetModalHook([&](QDialog& d) {
            snap(&d, d.objectName());
            ++boxes;
            CSolverStatusDlg::SetClockOffset(60 * boxes);   // a minute passes while it is open
            return int(QDialog::Accepted);
        });
        QString elapsed;
        run(*app, {[&] { key(activeView(), Qt::Key_S); },
                   [&] {
                       elapsed = StatusWindow()->fieldText(156);
                       snap(StatusWindow(), QStringLiteral("status"));
                   }});
        // The offset is static, so it is set back to 0 before the checks, or later tests in this
        // process would see the extra minutes.
        CSolverStatusDlg::SetClockOffset(0);
        QVERIFY(boxes >= 1);
        // the minutes the boxes stood open are not there (the compile's own seconds may be, on
        // a slow build or a busy machine)
        QVERIFY2(elapsed.startsWith(QStringLiteral("00:00:")), qPrintable(elapsed));
    }

    // Counts that the generator reported for a model that then failed are not shown; a model
    // that is generated to its end shows its own.
    void statusCountsOfFailedModel() {
        QByteArray model = "MODEL:\r\n";
        // Six bound rows before the faulty MAX row, so generation gets under way before the
        // compile fails.
        for (int i = 1; i <= 6; ++i) model += "X" + QByteArray::number(i) + " <= " + QByteArray::number(i) + ";\r\n";
        spit(QStringLiteral("bad.tvr"), model + "MAX = X1 + X2 +;\r\nEND\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("-Obad.tvr")}, &ok);
        QVERIFY(ok);
        QStringList failed, good, engine;
        run(*app, {[&] {
                       CSolverStatusDlg* s = StatusWindow();
                       s->setUpdateInterval(0);
                       s->ResetForGeneration(1);
                       // Positive codes report counts while generation is still running; EndOfRun
                       // without a finished model must put back the placeholders.
                       s->OnGeneratorStatus(1, 7);            // on its way, then the run ends
                       s->OnGeneratorStatus(3, 12);
                       s->EndOfRun();
                       failed = QStringList{s->fieldText(129), s->fieldText(147)};
                       snap(s, QStringLiteral("failed"));
                       s->ResetForGeneration(1);
                       s->OnGeneratorStatus(1, 2);
                       // Negative codes carry the finished model's counts, and -8 ends the load,
                       // so fields 129 and 147 keep 2 and 5 after EndOfRun.
                       s->OnGeneratorStatus(-1, 2);           // the finished model's counts
                       s->OnGeneratorStatus(-3, 5);
                       s->OnGeneratorStatus(-8, 1);           // the load's last: the model class
                       s->EndOfRun();
                       good = QStringList{s->fieldText(129), s->fieldText(147)};
                   },
                   [&] { key(activeView(), Qt::Key_S); },
                   [&] {
                       // After the real failed solve these fields must show the placeholder or 0,
                       // not the 7 and 12 reported earlier.
                       engine = QStringList{StatusWindow()->fieldText(129), StatusWindow()->fieldText(136)};
                       snap(StatusWindow(), QStringLiteral("engine"));
                   }});
        QCOMPARE(failed, (QStringList{QStringLiteral(". . ."), QStringLiteral(". . .")}));
        QCOMPARE(good, (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
        QCOMPARE(errors_.size(), size_t(1));
        for (const QString& c : engine)
            QVERIFY2(c == QStringLiteral(". . .") || c == QStringLiteral("0"), qPrintable(engine.join(u'|')));
    }

    // The shared helpers, as tables.
    void sharedHelpers() {
        // Blank, "none" and "No" texts set none to 1 with value 0; "12x" and the negative "-3" set
        // error and return -1.
        struct { const char* text; int32_t value, none, error; } ints[] = {
            {"  none ", 0, 1, 0}, {"", 0, 1, 0}, {"No", 0, 1, 0}, {"12x", -1, 0, 1}, {"-3", -1, 0, 1}, {"42", 42, 0, 0},
        };
        for (auto& c : ints) {
            int32_t none = -1, error = -1;
            QCOMPARE(ParseOptionInt(QString::fromLatin1(c.text), none, error), c.value);
            QCOMPARE(none, c.none);
            QCOMPARE(error, c.error);
        }
        struct { const char* text; float value; int32_t none, error; } reals[] = {
            {"2e30", -1.0f, 0, 1}, {"nan", -1.0f, 0, 1}, {"1.5", 1.5f, 0, 0}, {" NON", 0.0f, 1, 0}, {"3z", -1.0f, 0, 1},
        };
        for (auto& c : reals) {
            int32_t none = -1, error = -1;
            QCOMPARE(ParseOptionReal(QString::fromLatin1(c.text), none, error), c.value);
            QCOMPARE(none, c.none);
            QCOMPARE(error, c.error);
        }
        // A difference of 1e-11 from 0 counts as equal, while 1.0 and its next float up, about
        // 1.2e-7 apart, count as different.
        QCOMPARE(RealsDiffer(1e-11f, 0.0f), 0);
        QCOMPARE(RealsDiffer(1.0f, std::nextafter(1.0f, 2.0f)), 1);
        QCOMPARE(RealsDiffer(2.5f, 2.5f), 0);
        QByteArray t("a\nb\rc\r\r\nd");
        // Lone LF and lone CR become CRLF, and "\r\r\n" becomes a single CRLF, so "c" ends with
        // one line break.
        NormaliseTextLineEnds(t);
        QCOMPARE(t, QByteArray("a\r\nb\r\nc\r\nd"));
        // The text-model filter comes first, then the other kinds, and the list ends with All
        // Files and a double bar.
        QCOMPARE(BuildFileFilter(WK_TEXTMODEL, 5),
                 QStringLiteral("TAVRO Text Models (*.tvr)|*.tvr|TAVRO Models (*.tv4)|*.tv4|TAVRO Data (*.tvd)|*.tvd|"
                                "TAVRO Script (*.tvs)|*.tvs|TAVRO Report (*.tvg)|*.tvg|All Files (*.*)|*.*||"));
        QCOMPARE(BuildFileFilter(WK_DEBUG, -1).left(28), QStringLiteral("TAVRO Report (*.tvg)|*.tvg|T"));
        // Hour 0 shows as " 0" and am, 12 as pm, and 23 as 11 pm.
        QCOMPARE(CMainFrame::ClockText(0, 30), QStringLiteral(" 0:30 am"));
        QCOMPARE(CMainFrame::ClockText(12, 30), QStringLiteral("12:30 pm"));
        QCOMPARE(CMainFrame::ClockText(23, 5), QStringLiteral("11:05 pm"));
        // "nones" is not a none text, so a longer word that starts with it does not count.
        QCOMPARE(IsNoneText(QStringLiteral("nones")), false);
        QCOMPARE(HasNonBlankText(QStringLiteral(" \r\n ")), false);
        QString p = QStringLiteral("/a.b/c/plan.mps");
        // Only the last path part's extension is replaced; the dot in the directory "a.b" is left
        // alone.
        ReplacePathExtension(p, QStringLiteral(".tv4"));
        QCOMPARE(p, QStringLiteral("/a.b/c/plan.tv4"));
        QCOMPARE(GetFileExtensionLower(QStringLiteral("X.TVR")), QStringLiteral("tvr"));
    }

    // Database User Info shows what was entered the time before; 127 characters at most.
    void databaseUserInfo() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList seen;
        int maxLength = 0;
        answer_ = [&](QDialog& d) {
            auto* u = qobject_cast<CDbUserDlg*>(&d);
            if (!u) return int(QDialog::Rejected);
            // Records what each opening shows before the new entry, so the first is "/" and the
            // second shows the values entered the time before.
            seen << u->userEdit()->text() + QLatin1Char('/') + u->passwordEdit()->text();
            // The user field accepts at most 127 characters.
            maxLength = u->userEdit()->maxLength();
            u->userEdit()->setText(QStringLiteral("ann"));
            u->passwordEdit()->setText(QStringLiteral("secret"));
            u->accept();
            return int(QDialog::Accepted);
        };
        run(*app, {[&] { app->action(ID_DB_USER)->trigger(); }, [&] { app->action(ID_DB_USER)->trigger(); }});
        QCOMPARE(seen, (QStringList{QStringLiteral("/"), QStringLiteral("ann/secret")}));
        QCOMPARE(maxLength, 127);
    }

    // The splash window goes at the first key, which it uses up.
    void splashTakesFirstKey() {
        // Set before start() so this run opens with the splash window up.
        splash_ = true;
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        bool shown = false, goneAfterKey = false;
        QString text;
        // Any dialog, such as the save prompt at exit for the typed text, is answered No.
        answer_ = [](QDialog&) { return int(QMessageBox::No); };   // the typed text is not saved
        run(*app, {[&] {
            shown = CSplashWindow::current() != nullptr;
            if (shown) snap(CSplashWindow::current(), QStringLiteral("splash"));
            // The first key closes the splash and is used up, so only the "b" of the second key
            // reaches the view, in lower case since no Shift is held.
            QTest::keyClick(activeView(), Qt::Key_A);
            goneAfterKey = CSplashWindow::current() == nullptr;
            QTest::keyClick(activeView(), Qt::Key_B);
            text = activeView()->toPlainText();
        }});
        QVERIFY(shown);
        QVERIFY(goneAfterKey);
        QCOMPARE(text, QStringLiteral("b"));
    }

    // Tile remembers the style chosen, and its Help says what the styles do; Close All closes
    // every window and hides the status window.
    void tileAndCloseAll() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QList<int> opened;
        QStringList helped;
        answer_ = [&](QDialog& d) {
            if (auto* m = qobject_cast<QMessageBox*>(&d)) {
                helped << m->windowTitle() + QLatin1Char('|') + m->text();
                return int(QMessageBox::Ok);
            }
            auto* t = qobject_cast<CTileWindowsDlg*>(&d);
            if (!t) return int(QDialog::Rejected);
            // Help is pressed only the first time the tile dialog opens, so exactly one help box
            // is recorded.
            if (opened.isEmpty()) t->findChild<QPushButton*>(QStringLiteral("help"))->click();
            // The vertical choice is recorded before it is set, so the second opening shows 1 only
            // if the dialog kept the first choice.
            opened << (t->verticalButton()->isChecked() ? 1 : 0);
            t->verticalButton()->setChecked(true);
            return int(QDialog::Accepted);
        };
        int left = -1;
        bool statusHidden = false;
        run(*app, {[&] {
            // A data window gives Tile two windows to arrange.
            theApp->NewWindowOfKind(WK_DATA);
            theApp->RunIdle();
            app->action(ID_WINDOW_TILE)->trigger();
            app->action(ID_WINDOW_TILE)->trigger();
            snap(app->mainFrame(), QStringLiteral("tiled"));
            // The status window is shown first, so Close All can be seen to hide it along with
            // closing every child.
            StatusWindow()->RefreshAndShow(1);
            app->action(ID_CLOSE_ALL)->trigger();
            left = app->mainFrame()->CountMDIChildren();
            statusHidden = !StatusWindow()->isVisible();
        }});
        QCOMPARE(opened, (QList<int>{0, 1}));
        QCOMPARE(helped.size(), 1);
        QVERIFY2(helped[0].startsWith(QStringLiteral("Tile Windows|Horizontal puts the windows one above the other")),
                 qPrintable(helped.value(0)));
        QCOMPARE(left, 0);
        QVERIFY(statusHidden);
    }
};

// Builds the executable that runs every private slot of TestCommands in declaration order.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
