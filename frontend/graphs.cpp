// Graphs of solution values: the Solution dialog and command, the graphic document and frame,
// and CGraph over the charting kit. The kit (gskit below) keeps the calling order and the -1
// failure convention of a charting server and draws with Qt Charts.
#include "graphs.h"
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMap>
#include <QMdiArea>
#include <QMessageBox>
#include <QPainter>
#include <QPieSeries>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include "app.h"
#include "core/hostcb.h"
#include "core/link.h"
#include "model/modtext.h"
#include "dialogs.h"
#include "mainframe.h"
#include "modelcmds.h"
#include "picture.h"
#include "solve/solver.h"
#include "textdoc.h"
#include "vstream.h"

// ---------------------------------------------------------------------------------------------
// gskit - the charting kit: a server, a chart definition that the calls fill in, and the charts
// it draws (each a QChartView in a host window), by handle.
namespace gskit {
namespace {
// Everything the Set calls store between BeginDefinition and Draw; Draw reads it to build the
// chart, so only one chart can be defined at a time.
struct Definition {
    QString title, second, third;
    QStringList xLabels, legend;
    QVector<double> values;
    int type = 0, style = 0;            // 4 bar, 13 line, 2 pie; the style word
    int fontSize = 8;
    bool open = false;
};
// The single shared definition: each BeginDefinition resets it and opens it, and each successful
// Draw closes it, so a Set call outside that span returns -1.
Definition def;
// Opens minus closes; BeginDefinition refuses to start while this is zero, which ties every chart
// to an open server.
int servers = 0;
// A chart's handle is its index here, and entries are never removed, so handles stay valid
// numbers; the QPointer goes null when its view is destroyed, and every call that takes a handle
// checks for that.
std::vector<QPointer<QChartView>> charts;

// A null pointer gives an empty string, so optional texts such as the third text can be passed as
// null.
QString text(const char* s) { return s ? QString::fromLocal8Bit(s) : QString(); }

// distinctParts - what tells the labels apart: when every one is the same name with its
// indices, as MAKE( P1, JAN), only the indices, P1, JAN; otherwise the labels as they are.
QStringList distinctParts(const QStringList& labels) {
    // With fewer than two labels there is nothing to compare, so the list comes back unchanged.
    if (labels.size() < 2) return labels;
    const int open = labels.first().indexOf(QLatin1Char('('));
    if (open < 0) return labels;
    // The head keeps the '(' so that every label must start with exactly the same name and
    // bracket, e.g. "MAKE(".
    const QString head = labels.first().left(open + 1);
    QStringList parts;
    for (const QString& l : labels) {
        // One label that does not match gives up on the whole list; for "MAKE( P1, JAN)" the head
        // is 5 characters long, mid(5, 14 - 5 - 1) is " P1, JAN", and trimming leaves "P1, JAN".
        if (!l.startsWith(head) || !l.endsWith(QLatin1Char(')'))) return labels;
        parts << l.mid(head.size(), l.size() - head.size() - 1).trimmed();
    }
    return parts;
}

// commonName - the name that every label shares, as MAKE of MAKE( P1, JAN); empty when they
// share none.
QString commonName(const QStringList& labels) {
    // When distinctParts hands back the labels unchanged, which includes a single label, the
    // labels share no name and the result is empty.
    if (labels.isEmpty() || distinctParts(labels) == labels) return QString();
    return labels.first().left(labels.first().indexOf(QLatin1Char('('))).trimmed();
}

// nameUnderMouse - the chart's tooltip while the mouse is over a bar or point: its full name
// and its value, shown by the view's own tooltip event, so that it stays up as long as any
// other tooltip does.
void nameUnderMouse(QChart* chart, const QString& name) {
    chart->setToolTip(name);
    // An empty name also takes down a tooltip already on screen, which would otherwise stay up
    // after the mouse has left the bar.
    if (name.isEmpty()) QToolTip::hideText();
}
QString valueTip(const QString& name, double value) {
    // The C locale always writes '.' as the decimal point, and 7 significant digits turn 1234.5678
    // into "1234.568".
    return name + QStringLiteral(": ") + QLocale::c().toString(value, 'g', 7);
}

// FitCategoryLabels - the category labels for a plot of the given width: level on the axis
// when the widest fits its bar; else the chart draws them itself (the axis would cut each to
// "..." in bars this narrow), one under each bar, turned to read upwards in a font no taller
// than a bar is wide, with room kept for them below the plot. A label longer than a quarter of
// the chart's height loses its start, not the end that tells it apart.
void FitCategoryLabels(QChart* chart, QBarCategoryAxis* axis, const QStringList& parts, int pointSize) {
    // With no categories there is nothing to place, and this also avoids dividing by zero for the
    // slot.
    if (parts.isEmpty()) return;
    const QRectF plot = chart->plotArea();
    // The width each bar gets, e.g. a 400 px plot with 10 categories gives 40 px.
    const qreal slot = plot.width() / parts.size();
    QFont f = axis->labelsFont();
    f.setPointSize(pointSize);
    QFontMetricsF fm(f);
    qreal widest = 0;
    for (const QString& p : parts) widest = std::max(widest, fm.horizontalAdvance(p));
    // The function runs again each time the plot area changes, so the upright items drawn last
    // time, marked by data 0, are removed first.
    for (QGraphicsItem* i : chart->childItems())
        if (i->data(0).toString() == QLatin1String("upright")) delete i;
    // Labels stay level only with 8 px to spare, e.g. a 30 px widest label fits a 40 px slot and a
    // 35 px label does not.
    const bool level = widest <= slot - 8;
    axis->setLabelsFont(f);
    axis->setLabelsVisible(level);
    axis->setTitleVisible(level);   // under upright labels the chart writes the title itself
    QMargins m = chart->margins();
    if (level) {
        // Margins are set only when they differ, because a new margin changes the plot area and
        // calls this function again.
        if (m.bottom() != 20) chart->setMargins(QMargins(m.left(), m.top(), m.right(), 20));
        return;
    }
    // Upright labels get 80% of the slot as their pixel height, at least 6 px and no more than the
    // current font's, e.g. a 10 px slot gives 8 px.
    const int px = std::clamp(int(slot * 0.8), 6, QFontInfo(f).pixelSize());
    f.setPixelSize(px);
    fm = QFontMetricsF(f);
    // A quarter of the chart's height, but never less than three lines of text, e.g. 100 px for a
    // chart 400 px high.
    const qreal room = std::max<qreal>(chart->size().height() / 4, fm.height() * 3);
    qreal longest = 0;
    QStringList shown;
    for (const QString& p : parts) {
        // Eliding on the left keeps the end of each label, which is where the indices that tell
        // them apart are.
        shown << (fm.horizontalAdvance(p) > room ? fm.elidedText(p, Qt::ElideLeft, room) : p);
        longest = std::max(longest, fm.horizontalAdvance(shown.last()));
    }
    QFontMetricsF tm(axis->titleFont());
    const QString title = axis->titleText();
    // The bottom margin holds the longest upright label plus 12 px, and the title's line plus 4 px
    // when there is one, e.g. 90 + 12 = 102 px with no title.
    const int bottom = int(longest) + 12 + (title.isEmpty() ? 0 : int(tm.height()) + 4);
    if (m.bottom() != bottom) chart->setMargins(QMargins(m.left(), m.top(), m.right(), bottom));
    if (!title.isEmpty()) {
        auto* t = new QGraphicsSimpleTextItem(title, chart);
        t->setData(0, QStringLiteral("upright"));
        t->setFont(axis->titleFont());
        t->setBrush(axis->titleBrush());
        // The title is centred under the plot, below the longest upright label.
        t->setPos(plot.center().x() - tm.horizontalAdvance(title) / 2, plot.bottom() + 10 + longest);
    }
    for (int i = 0; i < shown.size(); ++i) {
        auto* t = new QGraphicsSimpleTextItem(shown[i], chart);
        t->setData(0, QStringLiteral("upright"));
        t->setFont(f);
        t->setBrush(axis->labelsBrush());
        const qreal w = fm.horizontalAdvance(shown[i]);
        // Turned by -90 degrees about its origin, the text runs upwards from its position, so y =
        // bottom + 6 + w makes it end 6 px below the plot, and subtracting half the font height
        // centres it on the middle of its slot.
        t->setPos(plot.left() + (i + 0.5) * slot - fm.height() / 2, plot.bottom() + 6 + w);
        t->setRotation(-90);
    }
}
// The caller must give n valid pointers; each one is converted with text, so a null entry becomes
// an empty string.
QStringList texts(int n, char* const* s) {
    QStringList l;
    for (int i = 0; i < n; ++i) l << text(s[i]);
    return l;
}
}  // namespace

// Only the mode "HC" is accepted and the first argument is ignored; the result is the count of
// open servers, 1 for the first.
int OpenServer(const char*, const char* mode) {
    if (!mode || std::strcmp(mode, "HC") != 0) return -1;
    return ++servers;
}
// The result is the count still open, or -1 when nothing was open.
int CloseServer() { return servers > 0 ? --servers : -1; }
// A null host measures 0 by 0; CreateChart still fails for it, and a real host this small still
// gets a 1 by 1 view from the clamp there.
double HostWidth(QWidget* host) { return host ? host->width() : 0.0; }
double HostHeight(QWidget* host) { return host ? host->height() : 0.0; }
int BeginDefinition() {
    // Starting again also drops any definition that an earlier failing sequence left open.
    if (servers <= 0) return -1;
    def = Definition();
    def.open = true;
    return 0;
}
// CreateChart - an empty chart window in the host at the given place; its handle.
int CreateChart(QWidget* host, double x, double y, double w, double h, double, int, int, const char*) {
    // Only the host, the place and the size are used; the chart's handle comes back, or -1 without
    // a host or an open definition.
    if (!host || !def.open) return -1;
    auto* v = new QChartView(host);
    v->setObjectName(QStringLiteral("GraphChart"));
    v->setRenderHint(QPainter::Antialiasing);
    v->setGeometry(int(x), int(y), std::max(1, int(w)), std::max(1, int(h)));
    v->show();
    charts.push_back(v);
    // The handle is the new view's index, e.g. 2 for the third chart ever made.
    return static_cast<int>(charts.size()) - 1;
}
int SetFonts(int, int, int size) {
    // Only the size is kept; it becomes the legend font, and three points more makes the title
    // font.
    if (!def.open || size <= 0) return -1;
    def.fontSize = size;
    return 0;
}
// Only accepts or refuses: axes 0 to 3 are accepted while a definition is open, and nothing is
// stored.
int SetAxisLine(int axis, int, const void*, int) { return def.open && axis >= 0 && axis <= 3 ? 0 : -1; }
int SetOptions(int, int, const void*, int, int, int, int) { return def.open ? 0 : -1; }
int SetTitle(const char* t) { if (!def.open) return -1; def.title = text(t); return 0; }
int SetSecondText(const char* t) { if (!def.open) return -1; def.second = text(t); return 0; }
int SetThirdText(const char* t) { if (!def.open) return -1; def.third = text(t); return 0; }
// A count of zero is accepted and gives no labels, which Draw treats as no labels at all.
int SetXLabels(int n, char* const* t) { if (!def.open || n < 0) return -1; def.xLabels = texts(n, t); return 0; }
int SetLegend(int n, char* const* t) { if (!def.open || n < 0) return -1; def.legend = texts(n, t); return 0; }
int SetData(int n, int, const double* v) {
    // The n values are copied, so the caller's array need not outlive the call.
    if (!def.open || n <= 0 || !v) return -1;
    def.values = QVector<double>(v, v + n);
    return 0;
}
int SetType(int type, int style, int) {
    // Only the three chart types Draw knows are accepted; anything else leaves the definition as
    // it was.
    if (!def.open || (type != 4 && type != 13 && type != 2)) return -1;
    def.type = type;
    def.style = style;
    return 0;
}
// Draw - builds the defined chart into the chart made last.
int Draw() {
    // Drawing needs an open definition, a chart made since the kit started whose view still
    // exists, and at least one value.
    if (!def.open || charts.empty() || !charts.back() || def.values.isEmpty()) return -1;
    QChartView* view = charts.back();
    auto* chart = new QChart;
    QString title = def.title;
    // A blank second text, such as the single space CGraph sends, adds no second title line.
    if (!def.second.trimmed().isEmpty()) title += QLatin1Char('\n') + def.second;
    chart->setTitle(title);
    QFont tf = chart->titleFont();
    // The title is bold and three points larger than the kit's font size, e.g. 11 for 8.
    tf.setPointSize(def.fontSize + 3);
    tf.setBold(true);
    chart->setTitleFont(tf);
    const int n = static_cast<int>(def.values.size());
    QStringList cats;
    // Each value gets its label, or its 1-based number where labels run out, e.g. three values and
    // one label give "A", "2", "3".
    for (int i = 0; i < n; ++i) cats << (i < def.xLabels.size() ? def.xLabels[i] : QString::number(i + 1));
    // Only the first legend text names the series.
    const QString series = def.legend.isEmpty() ? QString() : def.legend.first();
    if (def.type == 2) {
        auto* pie = new QPieSeries;
        for (int i = 0; i < n; ++i) {
            // A pie slice cannot be negative, so each value goes in as its absolute value, e.g. -3
            // becomes a slice of 3.
            QPieSlice* s = pie->append(def.xLabels.isEmpty() ? QString() : cats[i], std::abs(def.values[i]));
            s->setLabelVisible(!def.xLabels.isEmpty());
        }
        chart->addSeries(pie);
        chart->legend()->setVisible(false);   // a pie names its slices itself
    } else {
        auto* axisX = new QBarCategoryAxis;
        axisX->append(cats);
        // With no labels given, the axis would show only the placeholder numbers, so its labels
        // are hidden.
        axisX->setLabelsVisible(!def.xLabels.isEmpty());
        if (!def.xLabels.isEmpty()) {
            const QStringList parts = distinctParts(cats);
            // The axis shows the parts that differ, while the hover tips below still use the full
            // names.
            axisX->setCategories(parts);
            axisX->setTitleText(commonName(cats));   // what the bars are of
            const int size = def.fontSize;
            // The labels are fitted again each time the plot area changes, for example when the
            // window is resized; the lambda keeps its own copies of the parts and the font size.
            QObject::connect(chart, &QChart::plotAreaChanged, axisX,
                             [axisX, parts, chart, size] { FitCategoryLabels(chart, axisX, parts, size); });
        }
        auto* axisY = new QValueAxis;
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        double lo = 0, hi = 0;
        // Both ends start at zero, so the axis always includes 0, e.g. values 3 and 7 give 0 to 7,
        // and 7.35 after the 5% headroom.
        for (double d : def.values) { lo = std::min(lo, d); hi = std::max(hi, d); }
        // All values equal, such as all zero, would give an empty range, so it is widened by 1.
        if (hi == lo) hi = lo + 1;
        axisY->setRange(lo, hi + (hi - lo) * 0.05);
        // The range is then rounded out to tidy tick values.
        axisY->applyNiceNumbers();
        if (def.type == 4) {
            auto* set = new QBarSet(series);
            for (double d : def.values) *set << d;
            auto* bars = new QBarSeries;
            bars->append(set);
            if (!def.xLabels.isEmpty())   // the full name of the bar under the mouse
                QObject::connect(set, &QBarSet::hovered, chart,
                                 [chart, names = def.xLabels, values = def.values, rest = def.third](bool on, int i) {
                    nameUnderMouse(chart, on && i >= 0 && i < names.size() ? valueTip(names[i], values[i]) : rest);
                });
            chart->addSeries(bars);
            bars->attachAxis(axisX);
            bars->attachAxis(axisY);
        } else {
            auto* line = new QLineSeries;
            line->setName(series);
            line->setPointsVisible(true);
            if (!def.xLabels.isEmpty())
                QObject::connect(line, &QLineSeries::hovered, chart,
                                 [chart, names = def.xLabels, values = def.values, rest = def.third](const QPointF& at, bool on) {
                    // The hover point is in data units, so rounding its x gives the category, e.g.
                    // 2.4 is point 2.
                    const int i = qRound(at.x());
                    nameUnderMouse(chart, on && i >= 0 && i < names.size() ? valueTip(names[i], values[i]) : rest);
                });
            // Point i sits at x = i, and the hidden axis from -0.5 to n - 0.5 puts each point in
            // the middle of its category, as a bar would be.
            for (int i = 0; i < n; ++i) line->append(i, def.values[i]);
            chart->addSeries(line);
            auto* lx = new QValueAxis;    // the points sit on the categories 0 .. n-1
            lx->setRange(-0.5, n - 0.5);
            lx->setVisible(false);
            chart->addAxis(lx, Qt::AlignTop);
            line->attachAxis(lx);
            line->attachAxis(axisY);
            // The category axis keeps showing the labels across the full width, while the hidden
            // axis places the points.
            axisX->setRange(axisX->categories().first(), axisX->categories().last());
        }
        // The legend is shown only when a legend text was given, and then below the chart.
        chart->legend()->setVisible(!def.legend.isEmpty());
        chart->legend()->setAlignment(Qt::AlignBottom);
    }
    QFont lf = chart->legend()->font();
    lf.setPointSize(def.fontSize);
    chart->legend()->setFont(lf);
    // The third text is the chart's tooltip when no bar or point is under the mouse.
    if (!def.third.isEmpty()) chart->setToolTip(def.third);
    QChart* old = view->chart();
    view->setChart(chart);
    // setChart gives up ownership of the chart it replaces, so the old chart is deleted here once
    // the new one is in place.
    delete old;
    // The definition is closed, so another Draw fails until BeginDefinition starts a new one.
    def.open = false;
    return 0;
}
int MoveChart(int chart, int x, int y, int w, int h) {
    // The handle must be an index of a chart made so far whose view still exists.
    if (chart < 0 || chart >= int(charts.size()) || !charts[chart]) return -1;
    charts[chart]->setGeometry(x, y, w, h);
    return 0;
}
// CopyChart - the chart as a picture on the clipboard.
int CopyChart(int chart) {
    if (chart < 0 || chart >= int(charts.size()) || !charts[chart]) return -1;
    // The view is grabbed at its size on screen.
    QApplication::clipboard()->setPixmap(charts[chart]->grab());
    return 0;
}
// PrintChart - the chart scaled into the rectangle of the page.
int PrintChart(int chart, QPrinter& printer, const QRectF& r) {
    if (chart < 0 || chart >= int(charts.size()) || !charts[chart]) return -1;
    QPainter p;
    if (!p.begin(&printer)) return -1;
    // The view's contents are scaled to fill r on the page.
    charts[chart]->render(&p, r);
    p.end();
    return 0;
}
}  // namespace gskit

