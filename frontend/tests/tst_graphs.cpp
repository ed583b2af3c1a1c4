// Graphs of solution values, the matrix picture window, the spreadsheet export dialogs and the
// clipboard copy of a model. Each case opens a small model "plan", solves it where it needs
// values, and drives the command through its dialog.
#include <QApplication>
#include <cfloat>
#include <cmath>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QGraphicsSimpleTextItem>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QToolTip>
#include "model/modtext.h"
#include "exportdlgs.h"
#include "graphs.h"
#include "harness.h"
#include "picture.h"
#include "solve/solver.h"
#include "tavrxl2.h"
#include "vstream.h"

namespace {
// Three products, a work limit and a cap on each: MAKE = 0, 33.333, 0 at the optimum.
const char kPlan[] =
    "SETS:\r\n P / A B C /: PROFIT, HOURS, MAKE, COST;\r\nENDSETS\r\n"
    "MAX = @SUM(P(I): PROFIT(I) * MAKE(I));\r\n"
    "[WORK] @SUM(P(I): HOURS(I) * MAKE(I)) <= 100;\r\n"
    "@FOR(P(I): [LIMIT] MAKE(I) <= 40; [PRICE] COST(I) = 2 * HOURS(I) + MAKE(I));\r\n"
    "DATA:\r\n PROFIT = 20 31 25;\r\n HOURS = 2 3 4;\r\nENDDATA\r\n";
// Ten variables in twelve rows (the objective, one work row, ten caps), one of them nonlinear.
const char kWide[] =
    "SETS:\r\n P / A B C D E F G H I J /: PROFIT, MAKE;\r\nENDSETS\r\n"
    "MIN = @SUM(P(I): PROFIT(I) * MAKE(I));\r\n"
    "[WORK] @SUM(P(I): MAKE(I)) >= 4;\r\n"
    "@FOR(P(I): [CAP] -2.5 * MAKE(I) >= -40);\r\n"
    "[SQ] MAKE(1) * MAKE(2) <= 9;\r\n"
    "DATA:\r\n PROFIT = 1 2 3 4 5 6 7 8 9 10;\r\nENDDATA\r\n";
// Eight products over twelve months: a value for each pair and for each month.
const char kYear[] =
    "SETS:\r\n P / P1 P2 P3 P4 P5 P6 P7 P8 /;\r\n"
    " M / JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC /: OTCOST;\r\n PM(P, M): MAKE;\r\nENDSETS\r\n"
    "MIN = @SUM(PM: MAKE) + @SUM(M: OTCOST);\r\n"
    "@FOR(PM(I, J): MAKE(I, J) >= I + J);\r\n@FOR(M(J): OTCOST(J) >= J);\r\n";
// A row family DEM whose name begins the attribute DEMAND's.
const char kDemand[] =
    "SETS:\r\n P / A B /: DEMAND, X;\r\nENDSETS\r\nMIN = @SUM(P(I): X(I));\r\n"
    "@FOR(P(I): [DEM] X(I) >= DEMAND(I));\r\nDATA:\r\n DEMAND = 3 4;\r\nENDDATA\r\n";
// kBands - 200 variables, each row joining two neighbours.
QByteArray bands() {
    return "SETS:\r\n R /1..200/: X;\r\nENDSETS\r\nMIN = @SUM(R: X);\r\n"
           "@FOR(R(I) | I #LT# 200: [LINK] X(I) + X(I + 1) >= 1);\r\n";
}

// modelDoc - the window of "plan" (solving opens the command window over it).
CTextDoc* modelDoc() {
    for (CTextDoc* d : theApp->documents())
        if (d->kind() == WK_TEXTMODEL) return d;
    return nullptr;
}

void solve() {
    HandModelToEngine(modelDoc());
    int32_t mode = SMGO;
    SOLVER(theApp->workArray(), *theApp->context(), mode, "", 0);
}

CGraphicDoc* graphicWindow(CTAVROApp& app, const QString& title) {
    for (QMdiSubWindow* s : app.mainFrame()->mdiArea()->subWindowList())
        if (auto* g = qobject_cast<CChildFrameGraph*>(s); g && s->windowTitle() == title) return g->doc();
    return nullptr;
}
}  // namespace

