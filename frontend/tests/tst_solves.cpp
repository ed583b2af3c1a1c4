// The life of a solve in the windows: the interrupt question beside a running solve, closing a
// window whose model is solving, one message box per command, a report labelled as the
// console's, reports only under their own model's name, and the status window after a run.
#include <QButtonGroup>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include "graphs.h"
#include "harness.h"
#include "modelcmds.h"
#include "statuswnd.h"

namespace {
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) { QTest::keyClick(w, k, mods); }
CTextView* activeView() { return theApp->activeTextView(); }
// typeLines - the lines typed into the window, each ended with Return.
void typeLines(QWidget* w, const QStringList& lines) {
    for (const QString& l : lines) {
        QTest::keyClicks(w, l);
        QTest::keyClick(w, Qt::Key_Return);
    }
}

// The window titled so, null when there is none.
QMdiSubWindow* childTitled(const QString& title) {
    for (QMdiSubWindow* s : theApp->mainFrame()->mdiArea()->subWindowList())
        if (s->windowTitle() == title) return s;
    return nullptr;
}
CTextDoc* docTitled(const QString& title) {
    for (CTextDoc* d : theApp->documents())
        if (d->title() == title) return d;
    return nullptr;
}

// answer - the open interrupt question answered Yes or No; its text.
QString answer(bool yes) {
    QMessageBox* q = StatusWindow()->interruptQuestion();
    if (!q) return QString();
    const QString text = q->text();
    q->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    return text;
}

// A product mix and its solve: A = 1, B = 2.
const QByteArray kOne = "MODEL:\r\nMAX = 3 * A + 2 * B;\r\n[R1] A <= 1;\r\n[R2] B <= 2;\r\nEND\r\n";
const QByteArray kProd = "MODEL:\r\nMAX = 5 * X;\r\n[CAP] X <= 4;\r\nEND\r\n";
}  // namespace

class TestSolves : public FrontendCase {
    Q_OBJECT
    QStringList boxes_;   // message boxes shown through the hook, with their answers No