// ---------------------------------------------------------------------------------------------
// CGraph

namespace {
char* copyText(const char* s) {
    // The copy includes the terminator and is made with malloc, so it is released with free; null
    // gives null.
    if (!s) return nullptr;
    const size_t n = std::strlen(s) + 1;
    char* t = static_cast<char*>(std::malloc(n));
    if (t) std::memcpy(t, s, n);
    return t;
}
// copyTexts - an array of texts as one pointer array over one character block (the block
// starts where the pointer array ends, so one free releases both).
char** copyTexts(int32_t count, char* const* texts) {
    size_t chars = 0;
    // The first pass sums the lengths with their terminators, e.g. {"AB", "C"} needs 3 + 2 = 5
    // characters after two pointers.
    for (int32_t i = 0; i < count; ++i) chars += std::strlen(texts[i]) + 1;
    const size_t head = sizeof(char*) * static_cast<size_t>(count);
    auto** out = static_cast<char**>(std::malloc(head + chars));
    if (!out) return nullptr;
    char* block = reinterpret_cast<char*>(out) + head;
    for (int32_t i = 0; i < count; ++i) {
        const size_t n = std::strlen(texts[i]) + 1;
        std::memcpy(block, texts[i], n);
        out[i] = block;
        block += n;
    }
    return out;
}
// The one CGraph that CreateGraphServer makes and GraphServer returns.
CGraph* server = nullptr;
}  // namespace