class TestGraphs : public FrontendCase {
    Q_OBJECT
    // answerSolution - fills the Solution dialog and presses OK; what the dialog said on the way.
    void answerSolution(std::function<void(CSolutionGraphDlg&)> fill, QStringList* said) {
        answer_ = [fill, said](QDialog& d) {
            if (auto* s = qobject_cast<CSolutionGraphDlg*>(&d)) {
                fill(*s);
                s->setResult(QDialog::Rejected);
                s->accept();
                return s->result();
            }
            if (auto* m = qobject_cast<QMessageBox*>(&d)) { if (said) *said << m->text(); }
            return int(QDialog::Accepted);
        };
    }

    void startPlan(std::unique_ptr<CTAVROApp>& app, const char* text) {
        spit(QStringLiteral("plan.tvr"), text);
        bool ok = false;
        app = start({QStringLiteral("-Oplan.tvr")}, &ok);
        QVERIFY(ok);
    }

private slots:
    // The store takes values within its bounds (the bounds themselves included), doubles its
    // arrays from 64 and its name block from 640, and indexes the names when finished.
    void valueStore() {
        CVStream s;
        QCOMPARE(s.Add("X", 1, 2), 0);                  // not recording
        s.recording = 1;
        s.lower = 0;
        s.upper = 10;
        QCOMPARE(s.Add("LOW", 0, 1), 1);
        QCOMPARE(s.Add("HIGH", 10, 1), 1);
        QCOMPARE(s.Add("BELOW", -1e-9, 1), 1);
        QCOMPARE(s.Add("NAN", std::nan(""), 1), 1);
        QCOMPARE(s.count, 2);
        const QByteArray nine(9, 'N');                  // 10 characters a name with its NUL
        for (int i = 2; i < 64; ++i) QCOMPARE(s.Add(nine.constData(), i % 10, -i), 1);
        QCOMPARE(s.capacity, 64);
        QCOMPARE(s.namesCapacity, 640);
        QCOMPARE(s.namesUsed, 4 + 5 + 62 * 10);
        QCOMPARE(s.Add(nine.constData(), 5, 0), 1);  // the 65th entry
        QCOMPARE(s.capacity, 128);
        QCOMPARE(s.namesCapacity, 640);                // 639 characters in use
        QCOMPARE(s.Add(nine.constData(), 5, 0), 1);
        QCOMPARE(s.namesCapacity, 1280);
        s.Finish();
        QCOMPARE(s.count, 66);
        QCOMPARE(QByteArray(s.nameIndex[0]), QByteArray("LOW"));
        QCOMPARE(QByteArray(s.nameIndex[1]), QByteArray("HIGH"));
        QCOMPARE(QByteArray(s.nameIndex[64]), nine);
        QCOMPARE(s.secondValues[2], -2.0);
        s.Clear();
        QCOMPARE(s.count, 0);
        QCOMPARE(s.recording, 0);
    }