    void answerBoxesNo() {
        answer_ = [this](QDialog& d) {
            if (auto* b = qobject_cast<QMessageBox*>(&d)) {
                boxes_ << b->text();
                return int(QMessageBox::No);
            }
            return int(QDialog::Rejected);
        };
    }
    void fresh() override { boxes_.clear(); }

private slots:
    // The interrupt question stands beside the solve, which goes on while it is open (the
    // status window's iterations move) and after No; Yes stops it. The end brings one box,
    // the first message's, holding the others; the report starts as the console's does, with
    // the stop and the warning, and in branch and bound the Objective field is the best one's.
    void interruptQuestionBesideSolve() {
        spit(QStringLiteral("split.tvr"), marketSplit());
        bool ok = false;
        auto app = start({QStringLiteral("-Osplit.tvr")}, &ok);
        QVERIFY(ok);
        QStringList asked;
        int before = -1, during = -1;
        bool solvingAfterNo = false, solvingAfter = true;
        QString objective, best, report;
        QStringList titles;
        run(*app, {[&] {
            CTextView* v = activeView();
            CSolverStatusDlg* s = StatusWindow();
            s->setUpdateInterval(0);
            int phase = 0, ticks = 0;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&, v, s] {
                switch (phase) {
                case 0:   // once branch and bound has a best point
                    if (!solverAtWork(*app) || s->fieldText(143) == QLatin1String(". . .")) return;
                    s->interruptButton()->click();
                    snap(s->interruptQuestion(), QStringLiteral("question"));
                    before = s->fieldText(140).toInt();
                    phase = 1;
                    return;
                case 1:   // the solve goes on under the open question (a bound, not a timing)
                    if (s->fieldText(140).toInt() <= before && ++ticks < 250) return;
                    during = s->fieldText(140).toInt();
                    objective = s->fieldText(142);
                    best = s->fieldText(143);
                    snap(app->mainFrame(), QStringLiteral("asking"));
                    snap(s, QStringLiteral("status"));
                    asked << answer(false);
                    solvingAfterNo = s->solving();
                    phase = 2;
                    return;
                default:  // Solve again asks the same; Yes
                    poll.stop();
                    key(v, Qt::Key_S);
                    asked << answer(true);
                }
            });
            poll.start(20);
            key(v, Qt::Key_S);
            solvingAfter = s->solving();
            titles = childTitles(*app);
            report = activeView()->toPlainText();
            snap(app->mainFrame(), QStringLiteral("main"));
        }});
        QCOMPARE(asked, (QStringList{QStringLiteral("Interrupt the Solver?"), QStringLiteral("Interrupt the Solver?")}));
        QVERIFY2(during > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(during)));
        QVERIFY(solvingAfterNo);
        QVERIFY(!solvingAfter);
        QCOMPARE(objective, best);
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 95);
        QVERIFY2(errors_[0].text.startsWith(QStringLiteral("The solver was interrupted prior to completion.")),
                 qPrintable(errors_[0].text));
        QVERIFY2(errors_[0].text.contains(QStringLiteral("Warning: The current solution may be nonoptimal/infeasible")),
                 qPrintable(errors_[0].text));
        QVERIFY2(titles.contains(QStringLiteral("Solution Report - split")), qPrintable(titles.join(u'|')));
        // as the console prints the same stop: the message, the warning, then the values
        const QString head = report.trimmed();
        QVERIFY2(head.startsWith(QStringLiteral("The solver was interrupted prior to completion.")), qPrintable(head.left(300)));
        const qsizetype warning = head.indexOf(QStringLiteral("Warning: The current solution may be nonoptimal/infeasible"));
        QVERIFY(warning > 0 && warning < head.indexOf(QStringLiteral("Variable")));
    }

    // A set built by testing many pairs keeps the windows alive while it generates, and Yes
    // to the question stops it within half a second. The counts it reported on its way belong
    // to no model: they go, as after a failed compile.
    void interruptLongGeneration() {
        spit(QStringLiteral("pairs.tvr"), "MODEL:\r\nSETS:\r\nS /1..20000/;\r\nD(S,S) | @SIN(&1 + &2) #GT# 2: Y;\r\n"
                                          "ENDSETS\r\nMIN = X + @SUM(D(I,J): Y(I,J));\r\nX >= 1;\r\nEND\r\n");
        spit(QStringLiteral("bad.tvr"), "MODEL:\r\nX <= 1;\r\nY <= 2;\r\nMAX = X + Y +;\r\nEND\r\n");
        bool ok = false;
        auto app = start({QStringLiteral("pairs.tvr"), QStringLiteral("bad.tvr")}, &ok);
        QVERIFY(ok);
        int ticks = 0;
        QString asked;
        QStringList interrupted, failed;
        auto counts = [] {
            QStringList c;
            for (int id : {129, 136, 147}) c << StatusWindow()->fieldText(id);
            return c;
        };
        run(*app, {[&] {
                       app->mainFrame()->ActivateChild(childTitled(QStringLiteral("TAVRO Model (Text Only) - pairs")));
                       StatusWindow()->setUpdateInterval(0);
                       QTimer tick;   // turns only while the generation lets the windows live
                       QObject::connect(&tick, &QTimer::timeout, [&] {
                           if (++ticks != 10) return;   // it has turned for half a second: interrupt
                           StatusWindow()->interruptButton()->click();
                           asked = answer(true);
                       });
                       tick.start(50);
                       key(activeView(), Qt::Key_S);
                       interrupted = counts();
                       snap(StatusWindow(), QStringLiteral("interrupted"));
                   },
                   [&] {
                       app->mainFrame()->activateWindow();   // as the window manager does once the question has gone
                       QVERIFY(QTest::qWaitForWindowActive(app->mainFrame()));
                       app->mainFrame()->ActivateChild(childTitled(QStringLiteral("TAVRO Model (Text Only) - bad")));
                       key(activeView(), Qt::Key_S);
                       failed = counts();
                       snap(StatusWindow(), QStringLiteral("failed"));
                   }});
        QCOMPARE(asked, QStringLiteral("Interrupt the Solver?"));
        QCOMPARE(errors_.size(), size_t(2));   // one box each
        QCOMPARE(errors_[0].number, 90);   // " User interrupt during model generation."
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));   // a few times a second
        QCOMPARE(interrupted, failed);
        QCOMPARE(interrupted, (QStringList{QStringLiteral(". . ."), QStringLiteral(". . ."), QStringLiteral(". . .")}));
    }

    // One box for a command, however many messages it wrote: the first message's number, all
    // their texts in it; each text also in the report, where the console prints it. A compile
    // error opens no report.
    void oneBoxPerCommand() {
        struct Case { const char* name; QByteArray model; int number; QStringList texts; bool report; };
        const Case cases[] = {
            {"infeasible", "MODEL:\r\nMAX = X + Y;\r\n[R1] X + Y <= 2;\r\n[R2] X >= 3;\r\nEND\r\n", 81,
             {QStringLiteral("No feasible solution found."), QStringLiteral("Warning: The current solution may be nonoptimal")},
             true},
            {"uncompiled", "MODEL:\r\nMAX = X +;\r\nEND\r\n", 11, {}, false},
        };
        for (const Case& c : cases) {
            errors_.clear();
            spit(QString::fromLatin1(c.name) + QStringLiteral(".tvr"), c.model);
            bool ok = false;
            auto app = start({QStringLiteral("-O") + QString::fromLatin1(c.name) + QStringLiteral(".tvr")}, &ok);
            QVERIFY(ok);
            QStringList titles;
            QString report;
            run(*app, {[&] {
                key(activeView(), Qt::Key_S);
                titles = childTitles(*app);
                report = activeView()->toPlainText().trimmed();
                snap(app->mainFrame(), QString::fromLatin1(c.name));
            }});
            QCOMPARE(errors_.size(), size_t(1));
            QCOMPARE(errors_[0].number, c.number);
            for (const QString& t : c.texts) {
                QVERIFY2(errors_[0].text.contains(t), qPrintable(errors_[0].text));
                QVERIFY2(report.contains(t), qPrintable(report));
            }
            QCOMPARE(titles.size(), c.report ? 2 : 1);
            if (c.report) QVERIFY2(report.startsWith(c.texts[0]), qPrintable(report.left(200)));
        }
    }

    // Closing the window whose model is solving, at ten moments of the generation, the
    // analysis and the solve: it asks first (No leaves the solve running), closes on Yes while
    // the engine stops, no report is made for it, and the unsaved text of another window stays
    // as it was. The first seven moments are times after Solve; the last three come once the
    // solver is at work, a few reports later, and once branch and bound has a best point.
    void closeDuringSolve() {
        QByteArray model = "MODEL:\r\nSETS:\r\nN /1..1000/;\r\nP(N, N) | &1 #LT# &2 #AND# &2 - &1 #LE# 3: Y;\r\n"
                           "ENDSETS\r\n@FOR(N(K): [COVER] @SUM(P(I, J) | I #EQ# K #OR# J #EQ# K: Y(I, J)) >= 1);\r\n";
        QByteArray split = marketSplit();
        split.replace("MIN = ", "MIN = @SUM(P(I, J): Y(I, J)) + ");
        model += split.mid(split.indexOf("MIN"));
        spit(QStringLiteral("long.tvr"), model);
        const QStringList typed = {QStringLiteral("! not saved;"), QStringLiteral("MAX = Z;"), QStringLiteral("Z <= 4;")};
        const int moments[] = {0, 30, 80, 150, 250, 400, 600};
        QList<int> stops;
        for (int m = 0; m < 10; ++m) {
            boxes_.clear();
            errors_.clear();
            answerBoxesNo();
            bool ok = false;
            auto app = start({QStringLiteral("long.tvr")}, &ok);
            QVERIFY(ok);
            QPointer<CTextDoc> other, solving;
            QString kept, question, counts;
            QStringList titles;
            bool closed = false, stayedOnNo = true, modifiedKept = false;
            auto closeNow = [&] {
                if (m == 0) {   // the first close is answered No, then Yes
                    solving->frame()->close();
                    answer(false);
                    stayedOnNo = solving && !solving->closed() && StatusWindow()->solving();
                }
                if (m == 3) {   // Ctrl+F4
                    app->mainFrame()->ActivateChild(solving->frame());
                    app->action(ID_CLOSE_CHILD)->trigger();
                } else {
                    solving->frame()->close();
                }
                snap(app->mainFrame(), QStringLiteral("asked%1").arg(m));
                if (m == 0) snap(StatusWindow()->interruptQuestion(), QStringLiteral("question"));
                question = answer(true);
            };
            run(*app, {[&] {
                           other = app->NewWindowOfKind(WK_TEXTMODEL);
                           typeLines(other->view(), typed);
                           solving = docTitled(QStringLiteral("TAVRO Model (Text Only) - long"));
                           app->mainFrame()->ActivateChild(solving->frame());
                           if (m % 2) typeLines(solving->view(), {QStringLiteral("! edited;")});   // asks to save too
                       },
                       [&] {
                           QElapsedTimer since;
                           QTimer poll;
                           int reports = 0;
                           QObject::connect(&poll, &QTimer::timeout, [&] {
                               CSolverStatusDlg* s = StatusWindow();
                               const bool due = m < 7 ? since.elapsed() >= moments[m]
                                              : m == 7 ? solverAtWork(*app)
                                              : m == 8 ? solverAtWork(*app) && ++reports >= 10
                                                       : solverAtWork(*app) && s->fieldText(143) != QLatin1String(". . .");
                               if (!due) return;
                               poll.stop();
                               closeNow();
                           });
                           StatusWindow()->setUpdateInterval(0);
                           since.start();
                           poll.start(m < 7 ? 1 : 20);
                           key(solving->view(), Qt::Key_S);
                       },
                       [&] {
                           counts = StatusWindow()->fieldText(129);
                           closed = !solving || solving->closed();
                           titles = childTitles(*app);
                           kept = other->view()->toPlainText();
                           modifiedKept = other->IsModified();
                           snap(app->mainFrame(), QStringLiteral("after%1").arg(m));
                       }});
            QCOMPARE(question, QStringLiteral("Interrupt the solve and close?"));
            QVERIFY(stayedOnNo);
            QVERIFY(closed);
            QVERIFY2(titles.filter(QStringLiteral("long")).isEmpty(), qPrintable(titles.join(u'|')));
            QCOMPARE(kept, typed.join(u'\n') + u'\n');
            QVERIFY(modifiedKept);
            QCOMPARE(errors_.size(), size_t(1));   // the one box of the interrupted command
            QVERIFY2(QList<int>({73, 90, 95}).contains(errors_[0].number), qPrintable(errors_[0].text));   // the stop
            // the edited window was offered for saving (and not saved); the other one at Exit
            QCOMPARE(boxes_.filter(QStringLiteral("long.tvr")).size(), m % 2);
            stops << errors_[0].number;
            // counts of a generation stopped on its way belong to no model, as after a failed compile;
            // a stop at the solver's start may come before the load has counted the model (never
            // part-way counts), and once the solver is at work they are the whole model's
            if (m >= 7) QVERIFY2(counts.toInt() > 1000, qPrintable(counts));
            else if (errors_[0].number == 95)
                QVERIFY2(counts == QStringLiteral(". . .") || counts.toInt() > 1000, qPrintable(QString::number(m) + u' ' + counts));
            else QCOMPARE(counts, QStringLiteral(". . ."));
        }
        QCOMPARE(stops.mid(7), (QList<int>{95, 95, 95}));   // the solver's own stops
    }

    // A window's Solution, graph and Range show its own model's last solve: in another window
    // they say that it has none and open nothing, until that model is solved.
    void solutionOfOwnModelOnly() {
        spit(QStringLiteral("one.tvr"), kOne);
        spit(QStringLiteral("prod.tvr"), kProd);
        spit(QStringLiteral("TAVRO.CNF"), "DUALCO=  2\r\n");   // ranges computed
        bool ok = false;
        auto app = start({QStringLiteral("one.tvr"), QStringLiteral("prod.tvr")}, &ok);
        QVERIFY(ok);
        answer_ = [](QDialog& d) { return d.inherits("CSolutionGraphDlg") ? int(QDialog::Accepted) : int(QDialog::Rejected); };
        auto activate = [&](const char* name) {
            app->mainFrame()->ActivateChild(childTitled(QStringLiteral("TAVRO Model (Text Only) - ") + QLatin1String(name)));
            app->RunIdle();
        };
        QStringList before, after;
        QString report;
        std::vector<int> said;
        run(*app, {[&] { activate("one"); key(activeView(), Qt::Key_S); },
                   [&] {
                       activate("prod");
                       before = childTitles(*app);
                       app->action(ID_SOLUTION)->trigger();
                       app->action(ID_RANGE)->trigger();
                       after = childTitles(*app);
                       for (const Shown& e : errors_) said.push_back(e.number);
                       key(activeView(), Qt::Key_S);
                   },
                   [&] {
                       activate("prod");
                       app->action(ID_SOLUTION)->trigger();
                       report = activeView()->toPlainText();
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        QCOMPARE(said, (std::vector<int>{1017, 1017}));
        QCOMPARE(errors_[0].text, QStringLiteral("There is no solution of this model in memory: solve it first."));
        QCOMPARE(after, before);
        QVERIFY2(report.contains(QRegularExpression(QStringLiteral("\\bX +4\\.0+"))), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("CAP")));
        QVERIFY(!report.contains(QStringLiteral("R1")));
    }

    // Reports of one model are told apart by a number after the first; they and its graphs
    // take the model's new name when it is saved under one.
    void reportTitlesFollowModel() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        answer_ = [](QDialog& d) {
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                f->selectFile(QDir::current().absoluteFilePath(QStringLiteral("plan.tv4")));
                return int(QDialog::Accepted);
            }
            if (auto* g = qobject_cast<CSolutionGraphDlg*>(&d)) {
                g->outputGroup()->button(1)->click();
                g->nameBox()->setEditText(QStringLiteral("A"));
                g->accept();
                return g->result();
            }
            return int(QDialog::Rejected);
        };
        QPointer<CTextDoc> model;
        QStringList first, saved, again;
        run(*app, {[&] {
                       model = activeView()->doc();
                       model->view()->setPlainText(QString::fromLatin1(kOne));
                       for (int i = 0; i < 3; ++i) {
                           app->mainFrame()->ActivateChild(model->frame());
                           key(model->view(), Qt::Key_S);
                       }
                       app->mainFrame()->ActivateChild(model->frame());
                       app->RunIdle();
                       app->action(ID_SOLUTION)->trigger();
                       first = childTitles(*app);
                   },
                   [&] {
                       app->mainFrame()->ActivateChild(model->frame());
                       app->RunIdle();
                       app->action(ID_FILE_SAVE_AS)->trigger();
                       saved = childTitles(*app);
                       childTitled(QStringLiteral("Solution Report - plan (2)"))->close();
                       app->mainFrame()->ActivateChild(model->frame());
                       key(model->view(), Qt::Key_S);
                       again = childTitles(*app);
                       snap(app->mainFrame(), QStringLiteral("main"));
                   }});
        QVERIFY(errors_.empty());
        QCOMPARE(first, (QStringList{QStringLiteral("TAVRO Model - TAVRO1"), QStringLiteral("Solution Report - TAVRO1"),
                                     QStringLiteral("Solution Report - TAVRO1 (2)"), QStringLiteral("Solution Report - TAVRO1 (3)"),
                                     QStringLiteral("TAVRO Graph - TAVRO1")}));
        QCOMPARE(saved, (QStringList{QStringLiteral("TAVRO Model - plan"), QStringLiteral("Solution Report - plan"),
                                     QStringLiteral("Solution Report - plan (2)"), QStringLiteral("Solution Report - plan (3)"),
                                     QStringLiteral("TAVRO Graph - plan")}));
        QVERIFY2(again.contains(QStringLiteral("Solution Report - plan (2)")), qPrintable(again.join(u'|')));
    }

    // Elapsed Runtime is the last run's time, standing still once the run ends: nothing has run
    // right after start-up, and the status window opened half a minute after a short solve
    // still shows that solve's time.
    void elapsedIsLastRunsTime() {
        spit(QStringLiteral("prod.tvr"), kProd);
        bool ok = false;
        auto app = start({QStringLiteral("-Oprod.tvr")}, &ok);
        QVERIFY(ok);
        QStringList shown;
        auto look = [&] {
            StatusWindow()->hide();
            StatusWindow()->RefreshAndShow(1);
            shown << StatusWindow()->fieldText(156);
        };
        run(*app, {[&] { CSolverStatusDlg::SetClockOffset(3); look(); },
                   [&] { key(activeView(), Qt::Key_S); shown << StatusWindow()->fieldText(156); },
                   [&] { CSolverStatusDlg::SetClockOffset(33); look(); snap(StatusWindow(), QStringLiteral("later")); }});
        CSolverStatusDlg::SetClockOffset(0);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0], QStringLiteral("00:00:00"));
        QVERIFY2(shown[1].startsWith(QStringLiteral("00:00:0")), qPrintable(shown[1]));   // a short solve
        QCOMPARE(shown[2], shown[1]);
    }
};

QTEST_MAIN(TestSolves)
#include "tst_solves.moc"