CGraph::CGraph() {
    // When the kit refuses, a warning is shown and serverOpen stays unset, which callers check
    // before using this object.
    if (gskit::OpenServer("", "HC") == -1) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"),
                        QStringLiteral("Failed to initialize for graphics (GSOpenServer)"), QMessageBox::Ok);
        RunModal(box);
        return;
    }
    serverOpen = 1;
}

CGraph::~CGraph() {
    std::free(title);
    std::free(xLabels);
    std::free(legend);
    std::free(values);
    // The server is closed only when this object opened one, so opens and closes stay paired.
    if (serverOpen) gskit::CloseServer();
}

bool CGraph::SetTitle(const char* text) {
    // The new copy is made before the old text is freed, so a failed copy leaves the old title in
    // place.
    char* t = copyText(text);
    if (!t) return false;
    std::free(title);
    title = t;
    return true;
}
bool CGraph::SetXLabels(int32_t count, char* const* texts) {
    // On failure the old labels and count are kept.
    char** t = copyTexts(count, texts);
    if (!t) return false;
    std::free(xLabels);
    xLabels = t;
    xLabelCount = count;
    return true;
}
bool CGraph::SetLegend(int32_t count, char* const* texts) {
    char** t = copyTexts(count, texts);
    if (!t) return false;
    std::free(legend);
    legend = t;
    legendCount = count;
    return true;
}
bool CGraph::SetValues(int32_t count, int32_t mode, const double* reals) {
    // At least one double is allocated, so a count of zero still gets a block and passes the check
    // below; no values are copied then.
    auto* v = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(std::max(count, 1))));
    if (!v) return false;
    std::memcpy(v, reals, sizeof(double) * static_cast<size_t>(count));
    std::free(values);
    values = v;
    valueCount = count;
    valueMode = mode;
    return true;
}