    // A bound that is not a number in full keeps the dialog open with the bound's message;
    // NONE in any case counts as no bound; each opening starts at the name.
    void graphBoundRejected() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QStringList said;
        int result = -1;
        double lower = 0, upper = 0;
        bool nameFocused = false;
        run(*app, {[&] { solve(); },
                   [&] {
                       CSolutionGraphDlg& dlg = SolutionDialogOf(modelDoc());
                       answerSolution([](CSolutionGraphDlg& d) {
                           d.outputGroup()->button(1)->click();
                           d.lowerEdit()->setFocus();
                           d.lowerEdit()->setText(QStringLiteral("5x"));
                       }, &said);
                       result = dlg.DoModal();
                       snap(&dlg, QStringLiteral("dialog"));
                       answerSolution([&nameFocused](CSolutionGraphDlg& d) {
                           QWidget* w = d.focusWidget();
                           nameFocused = w && (w == d.nameBox() || w == d.nameBox()->lineEdit());
                           d.lowerEdit()->setText(QStringLiteral("NONE"));
                           d.upperEdit()->setText(QStringLiteral("1e3x"));
                       }, &said);
                       dlg.DoModal();
                       answerSolution([](CSolutionGraphDlg& d) {
                           d.lowerEdit()->setText(QStringLiteral("NONE"));
                           d.upperEdit()->setText(QString());
                       }, &said);
                       dlg.DoModal();
                       lower = dlg.lowerBound;
                       upper = dlg.upperBound;
                   }});
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(said, (QStringList{QStringLiteral("Input a number or 'None' for a lower bound."),
                                    QStringLiteral("Input a number or 'None' for an upper bound.")}));
        QCOMPARE(lower, -DBL_MAX);
        QCOMPARE(upper, DBL_MAX);
        QVERIFY(nameFocused);   // opened again, the dialog starts at the name
    }

    // A name typed that begins another (DEM, before DEMAND) stays as typed: the names that
    // start with it are offered in a list, never written into the field; OK reports DEM's rows.
    void solutionNameAsTyped() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kDemand);
        QString typed, name, report;
        run(*app, {[&] { solve(); },
                   [&] {
                       answer_ = [&](QDialog& d) {
                           auto* s = qobject_cast<CSolutionGraphDlg*>(&d);
                           if (!s) return int(QDialog::Accepted);
                           s->show();
                           QTest::keyClicks(s->nameBox()->lineEdit(), QStringLiteral("DEM"));
                           typed = s->nameBox()->currentText();
                           snap(s, QStringLiteral("typed"));
                           s->accept();
                           return s->result();
                       };
                       OnSolution(modelDoc());
                       name = SolutionDialogOf(modelDoc()).name;
                       report = app->activeTextView()->toPlainText();
                       snap(app->mainFrame(), QStringLiteral("report"));
                   }});
        QCOMPARE(typed, QStringLiteral("DEM"));
        QCOMPARE(name, QStringLiteral("DEM"));
        QVERIFY2(report.contains(QStringLiteral("DEM( A)")) && !report.contains(QStringLiteral("DEMAND")), qPrintable(report));
        QVERIFY(errors_.empty());
    }

    // Solution as a bar graph of MAKE opens "TAVRO Graph - plan" with one bar per value and the
    // names as labels; a lower bound of 1 leaves out the zeros; a name that matches nothing
    // opens no window and says nothing.
    void barGraphWindow() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QStringList titles, labels;
        QString report, reportTitle;
        QSize copied;
        int values = 0, bounded = 0;
        bool drawn = false;
        run(*app, {[&] { solve(); },
                   [&] {
                       answerSolution([](CSolutionGraphDlg& d) {
                           d.outputGroup()->button(1)->click();
                           d.typeGroup()->button(0)->click();
                           d.nameBox()->setEditText(QStringLiteral("MAKE"));
                           d.headerEdit()->setText(QStringLiteral("Units to make"));
                       }, nullptr);
                       OnSolution(modelDoc());
                       CGraphicDoc* g = graphicWindow(*app, QStringLiteral("TAVRO Graph - plan"));
                       QVERIFY(g);
                       g->frame->resize(560, 400);
                       QTest::qWait(50);
                       CGraph* c = g->view->graph;
                       values = c->valueCount;
                       for (int i = 0; i < c->xLabelCount; ++i) labels << QString::fromLatin1(c->xLabels[i]);
                       auto* chart = g->view->findChild<QChartView*>();
                       drawn = chart && chart->chart() && !chart->chart()->series().isEmpty();
                       snap(g->frame, QStringLiteral("bar"));
                       snap(app->mainFrame(), QStringLiteral("main"));
                       QApplication::clipboard()->clear();
                       app->RunIdle();   // the commands' states follow the graph window
                       app->action(graphcmd::Copy)->trigger();
                       copied = QApplication::clipboard()->image().size();
                   },
                   [&] {
                       answerSolution([](CSolutionGraphDlg& d) {
                           d.typeGroup()->button(2)->click();
                           d.lowerEdit()->setText(QStringLiteral("1"));
                       }, nullptr);
                       OnSolution(modelDoc());
                       CGraphicDoc* g = qobject_cast<CChildFrameGraph*>(app->mainFrame()->mdiArea()->activeSubWindow())->doc();
                       bounded = g->view->graph->valueCount;
                       snap(g->frame, QStringLiteral("pie"));
                   },
                   [&] {
                       answerSolution([](CSolutionGraphDlg& d) { d.nameBox()->setEditText(QStringLiteral("NOSUCH")); },
                                      nullptr);
                       OnSolution(modelDoc());
                       titles = childTitles(*app);
                   },
                   [&] {
                       answerSolution([](CSolutionGraphDlg& d) {
                           d.outputGroup()->button(0)->click();
                           d.nameBox()->setEditText(QStringLiteral("MAKE"));
                           d.headerEdit()->clear();          // a header gives the values-only form
                       }, nullptr);
                       OnSolution(modelDoc());
                       report = app->activeTextView()->toPlainText();
                       reportTitle = app->activeTextView()->doc()->title();
                   }});
        QVERIFY(drawn);
        QCOMPARE(values, 3);
        QCOMPARE(labels, (QStringList{QStringLiteral("MAKE( A)"), QStringLiteral("MAKE( B)"), QStringLiteral("MAKE( C)")}));
        QCOMPARE(bounded, 1);
        QCOMPARE(titles.filter(QStringLiteral("TAVRO Graph - plan")),
                 (QStringList{QStringLiteral("TAVRO Graph - plan"), QStringLiteral("TAVRO Graph - plan (2)")}));
        QVERIFY(copied.width() > 400 && copied.height() > 300);
        QCOMPARE(reportTitle, QStringLiteral("Solution Report - plan"));
        QVERIFY(report.contains(QRegularExpression(QStringLiteral("MAKE\\( B\\) +33.33333"))));
        QVERIFY(!report.contains(QStringLiteral("WORK")));
        QVERIFY(errors_.empty());
    }

    // Picture draws the generated matrix: blue for positive, red for negative, black for the
    // nonlinear entries; zoom in and out follow the cell under the menu point; below 200 pixels
    // the window says it is too small.
    void matrixPicture() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kWide);
        QList<int> full, in, out, scrolled, dragged;
        bool blue = false, red = false, black = false, small = false, zoomOutAtAll = true;
        run(*app, {[&] {
            OnPicture(modelDoc());
            CGraphicDoc* g = graphicWindow(*app, QStringLiteral("TAVRO Matrix Picture - plan"));
            QVERIFY(g);
            g->frame->resize(700, 520);
            CGraphicView* v = g->view;
            v->OnDraw();
            full = {v->rowCount, v->colCount};
            const QImage img = v->image();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb p = img.pixel(x, y) & 0xffffff;
                    blue |= p == 0x0000ff;
                    red |= p == 0xff0000;
                    black |= p == 0 && v->plotRect().adjusted(2, 2, -2, -2).contains(x, y);
                }
            snap(g->frame, QStringLiteral("all"));
            v->menuPoint = v->plotRect().center();
            zoomOutAtAll = v->menuEnabled(ID_ZOOM_OUT);
            v->OnCommand(ID_ZOOM_IN);
            in = {v->firstRow, v->lastRow, v->firstCol, v->lastCol};
            snap(g->frame, QStringLiteral("zoomin"));
            v->menuPoint = v->plotRect().center();
            v->OnCommand(ID_ZOOM_OUT);
            out = {v->firstRow, v->lastRow, v->firstCol, v->lastCol};
            const int vBefore = v->scrollBar(true)->value(), hBefore = v->scrollBar(false)->value();
            v->Scroll(false, QAbstractSlider::SliderSingleStepAdd);
            scrolled = {v->firstCol, v->lastCol, v->scrollBar(false)->value() - hBefore,
                        v->scrollBar(true)->value() - vBefore};
            v->OnCommand(ID_VIEW_ALL);
            const QRect p = v->plotRect();               // a drag over the upper-left quarter
            QTest::mousePress(v, Qt::LeftButton, {}, p.topLeft() + QPoint(2, 2));
            QTest::mouseMove(v, p.center());
            QTest::mouseRelease(v, Qt::LeftButton, {}, p.center());
            dragged = {v->firstRow, v->lastRow, v->firstCol, v->lastCol};
            snap(g->frame, QStringLiteral("dragged"));
            g->frame->resize(180, 300);
            v->OnDraw();
            small = v->tooSmall();
            snap(g->frame, QStringLiteral("small"));
        }});
        QCOMPARE(full, (QList<int>{13, 10}));
        QVERIFY(blue && red && black);
        QVERIFY(!zoomOutAtAll);
        QCOMPARE(in, (QList<int>{4, 9, 4, 7}));   // 6 of 13 rows, 4 of 10 columns around cell (7, 6)
        QCOMPARE(out, (QList<int>{2, 11, 3, 8})); // then 10 rows and 6 columns around (7, 6)
        QCOMPARE(scrolled, (QList<int>{4, 9, 1, 0}));  // one column on: only the horizontal thumb moves
        QCOMPARE(dragged, (QList<int>{1, 7, 1, 6}));
        QVERIFY(small);
    }

    // Bars are labelled by the indices that tell them apart: level when they fit, upright in a
    // smaller font when there are many bars, never cut down to nothing; the axis names what they
    // are of; the full name and the value are the tooltip's.
    void barLabelsTellBarsApart() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kYear);
        struct Axis { QStringList labels; qreal angle; QString tip, title; };
        QMap<QString, Axis> axes;
        auto graph = [&](const QString& name) {
            answerSolution([name](CSolutionGraphDlg& d) {
                d.outputGroup()->button(1)->click();
                d.typeGroup()->button(0)->click();
                d.nameBox()->setEditText(name);
            }, nullptr);
            OnSolution(modelDoc());
            auto* f = qobject_cast<CChildFrameGraph*>(app->mainFrame()->mdiArea()->activeSubWindow());
            QVERIFY(f);
            f->resize(1000, 600);
            QTest::qWait(50);
            auto* view = f->doc()->view->findChild<QChartView*>();
            auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
            QVERIFY(axis);
            QStringList shown;
            qreal angle = 0;
            QString title = axis->isTitleVisible() ? axis->titleText() : QString();
            if (axis->labelsVisible()) shown = axis->categories();
            for (QGraphicsItem* i : view->chart()->childItems())   // labels the chart draws upright, and the title under them
                if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(i); t && t->isVisible()) {
                    QVERIFY(t->sceneBoundingRect().top() >= view->chart()->plotArea().bottom());
                    if (t->rotation() == 0) {
                        title = t->text();
                        QVERIFY(t->sceneBoundingRect().bottom() <= view->chart()->rect().bottom());
                        continue;
                    }
                    shown << t->text();
                    angle = t->rotation();
                }
            // the mouse halfway up the seventh bar, then a tooltip asked for there, as a person resting on it
            auto* bars = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
            QVERIFY(bars);
            const QPoint at = view->mapFromScene(view->chart()->mapToScene(
                view->chart()->mapToPosition(QPointF(6, bars->barSets().value(0)->at(6) / 2), bars)));
            QToolTip::hideText();
            QTest::mouseMove(view->viewport(), at + QPoint(0, 40));
            QTest::mouseMove(view->viewport(), at);
            QHelpEvent ask(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &ask);
            QTest::qWait(500);   // past the time a tooltip asked to hide takes to go
            axes[name] = {shown, angle, QToolTip::isVisible() ? QToolTip::text() : QString(), title};
            snap(f, name);
        };
        run(*app, {[&] { solve(); }, [&] { graph(QStringLiteral("OTCOST")); }, [&] { graph(QStringLiteral("MAKE")); }});
        const QStringList months = QStringLiteral("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC").split(QLatin1Char(' '));
        QCOMPARE(axes[QStringLiteral("OTCOST")].labels, months);
        QCOMPARE(axes[QStringLiteral("OTCOST")].angle, 0.0);
        QCOMPARE(axes[QStringLiteral("OTCOST")].tip, QStringLiteral("OTCOST( JUL): 7"));
        QCOMPARE(axes[QStringLiteral("MAKE")].tip, QStringLiteral("MAKE( P1, JUL): 8"));
        QCOMPARE(axes[QStringLiteral("OTCOST")].title, QStringLiteral("OTCOST"));
        QCOMPARE(axes[QStringLiteral("MAKE")].title, QStringLiteral("MAKE"));
        const Axis make = axes[QStringLiteral("MAKE")];
        QCOMPARE(make.labels.size(), 96);
        QCOMPARE(make.angle, -90.0);
        for (int i = 0; i < 96; ++i)
            QCOMPARE(make.labels[i], QStringLiteral("P%1, %2").arg(i / 12 + 1).arg(months[i % 12]));
    }

    // What puts something into a text or saves it is offered in a text window, not in a graph
    // window, and Save As not without a window.
    void graphWindowCommands() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QList<QList<bool>> states;
        auto look = [&] {
            app->RunIdle();
            QMenu* paste = app->mainFrame()->findChild<QMenu*>(QStringLiteral("PasteFunctionMenu"));
            states << QList<bool>{app->action(ID_FILE_SAVE_AS)->isEnabled(), app->action(ID_INSERT_OBJECT)->isEnabled(),
                                  paste && paste->menuAction()->isEnabled()};
        };
        run(*app, {[&] { solve(); },
                   [&] { app->mainFrame()->ActivateChild(modelDoc()->frame()); look(); },
                   [&] {
                       answerSolution([](CSolutionGraphDlg& d) {
                           d.outputGroup()->button(1)->click();
                           d.nameBox()->setEditText(QStringLiteral("MAKE"));
                       }, nullptr);
                       OnSolution(modelDoc());
                       look();
                       snap(app->mainFrame(), QStringLiteral("graph"));
                   },
                   [&] {
                       modelDoc()->SetModified(false);
                       app->mainFrame()->OnCloseAll();
                       look();
                   }});
        QCOMPARE(states, (QList<QList<bool>>{{true, true, true}, {false, false, false}, {false, false, false}}));
    }

    // Zoomed into a 200 x 200 matrix, the variable names are as large as the row names.
    void pictureNamesMatchRows() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, bands().constData());
        int rows = 0, vars = 0, allVars = -1;
        run(*app, {[&] {
            OnPicture(modelDoc());
            CGraphicDoc* g = graphicWindow(*app, QStringLiteral("TAVRO Matrix Picture - plan"));
            QVERIFY(g);
            g->frame->resize(1000, 720);
            CGraphicView* v = g->view;
            v->OnDraw();
            allVars = v->varNamePixels;
            snap(g->frame, QStringLiteral("all"));
            v->firstRow = 101; v->lastRow = 140;
            v->firstCol = 101; v->lastCol = 140;
            v->OnDraw();
            rows = v->rowNamePixels;
            vars = v->varNamePixels;
            snap(g->frame, QStringLiteral("zoomed"));
        }});
        QCOMPARE(allVars, 0);          // a cell of a few pixels has no room for a name
        QVERIFY2(rows >= 10, qPrintable(QString::number(rows)));
        QCOMPARE(vars, rows);
    }

    // A maximising model's objective row keeps the signs of the model text.
    void maximisingSigns() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QList<double> objective;
        run(*app, {[&] {
            OnPicture(modelDoc());
            CGraphicView* v = graphicWindow(*app, QStringLiteral("TAVRO Matrix Picture - plan"))->view;
            for (size_t k = 0; k < v->rowIndex.size(); ++k)
                if (v->rowIndex[k] == 1) objective << v->coef[k];
            snap(v->doc()->frame, QStringLiteral("picture"));
        }});
        QCOMPARE(objective, (QList<double>{20, 31, 25}));
    }

    // A graphic window that is being drawn refuses to close; once drawn it closes.
    void closeWhileDrawingRefused() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kWide);
        bool openDuring = false, tried = false, goneAfter = false;
        run(*app, {[&] {
            OnPicture(modelDoc());
            CGraphicDoc* g = graphicWindow(*app, QStringLiteral("TAVRO Matrix Picture - plan"));
            QVERIFY(g);
            QPointer<QMdiSubWindow> frame = g->frame;
            QTimer::singleShot(0, [&, frame] { tried = true; frame->close(); });
            g->view->OnDraw();                       // pumps events: the close arrives while it draws
            openDuring = frame && frame->isVisible();
            frame->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            goneAfter = !frame;
        }});
        QVERIFY(tried);
        QVERIFY(openDuring);
        QVERIFY(goneAfter);
    }

    // The direct export dialog lists the workbook's range names, edits the links (adding a
    // duplicate, an unusable link or deleting a missing one only beeps), and on OK the links
    // go to the engine, which writes the values into the workbook.
    void exportLinks() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QFile::copy(QStringLiteral(TAVRO_SOURCE_DIR "/tests/e2e/data/ole_io.plan.xlsx.in"), QStringLiteral("out.xlsx"));
        QFile::setPermissions(QStringLiteral("out.xlsx"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QStringList ranges, afterAdd, afterDelete, selected, kept, titles, labels;
        int beeps = 0;
        run(*app, {[&] { solve(); },
                   [&] {
                       answer_ = [&](QDialog& d) {
                           auto* x = qobject_cast<COleExcelExportDlg*>(&d);
                           if (!x) return int(QDialog::Rejected);
                           for (QLabel* l : x->findChildren<QLabel*>()) labels << l->text();
                           x->workbookEdit()->setText(QStringLiteral("out.xlsx"));
                           x->FillRangeNames();
                           for (int i = 0; i < x->rangeBox()->count(); ++i) ranges << x->rangeBox()->itemText(i);
                           const int before = ExportBeeps();
                           auto add = [x](const QString& v, const QString& r) {
                               x->variableBox()->setEditText(v);
                               x->rangeBox()->setEditText(r);
                               x->OnAdd();
                           };
                           add(QStringLiteral(" cost"), QStringLiteral("out1 "));
                           add(QStringLiteral("COST"), QStringLiteral("OUT1"));          // duplicate
                           add(QStringLiteral("MAKE"), QStringLiteral("A->B"));          // unusable
                           add(QStringLiteral("make"), QStringLiteral("ship"));
                           for (int i = 0; i < x->linkBox()->count(); ++i) afterAdd << x->linkBox()->item(i)->text();
                           x->linkBox()->setCurrentRow(0);
                           selected = {x->variableBox()->currentText(), x->rangeBox()->currentText()};
                           x->OnDelete();
                           x->OnDelete();                                                 // no longer there
                           for (int i = 0; i < x->linkBox()->count(); ++i) afterDelete << x->linkBox()->item(i)->text();
                           beeps = ExportBeeps() - before;
                           snap(x, QStringLiteral("dialog"));
                           x->accept();
                           return x->result();
                       };
                       OnOleExcelExport(modelDoc());
                       kept = ExportSettingsOf(modelDoc()).links.ranges;
                       titles = childTitles(*app);
                   }});
        QVERIFY(ranges.contains(QStringLiteral("SHIP")) && ranges.contains(QStringLiteral("CAP")));
        QVERIFY2(labels.contains(QStringLiteral("Spreadsheet (.xlsx):")), qPrintable(labels.join(QLatin1Char('|'))));   // what it writes
        QCOMPARE(afterAdd, (QStringList{QStringLiteral("COST -> OUT1"), QStringLiteral("MAKE -> SHIP")}));
        QCOMPARE(selected, (QStringList{QStringLiteral("COST"), QStringLiteral("OUT1")}));
        QCOMPARE(afterDelete, QStringList{QStringLiteral("MAKE -> SHIP")});
        QCOMPARE(beeps, 3);
        QCOMPARE(kept, QStringList{QStringLiteral("SHIP")});
        QVERIFY(titles.contains(QStringLiteral("Export Summary Report - plan")));
        // the values of MAKE are in the workbook now
        intptr_t link = 0;
        QVERIFY(XLXINIT(&link));
        QVERIFY(XLXOPENFILE(&link, "out.xlsx"));
        double v[3] = {};
        int32_t cap = 3, count = 0, found = 0, more = 0;
        XLXRANGEREAD(&link, "SHIP", v, &cap, &count, &found, &more);
        XLXEXIT(&link);
        QCOMPARE(count, 3);
        QCOMPARE(v[0], 0.0);
        QVERIFY(std::abs(v[1] - 100.0 / 3) < 1e-6);
        QCOMPARE(v[2], 0.0);
    }

    // An export before the model is solved warns that the values are not the model's solution
    // (message 92, before anything the export itself says); after a solve there is no warning.
    void exportWarnsOfStaleSolution() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QFile::copy(QStringLiteral(TAVRO_SOURCE_DIR "/tests/e2e/data/ole_io.plan.xlsx.in"), QStringLiteral("stale.xlsx"));
        QFile::setPermissions(QStringLiteral("stale.xlsx"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QList<QList<int>> said;
        auto exportMake = [&] {
            errors_.clear();
            answer_ = [](QDialog& d) {
                auto* x = qobject_cast<COleExcelExportDlg*>(&d);
                if (!x) return int(QDialog::Rejected);
                x->workbookEdit()->setText(QStringLiteral("stale.xlsx"));
                x->variableBox()->setEditText(QStringLiteral("MAKE"));
                x->rangeBox()->setEditText(QStringLiteral("SHIP"));
                x->OnAdd();
                x->accept();
                return x->result();
            };
            OnOleExcelExport(modelDoc());
            QList<int> numbers;
            for (const auto& e : errors_) numbers << e.number;
            said << numbers;
        };
        run(*app, {exportMake, [&] { solve(); }, exportMake});
        QCOMPARE(said.size(), 2);
        QVERIFY(!said[0].isEmpty());
        QCOMPARE(said[0].first(), 92);
        QVERIFY(!said[1].contains(92));
    }

    // A workbook whose range names take more than 1024 bytes still lists every one.
    void manyRangeNames() {
        QFile::copy(QStringLiteral(TAVRO_SOURCE_DIR "/frontend/tests/manynames.xlsx"), QStringLiteral("many.xlsx"));
        COleExcelExportDlg dlg;
        dlg.workbookEdit()->setText(QStringLiteral("many.xlsx"));
        dlg.FillRangeNames();
        QCOMPARE(dlg.rangeBox()->count(), 80);                  // 80 names: 1,760 bytes with their NULs
        QCOMPARE(dlg.rangeBox()->itemText(79), QStringLiteral("RANGE_NAME_NUMBER_080"));
        QCOMPARE(dlg.rangeBox()->currentText(), QStringLiteral("RANGE_NAME_NUMBER_001"));
        dlg.workbookEdit()->setText(QStringLiteral("missing.xlsx"));
        dlg.FillRangeNames();
        QCOMPARE(dlg.rangeBox()->count(), 0);
    }

    // The packed form: names back to back with cumulative ends; an empty list packs nothing;
    // OK with no links leaves the document without links and the export says why.
    void packedLinks() {
        CExportList l;
        l.variables = {QStringLiteral("COST"), QStringLiteral("X")};
        l.ranges = {QStringLiteral("OUT1"), QStringLiteral("R12")};
        char *vc = nullptr, *rc = nullptr;
        int32_t *ve = nullptr, *re = nullptr;
        QVERIFY(l.Pack(vc, ve, rc, re));
        QCOMPARE(QByteArray(vc, ve[1]), QByteArray("COSTX"));
        QCOMPARE(QByteArray(rc, re[1]), QByteArray("OUT1R12"));
        QCOMPARE(ve[0], 4);
        QCOMPARE(re[0], 4);
        std::free(vc); std::free(ve); std::free(rc); std::free(re);
        QVERIFY(!CExportList().Pack(vc, ve, rc, re));
        QVERIFY(!vc && !ve && !rc && !re);
        QString v = QStringLiteral(" x "), r = QStringLiteral("r1");
        QCOMPARE(CExportList::FormatLink(v, r), QStringLiteral("X -> R1"));
        QString bad = QStringLiteral("A->B");
        QVERIFY(CExportList::FormatLink(v, bad).isEmpty());

        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QStringList links;
        run(*app, {[&] {
            answer_ = [](QDialog& d) {
                auto* x = qobject_cast<COleExcelExportDlg*>(&d);
                if (!x) return int(QDialog::Rejected);
                x->workbookEdit()->setText(QStringLiteral("out.xlsx"));
                x->accept();
                return x->result();
            };
            OnOleExcelExport(modelDoc());
        },
        [&] {
            answer_ = [](QDialog& d) {
                auto* x = qobject_cast<CExportFileDlg*>(&d);
                if (!x) return int(QDialog::Rejected);
                x->outputEdit()->setText(QStringLiteral("new.xlsx"));
                x->variableBox()->setEditText(QStringLiteral("make"));
                x->rangeEdit()->setText(QStringLiteral("ship"));
                x->OnAdd();
                x->accept();
                return x->result();
            };
            OnExportFile(modelDoc());
            links = ExportSettingsOf(modelDoc()).fileLinks.variables;
        }});
        QCOMPARE(errors_.size(), size_t(2));
        QCOMPARE(errors_[0].number, 1014);
        // the engine writes no separate output workbook: the front end refuses the export
        QCOMPARE(links, QStringList{QStringLiteral("MAKE")});
        QCOMPARE(errors_[1].number, 1010);
        QVERIFY(!QFile::exists(QStringLiteral("new.xlsx")));
    }

    // Copy in a model window puts the selected text and the model document's bytes on the
    // clipboard; Insert New Object says that embedding is not available here.
    void copyAndInsertObject() {
        std::unique_ptr<CTAVROApp> app;
        startPlan(app, kPlan);
        QString text, said;
        QByteArray bytes;
        run(*app, {[&] {
            answer_ = [&](QDialog& d) {
                if (auto* m = qobject_cast<QMessageBox*>(&d)) said = m->text();
                return int(QDialog::Accepted);
            };
            app->activeTextView()->selectAll();
            app->RunIdle();   // Copy needs a selection
            app->action(graphcmd::Copy)->trigger();
            const QMimeData* m = QApplication::clipboard()->mimeData();
            text = m->text();
            bytes = m->data(QString::fromLatin1(kModelMimeType));
            app->action(graphcmd::InsertObject)->trigger();
        }});
        QVERIFY(text.startsWith(QStringLiteral("SETS:\n P / A B C /")));
        QVERIFY(bytes.startsWith(QByteArray("\xEC\x8B\x01\x00{\\rtf1", 10)));
        QVERIFY(bytes.contains("MAX = @SUM(P(I): PROFIT(I) * MAKE(I));\\par"));
        QCOMPARE(said, QStringLiteral("Embedding objects is not supported on this platform."));
    }
};

QTEST_MAIN(TestGraphs)
#include "tst_graphs.moc"