// Draw - defines the chart and draws it in the view; false at the first failing kit call.
bool CGraph::Draw(QWidget* view) {
    QWidget* host = view;
    const double width = gskit::HostWidth(host), height = gskit::HostHeight(host);
    if (gskit::BeginDefinition() == -1) return false;
    // The chart fills the host from its top-left corner.
    chart = gskit::CreateChart(host, 0.0, 0.0, width, height, 1000.0, 2, 259, "My Title");
    if (chart == -1) return false;
    if (gskit::SetFonts(0, 8, 8) == -1) return false;
    // Axis lines are set in the order 2, 0, 1, 3, and each must succeed.
    for (int k : {2, 0, 1, 3})
        if (gskit::SetAxisLine(k, 2, nullptr, 0) == -1) return false;
    if (gskit::SetOptions(2048, 0, nullptr, 0, 0, 0, 0) == -1) return false;
    if (gskit::SetTitle(title) == -1) return false;
    // Without a second text, bar and line graphs get a single space, which Draw treats as blank.
    if (secondText) { if (gskit::SetSecondText(secondText) == -1) return false; }
    else if (graphType != 2 && gskit::SetSecondText(" ") == -1) return false;
    // A null third text is sent as it is and arrives in the kit as an empty string.
    if (gskit::SetThirdText(thirdText) == -1) return false;
    if (xLabelCount > 0 && gskit::SetXLabels(xLabelCount, xLabels) == -1) return false;
    // A pie gets no legend, since its slices carry their own labels.
    if (graphType != 2 && legendCount > 0 && gskit::SetLegend(legendCount, legend) == -1) return false;
    if (gskit::SetData(valueCount, valueMode, values) == -1) return false;
    int r = 0;
    const bool labels = xLabelCount > 0;
    // Graph type 0 becomes a bar chart, 1 a line chart and any other value a pie; the style passed
    // depends on whether there are labels.
    if (graphType == 0) r = gskit::SetType(4, labels ? 16392 : 16393, 0);
    else if (graphType == 1) r = gskit::SetType(13, labels ? 8 : 9, 0);
    else r = gskit::SetType(2, labels ? 0 : 1, 0);
    if (r == -1) return false;
    // True only when every kit call above has succeeded.
    return gskit::Draw() != -1;
}

// Print - the chart in 90% of the printable area, with the chart's aspect ratio, centred.
bool CGraph::Print() {
    QPrinter& printer = ProgramPrinter();
    QPrintDialog dlg(&printer, theApp ? theApp->mainFrame() : nullptr);
    if (RunModal(dlg) != QDialog::Accepted) return false;
    // The printable area in the printer's own device pixels.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double W = page.width(), H = page.height();
    // A chart that no longer exists is measured as 4 by 3, so the rectangle still has a shape,
    // though PrintChart then fails for the handle.
    double A = 4, B = 3;
    if (chart >= 0 && chart < int(gskit::charts.size()) && gskit::charts[chart]) {
        A = std::max(1, gskit::charts[chart]->width());
        B = std::max(1, gskit::charts[chart]->height());
    }
    double w, h;
    // The side that limits the fit gets 90%, e.g. a 4800 by 6600 page and a 400 by 300 chart give
    // 4320 by 3240, placed at 240, 1680.
    if (W / A > H / B) { h = 0.9 * H; w = A * 0.9 * H / B; }
    else { w = 0.9 * W; h = B * 0.9 * W / A; }
    return gskit::PrintChart(chart, printer, QRectF((W - w) / 2, (H - h) / 2, w, h)) != -1;
}

bool CGraph::Copy() { return gskit::CopyChart(chart) != -1; }

void CGraph::Resize(int w, int h) {
    // The chart is set 5 px larger than the size given, in each direction.
    if (chart >= 0) gskit::MoveChart(chart, 0, 0, w + 5, h + 5);
}

CGraph* GraphServer() { return server; }
bool CreateGraphServer() {
    if (!server) {
        // Allocation failure gives null instead of throwing; the post routine deletes the server
        // when the application ends.
        server = new (std::nothrow) CGraph;
        if (server) qAddPostRoutine(DeleteGraphServer);
    }
    return server != nullptr;
}
void DeleteGraphServer() {
    delete server;
    // Resetting the pointer lets CreateGraphServer make a new server afterwards.
    server = nullptr;
}

// ---------------------------------------------------------------------------------------------
// CGraphicDoc and its frame

void CGraphicDoc::UpdateTitle() {
    if (!path.isEmpty()) {
        // The base name is the last path part without its extension, e.g. "/m/plan.mod" gives
        // "plan"; dot > 0 keeps a name that starts with a dot whole.
        QString base = path.section(QLatin1Char('/'), -1);
        const int dot = base.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) base.truncate(dot);
        baseTitle = base;
    }
    const QString name = QString::fromLatin1(WindowKindName(kind));
    // Either part alone is the title, and both together are joined by " - "; without a path, the
    // base title set earlier is kept.
    if (baseTitle.isEmpty()) title = name;
    else if (name.isEmpty()) title = baseTitle;
    else title = name + QStringLiteral(" - ") + baseTitle;
    title = NumberedTitle(title, number);
    if (frame) frame->setWindowTitle(title);
}

void CGraphicDoc::FollowTitleOf(CTextDoc* source) {
    // The callback takes over the given base name and number, rebuilds the title and returns it.
    FollowTitle(this, source, frame, [this](const QString& base, int32_t n) {
        baseTitle = base;
        number = n;
        UpdateTitle();
        return title;
    });
}

CChildFrameGraph::CChildFrameGraph(CGraphicDoc* doc) : doc_(doc) {
    // Closing the frame deletes it, and the document, its child, is deleted with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("GraphFrame"));
    if (theApp && theApp->mainFrame()) setWindowIcon(theApp->mainFrame()->windowIcon());
}

// closeEvent - refused while the top graphic window is in the middle of drawing.
void CChildFrameGraph::closeEvent(QCloseEvent* e) {
    QMdiArea* area = mdiArea();
    QMdiSubWindow* top = area ? area->activeSubWindow() : nullptr;
    // Without an active window, the last window in stacking order is the top one.
    if (!top && area && !area->subWindowList(QMdiArea::StackingOrder).isEmpty())
        top = area->subWindowList(QMdiArea::StackingOrder).last();
    if (auto* g = qobject_cast<CChildFrameGraph*>(top)) {
        // Drawing raises drawDepth, see buildGraph; closing a frame then would destroy the view
        // that Draw is still using.
        if (g->doc_->view && g->doc_->view->drawDepth > 0) { e->ignore(); return; }
    }
    if (doc_->view && doc_->view->drawDepth > 0) { e->ignore(); return; }
    QMdiSubWindow::closeEvent(e);          // the document goes with its frame
}

CGraphicDoc* NewGraphicWindow(int32_t kind) {
    if (!theApp || !theApp->mainFrame()) return nullptr;
    // The connection is made once for each MDI area, and made again if the main frame's area
    // changes.
    static QPointer<QMdiArea> watched;   // Print is for text and graph windows, not pictures
    if (watched != theApp->mainFrame()->mdiArea()) {
        watched = theApp->mainFrame()->mdiArea();
        QObject::connect(watched, &QMdiArea::subWindowActivated, watched, [](QMdiSubWindow* s) {
            auto* g = qobject_cast<CChildFrameGraph*>(s);
            if (QAction* a = theApp ? theApp->action(graphcmd::Print) : nullptr)
                a->setEnabled(s && (!g || g->doc()->kind == WK_GRAPH));
        });
    }
    auto* doc = new CGraphicDoc;
    doc->kind = kind;
    auto* view = new CGraphicView(doc);
    auto* child = new CChildFrameGraph(doc);
    // The document is a child of its frame, so closing the frame deletes it too.
    doc->setParent(child);
    child->setWidget(view);
    doc->view = view;
    doc->frame = child;
    // The active window is read before the new child is added, for PlaceNewChild.
    QMdiSubWindow* previous = theApp->mainFrame()->GetActiveMDIChildWnd();
    theApp->mainFrame()->mdiArea()->addSubWindow(child);
    doc->UpdateTitle();
    theApp->mainFrame()->PlaceNewChild(child, previous, QSize(420, 320));
    return doc;
}

CGraphicView* ActiveGraphicView() {
    if (!theApp || !theApp->mainFrame()) return nullptr;
    QMdiSubWindow* s = theApp->mainFrame()->mdiArea()->activeSubWindow();
    // Null when no window is active or the active window does not hold a graphic view.
    return s ? qobject_cast<CGraphicView*>(s->widget()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CSolutionGraphDlg

CSolutionGraphDlg::CSolutionGraphDlg(QWidget* parent) : QDialog(parent), upperBound(DBL_MAX), lowerBound(-DBL_MAX) {
    setObjectName(QStringLiteral("SolutionGraphDlg"));
    setWindowTitle(QStringLiteral("Solution Report or Graph"));
    auto* top = new QGridLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("Attribute o&r Row Name:"));
    nameBox_ = new QComboBox;
    nameBox_->setEditable(true);
    // Typed names are never added to the list.
    nameBox_->setInsertPolicy(QComboBox::NoInsert);
    // Names that start with what is typed are offered in a list, never written into the field:
    // a name that begins another (DEM, DEMAND) could not be chosen otherwise.
    nameBox_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    nameBox_->setMinimumWidth(220);
    nameLabel->setBuddy(nameBox_);
    nonzeros_ = new QCheckBox(QStringLiteral("&Nonzeros Only"));
    auto* headerLabel = new QLabel(QStringLiteral("Header Te&xt:"));
    header_ = new QLineEdit;
    headerLabel->setBuddy(header_);
    auto* typeBox = new QGroupBox;
    auto* typeRow = new QHBoxLayout(typeBox);
    output_ = new QButtonGroup(this);
    auto* textBtn = new QRadioButton(QStringLiteral("&Text"));
    auto* graphBtn = new QRadioButton(QStringLiteral("&Graph"));
    output_->addButton(textBtn, 0);
    // Id 0 is text and id 1 is graph output; accept and EnableGraphControls read these ids.
    output_->addButton(graphBtn, 1);
    typeRow->addWidget(textBtn);
    typeRow->addWidget(graphBtn);

    auto* props = new QGroupBox(QStringLiteral("Graph Properties:"));
    auto* pg = new QGridLayout(props);
    auto* kinds = new QGroupBox(QStringLiteral("Graph Type:"));
    auto* kl = new QVBoxLayout(kinds);
    type_ = new QButtonGroup(this);
    const char* typeNames[] = {"&Bar", "&Line", "&Pie"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(typeNames[i]));
        // Ids 0, 1 and 2 follow the order Bar, Line, Pie, which is also the order of
        // CGraph::Draw's graph types.
        type_->addButton(b, i);
        kl->addWidget(b);
    }
    auto* vals = new QGroupBox(QStringLiteral("Values:"));
    auto* vl = new QVBoxLayout(vals);
    values_ = new QButtonGroup(this);
    auto* primal = new QRadioButton(QStringLiteral("Pri&mal"));
    auto* dual = new QRadioButton(QStringLiteral("&Dual"));
    values_->addButton(primal, 0);
    values_->addButton(dual, 1);
    vl->addWidget(primal);
    vl->addWidget(dual);
    labels_ = new QCheckBox(QStringLiteral("&Include Labels"));
    vl->addWidget(labels_);
    auto* bounds = new QGroupBox(QStringLiteral("Bounds:"));
    auto* bl = new QGridLayout(bounds);
    auto* lowLabel = new QLabel(QStringLiteral("Lo&wer:"));
    auto* upLabel = new QLabel(QStringLiteral("&Upper:"));
    lowerEdit_ = new QLineEdit;
    upperEdit_ = new QLineEdit;
    lowerEdit_->setObjectName(QStringLiteral("lower"));
    upperEdit_->setObjectName(QStringLiteral("upper"));
    lowLabel->setBuddy(lowerEdit_);
    upLabel->setBuddy(upperEdit_);
    bl->addWidget(lowLabel, 0, 0);
    bl->addWidget(lowerEdit_, 0, 1);
    bl->addWidget(upLabel, 1, 0);
    bl->addWidget(upperEdit_, 1, 1);
    pg->addWidget(kinds, 0, 0);
    pg->addWidget(vals, 0, 1);
    pg->addWidget(bounds, 0, 2);
    // Every control in this list is enabled only while Graph output is chosen.
    graphControls_ = {props, kinds, vals, bounds, lowLabel, upLabel, type_->button(0), type_->button(1),
                      type_->button(2), primal, dual, labels_, lowerEdit_, upperEdit_};

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    // OK goes to this class's accept, which can refuse and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSolutionGraphDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Switching between Text and Graph enables or disables the graph controls at once.
    connect(output_, &QButtonGroup::idClicked, this, [this] { EnableGraphControls(); });

    top->addWidget(nameLabel, 0, 0);
    top->addWidget(nameBox_, 0, 1);
    top->addWidget(nonzeros_, 0, 2);
    top->addWidget(headerLabel, 1, 0);
    top->addWidget(header_, 1, 1, 1, 2);
    top->addWidget(typeBox, 2, 0, 1, 3);
    top->addWidget(props, 3, 0, 1, 3);
    top->addWidget(buttons, 4, 0, 1, 3);
}

namespace {
QString boundText(double v, const QString& none) {
    // Either extreme shows the none word; other values use %g, e.g. 1000000 gives "1e+06" and 0.5
    // gives "0.5".
    if (v >= DBL_MAX || v <= -DBL_MAX) return none;
    char b[40];
    std::snprintf(b, sizeof b, "%g", v);
    return QString::fromLatin1(b);
}
// engineNames - the names that GTSCLR, GTATTR or GTROWN give for 1 .. count.
void engineNames(QStringList& out, int32_t countCode,
                 void (*get)(int32_t*, TVRTYPE&, int32_t&, char*, int32_t&)) {
    if (!theApp || !theApp->context()) return;
    // The count comes from Link with the given code, and names are asked for by 1-based index.
    const int32_t n = theApp->Link(countCode);
    for (int32_t i = 1; i <= n; ++i) {
        char buf[40] = {};
        int32_t len = 0, idx = i;
        get(theApp->workArray(), *theApp->context(), idx, buf, len);
        // Names are trimmed of padding, and an empty answer is skipped.
        if (len > 0) out << QString::fromLatin1(buf, len).trimmed();
    }
}
}  // namespace

// OnInitDialog - bounds as texts, the engine's names in the combo box, the remembered choices,
// and the name's field holding the focus.
void CSolutionGraphDlg::OnInitDialog() {
    lowerText = boundText(lowerBound, noneWord);
    upperText = boundText(upperBound, noneWord);
    QStringList names;
    // The combo box lists the names of all three lists, in this order.
    engineNames(names, 31, GTSCLR);
    engineNames(names, 32, GTATTR);
    engineNames(names, 33, GTROWN);
    nameBox_->clear();
    nameBox_->addItems(names);
    // The match ignores case; a remembered name that is no longer listed is cleared instead of
    // shown.
    const int at = nameBox_->findText(name, Qt::MatchFixedString);
    if (at >= 0 && !name.isEmpty()) nameBox_->setCurrentIndex(at);
    else { nameBox_->setCurrentIndex(-1); nameBox_->setEditText(QString()); name.clear(); }
    nonzeros_->setChecked(nonzerosOnly != 0);
    header_->setText(headerText);
    output_->button(outputType ? 1 : 0)->setChecked(true);
    // The clamp keeps a remembered type inside the three buttons.
    type_->button(std::clamp(graphType, 0, 2))->setChecked(true);
    values_->button(valueKind ? 1 : 0)->setChecked(true);
    labels_->setChecked(includeLabels != 0);
    lowerEdit_->setText(lowerText);
    upperEdit_->setText(upperText);
    // Enabling follows the output type just restored.
    EnableGraphControls();
    nameBox_->setFocus();   // each opening starts at the name, ready to be typed over
    if (nameBox_->lineEdit()) nameBox_->lineEdit()->selectAll();
}

void CSolutionGraphDlg::EnableGraphControls() {
    const bool graph = output_->checkedId() == 1;
    for (QWidget* w : graphControls_) w->setEnabled(graph);
}

int CSolutionGraphDlg::DoModal() {
    // The remembered values are put back into the controls before each showing.
    OnInitDialog();
    return RunModal(*this);
}

// ReadBound - None or empty for no bound, else a number in full; false after the complaint.
bool CSolutionGraphDlg::ReadBound(QLineEdit* edit, bool lower, double& value) {
    const QString t = edit->text().trimmed();
    // The none word is accepted in any case; no lower bound is -DBL_MAX and no upper bound is
    // DBL_MAX.
    if (t.isEmpty() || t.compare(noneWord, Qt::CaseInsensitive) == 0) {
        value = lower ? -DBL_MAX : DBL_MAX;
        return true;
    }
    bool ok = false;
    // The whole text must be a C-locale number, e.g. "1.5e3" is read and "1,5" is not.
    const double d = QLocale::c().toDouble(t, &ok);
    if (ok) { value = d; return true; }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVRO"),
                    lower ? QStringLiteral("Input a number or 'None' for a lower bound.")
                          : QStringLiteral("Input a number or 'None' for an upper bound."),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("BoundMessage"));
    RunModal(box);
    // The focus goes back to the bad field, and the dialog stays open.
    edit->setFocus();
    return false;
}

void CSolutionGraphDlg::accept() {
    // Every choice is stored before the bounds are checked, so the choices are remembered even
    // when a bound is refused.
    name = nameBox_->currentText().trimmed();
    nonzerosOnly = nonzeros_->isChecked() ? 1 : 0;
    headerText = header_->text();
    outputType = output_->checkedId() == 1 ? 1 : 0;
    graphType = std::max(0, type_->checkedId());
    valueKind = values_->checkedId() == 1 ? 1 : 0;
    includeLabels = labels_->isChecked() ? 1 : 0;
    lowerText = lowerEdit_->text();
    upperText = upperEdit_->text();
    // Bounds are read only for graph output; text output keeps the earlier bounds.
    if (outputType == 1) {
        double lo = 0, up = 0;
        if (!ReadBound(lowerEdit_, true, lo)) return;
        if (!ReadBound(upperEdit_, false, up)) return;
        lowerBound = lo;
        upperBound = up;
    }
    QDialog::accept();
}

CSolutionGraphDlg& SolutionDialogOf(CTextDoc* doc) {
    // One dialog per text document keeps that document's choices between openings; a dialog
    // destroyed in some other way leaves a null pointer, and a new dialog is made.
    static QMap<CTextDoc*, QPointer<CSolutionGraphDlg>> dialogs;
    QPointer<CSolutionGraphDlg>& d = dialogs[doc];
    if (!d) {
        d = new CSolutionGraphDlg(theApp ? theApp->mainFrame() : nullptr);
        // When the document goes, its dialog is deleted and its entry removed.
        QObject::connect(doc, &QObject::destroyed, [doc] {
            delete dialogs.value(doc);
            dialogs.remove(doc);
        });
    }
    return *d;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers of the model window's engine commands

void HandModelToEngine(CTextDoc* doc) {
    if (doc) doc->LoadIntoEngine();
}

// ---------------------------------------------------------------------------------------------
// Solution

namespace {
// buildGraph - the graph window over the value store; false when any step fails.
bool buildGraph(CTextDoc* doc, const CSolutionGraphDlg& dlg) {
    const CVStream& vs = TheVStream();
    // The shared server must exist and have opened the kit.
    if ((!GraphServer() && !CreateGraphServer()) || !GraphServer()->serverOpen) return false;
    CGraphicDoc* g = NewGraphicWindow(WK_GRAPH);
    if (!g) return false;
    // Each graph view gets its own CGraph, which opens the kit server once more.
    g->view->graph = new (std::nothrow) CGraph;
    // On failure the new window is closed again, which deletes it.
    if (!g->view->graph || !g->view->graph->serverOpen) { g->frame->close(); return false; }
    g->FollowTitleOf(doc);
    CGraph& c = *g->view->graph;
    // Either the primal or the dual values of the store are charted, as chosen in the dialog.
    if (!c.SetValues(vs.count, 1, dlg.valueKind == 1 ? vs.secondValues : vs.values)) return false;
    if (dlg.includeLabels) {
        if (!c.SetXLabels(vs.count, vs.nameIndex)) return false;
    } else if (!dlg.name.isEmpty()) {
        QByteArray n = dlg.name.toLocal8Bit();
        // n stays alive until SetLegend has copied the name.
        char* one[] = {n.data()};
        if (!c.SetLegend(1, one)) return false;
    }
    // The header text is the title, or the model's path when there is no header.
    if (!dlg.headerText.isEmpty()) { if (!c.SetTitle(dlg.headerText.toLocal8Bit().constData())) return false; }
    else if (!doc->path().isEmpty() && !c.SetTitle(doc->path().toLocal8Bit().constData())) return false;
    c.graphType = dlg.graphType;
    // drawDepth stays raised while drawing, so closeEvent refuses to close this window or any
    // window while this one is on top.
    g->view->drawDepth++;
    const bool ok = c.Draw(g->view);
    g->view->drawDepth--;
    g->view->lastSize = g->view->size();
    return ok;
}
}  // namespace

void OnSolution(CTextDoc* doc) {
    if (!theApp || !doc) return;
    // While the program is busy, a message is shown and nothing runs.
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    if (!HasOwnSolution(doc)) return;
    CSolutionGraphDlg& dlg = SolutionDialogOf(doc);
    if (dlg.DoModal() != QDialog::Accepted) return;
    // The model goes to the engine only after the dialog was accepted.
    HandModelToEngine(doc);
    theApp->ChangeBusy(false);
    CModelRun run(doc, true);
    const bool graph = dlg.outputType == 1;
    CVStream& vs = TheVStream();
    // For graph output the store is emptied and records, with the chosen bounds, only while OUTSOL
    // runs.
    if (graph) {
        vs.Clear();
        vs.recording = 1;
        vs.lower = dlg.lowerBound;
        vs.upper = dlg.upperBound;
    }
    const QByteArray header = dlg.headerText.toLocal8Bit(), pattern = dlg.name.toLocal8Bit();
    // Nonzeros only sends 0, otherwise 1.
    int32_t full = dlg.nonzerosOnly ? 0 : 1;
    // Each length is passed twice, once for each of OUTSOL's length arguments.
    int32_t hdrlen = static_cast<int32_t>(header.size()), patlen = static_cast<int32_t>(pattern.size());
    OUTSOL(theApp->workArray(), *theApp->context(), full, header.constData(), hdrlen, hdrlen,
           pattern.constData(), patlen, patlen);
    if (graph) vs.recording = 0;
    run.Finish(WK_SOLUTION, !graph);
    theApp->ChangeBusy(true);
    // A graph is built only when something was recorded and the run kept its document; the count
    // is checked again after Finish.
    if (graph && vs.count > 0 && run.doc()) {
        vs.Finish();
        if (vs.count <= 0 || !buildGraph(doc, dlg)) theApp->ShowMessage(MSG_GRAPHICS);
    }
    // The store is emptied again whether or not a graph was made.
    vs.Clear();
}

// ---------------------------------------------------------------------------------------------
// Copy and Print in graphic windows

void OnGraphicCopy(CGraphicView* view) {
    if (!view) return;
    // A graph view copies its chart; any other view is copied as an image of the window.
    if (view->graph) { view->graph->Copy(); return; }
    QApplication::clipboard()->setImage(view->grab().toImage());
}

void OnGraphicPrint(CGraphicView* view) {
    // Only graph windows of kind WK_GRAPH with a chart are printed.
    if (view && view->graph && view->doc()->kind == WK_GRAPH) view->graph->Print();
}
