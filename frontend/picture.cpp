// The matrix picture window: the generated model's constraint matrix drawn cell by cell,
// coloured by the sign of each coefficient, with row and variable names, zoom and scrolling.
// The picture is drawn into an image outside the paint handler (pumping waiting events before
// every column, so that other windows stay alive), then shown.
#include "picture.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "app.h"
#include "core/hostcb.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "generator/genmod.h"
#include "graphs.h"
#include "mainframe.h"
#include "modelcmds.h"
#include "solve/reports.h"
#include "textdoc.h"

namespace {
const QColor kGrey(192, 192, 192), kBlue(0, 0, 255), kRed(255, 0, 0), kMagenta(255, 0, 255);

// courier - the fixed font of names and labels at a pixel height.
QFont courier(int pixels) {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(std::max(1, pixels));
    return f;
}
// capsOf - the average width of a capital letter in the font.
int capsOf(const QFontMetrics& fm) {
    return (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) + 25) / 26;
}
// mixedColour - the colour of a coefficient in a cell that a pixel shares with others: black
// for a nonlinear one or over black, magenta where signs meet.
QColor mixedColour(const QImage& img, int x, int y, bool nonlinear, double c) {
    const QRgb old = img.valid(x, y) ? img.pixel(x, y) : qRgb(255, 255, 255);
    const QColor o(old);
    if (nonlinear || o == Qt::black) return QColor(Qt::black);
    if (c < 0) return (o == Qt::white || o == kRed) ? kRed : kMagenta;
    return (o == Qt::white || o == kBlue) ? kBlue : kMagenta;
}
}  // namespace

CGraphicView::CGraphicView(CGraphicDoc* doc) : doc_(doc) {
    setObjectName(QStringLiteral("GraphicView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    verticalBar = new QScrollBar(Qt::Vertical, this);
    horizontalBar = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* b : {verticalBar, horizontalBar}) {
        // The bars are parked far outside the window and hidden until PlaceScrollBar gives them a
        // place beside the plot.
        b->setGeometry(32000, 32000, 1, 1);
        b->hide();
        const bool vertical = b == verticalBar;
        // Clicks on arrows and troughs scroll at once. Thumb drags (SliderMove) are ignored here,
        // so that a drag redraws the picture only once, on release, from the thumb's final
        // sliderPosition.
        connect(b, &QAbstractSlider::actionTriggered, this, [this, vertical](int action) {
            if (action != QAbstractSlider::SliderMove) Scroll(vertical, action);
        });
        connect(b, &QAbstractSlider::sliderReleased, this, [this, b, vertical] {
            Scroll(vertical, QAbstractSlider::SliderMove, b->sliderPosition());
        });
    }
}

CGraphicView::~CGraphicView() { delete graph; }

// Names are stored packed: rowNameEnds[i-1] is the end offset of row i in rowNameChars, and the
// name starts at the previous end (0 for row 1). With ends {3,7}, row 2 is chars 3 to 6. Indexes
// outside 1..count give an empty string.
QString CGraphicView::rowName(int32_t i) const {
    if (i < 1 || i > int32_t(rowNameEnds.size())) return QString();
    const int32_t from = i == 1 ? 0 : rowNameEnds[i - 2];
    return QString::fromLatin1(rowNameChars.data() + from, rowNameEnds[i - 1] - from);
}
QString CGraphicView::varName(int32_t j) const {
    if (j < 1 || j > int32_t(varNameEnds.size())) return QString();
    const int32_t from = j == 1 ? 0 : varNameEnds[j - 2];
    return QString::fromLatin1(varNameChars.data() + from, varNameEnds[j - 1] - from);
}

// FillFromEngine - copies the name lists and the generated matrix out of the engine. The
// objective row's coefficients of a maximising model get back the signs of the model text.
bool CGraphicView::FillFromEngine(int32_t objRow, int32_t sense) {
    // colCount must already be set, because the column starts copied below take colCount+1
    // entries; OnPicture sets it before calling.
    int32_t* wa = theApp->workArray();
    TVRTYPE& ctx = *theApp->context();
    int32_t hchars = 0, hoffs = 0;
    // Two scratch blocks, one for characters and one for integers, receive each name list. They
    // are released below whether or not the copying succeeds.
    bool ok = setblk(ELCHR, 8, wa, ctx, hchars) == BLKOK && setblk(ELINT, 8, wa, ctx, hoffs) == BLKOK;
    // Kind 1 fills the variable names and kind 0 the row names. A bad_alloc sets ok false, and the
    // next pass then stops at the check that follows.
    for (int32_t kind : {1, 0}) try {
        if (!ok) break;
        int32_t k = kind, count = 0, maxlen = 0, error = 0;
        GETNOPT(wa, ctx, k, hchars, hoffs, count, maxlen, error);
        if (error != 0) { ok = false; break; }
        intptr_t ca = 0, oa = 0;
        GETBLKADDR(wa, ctx, hchars, ca);
        GETBLKADDR(wa, ctx, hoffs, oa);
        if (!ca || !oa) { ok = false; break; }
        std::vector<int32_t>& ends = kind == 1 ? varNameEnds : rowNameEnds;
        std::vector<char>& chars = kind == 1 ? varNameChars : rowNameChars;
        ends.resize(static_cast<size_t>(std::max(count, 0)));
        if (count > 0) std::memcpy(ends.data(), reinterpret_cast<const void*>(oa), sizeof(int32_t) * count);
        // The last end offset is the total length of all names of the list.
        const int32_t total = count > 0 ? ends.back() : 0;
        chars.assign(reinterpret_cast<const char*>(ca), reinterpret_cast<const char*>(ca) + total);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (hchars) RLSBLK(ctx, hchars);
    if (hoffs) RLSBLK(ctx, hoffs);
    intptr_t pc = 0, pr = 0, ps = 0;
    // These three handles are read as the coefficients (doubles), the row indexes and the column
    // starts of the matrix, as the copies below show.
    int32_t h1 = theApp->Link(52), h2 = theApp->Link(53), h3 = theApp->Link(54);
    if (ok) {
        GETBLKADDR(wa, ctx, h1, pc);
        GETBLKADDR(wa, ctx, h2, pr);
        GETBLKADDR(wa, ctx, h3, ps);
        ok = pc && pr && ps;
    }
    if (ok) try {
        colStart.resize(static_cast<size_t>(colCount) + 1);
        std::memcpy(colStart.data(), reinterpret_cast<const void*>(ps), sizeof(int32_t) * (colCount + 1));
        // Column starts are 1-based positions: column j holds entries colStart[j-1] to
        // colStart[j]-1, so the count is the last start minus one. With {1,3,4}, column 1 holds
        // entries 1 and 2, column 2 holds entry 3, and nz is 3.
        for (int32_t& s : colStart) s = std::abs(s);
        const int32_t nz = std::max(colStart.back() - 1, 0);
        rowIndex.resize(static_cast<size_t>(nz));
        coef.resize(static_cast<size_t>(nz));
        if (nz > 0) {
            std::memcpy(rowIndex.data(), reinterpret_cast<const void*>(pr), sizeof(int32_t) * nz);
            std::memcpy(coef.data(), reinterpret_cast<const void*>(pc), sizeof(double) * nz);
        }
        // Row indexes are compared by absolute value because a negative index marks a nonlinear
        // coefficient, as DrawCells reads it.
        if (objRow > 0 && sense == 1)
            for (int32_t k = 0; k < nz; ++k)
                if (std::abs(rowIndex[k]) == objRow) coef[k] = -coef[k];
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // On any failure every list is emptied, so that OnDraw shows only the grey background instead
    // of a partial matrix.
    if (!ok) {
        rowIndex.clear(); colStart.clear(); coef.clear();
        rowNameChars.clear(); varNameChars.clear(); rowNameEnds.clear(); varNameEnds.clear();
    }
    return ok;
}

// At most one drawing is queued at a time. A zero timer runs it after the waiting events, so a
// burst of resizes yields a single drawing. No drawing is queued while a graph occupies the view.
void CGraphicView::RequestDraw() {
    if (graph || drawQueued_) return;
    drawQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        drawQueued_ = false;
        OnDraw();
    });
}

void CGraphicView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // While a graph owns the view, the area is white; before the first image exists, it is grey.
    if (image_.isNull() || graph) p.fillRect(rect(), graph ? Qt::white : kGrey);
    else p.drawImage(0, 0, image_);
    // A band whose left is negative is the hidden state, the QRect(-1,0,0,0) used by
    // mouseReleaseEvent.
    if (band.left() >= 0) {
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(band.normalized());
    }
}

void CGraphicView::resizeEvent(QResizeEvent*) {
    if (graph) {
        // The graph is resized only on a real change of size and only when it has a chart.
        if (size() != lastSize && graph->chart >= 0) graph->Resize(width(), height());
        lastSize = size();
        return;
    }
    RequestDraw();
}

// Layout - the measures of one drawing, worked out before anything is drawn.
struct CGraphicView::Layout {
    int w = 0, h = 0;                 // the client area when the drawing began
    uint32_t generation = 0;          // this drawing's number
    int32_t visRows = 0, visCols = 0;
    bool vShown = false, hShown = false;
    int vbar = 0, hbar = 0;           // room of the scroll bars
    int ch = 0, cw = 0;               // cell height and width; 0 when a pixel holds several
    int rowCol = 0;                   // width of the row name column, 0 without row names
    QFont rowNameFont;
    int nameRow = 0;                  // height of the variable name line, 0 without names
    bool namesUpright = false;        // the variable names are turned to read upwards
    QFont varNameFont;
    // plotW and plotH include two border pixels. pl and pt are the plot's top-left corner inside
    // the margins, which centre the plot in the window.
    int plotW = 0, plotH = 0, leftMargin = 0, topMargin = 0, pl = 0, pt = 0;
};

// OnDraw - the picture, into an image of the client area's size.
void CGraphicView::OnDraw() {
    if (graph) return;
    // drawDepth counts drawings under way, since pumping events can start another OnDraw inside
    // this one. Depth's destructor lowers the count on every return.
    struct Depth {
        int32_t& d;
        explicit Depth(int32_t& x) : d(x) { ++d; }
        ~Depth() { --d; }
    } depth(drawDepth);
    Layout l;
    l.w = width();
    l.h = height();
    // A drawing begun later gets a higher number, which makes this one stale in DrawIsStale.
    l.generation = ++drawGeneration_;
    const int w = l.w, h = l.h;
    // The image is at least 1x1 so that a window of zero size still yields a valid image.
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(kGrey);
    tooSmall_ = false;
    auto show = [&] {
        image_ = img;
        update();
    };
    // With no matrix or an empty range, only the grey background is shown and the bars are hidden.
    if (colStart.empty() || rowNameEnds.empty() || varNameEnds.empty() || firstCol < 1 || firstRow < 1 ||
        lastCol < firstCol || lastRow < firstRow) {
        verticalBar->hide();
        horizontalBar->hide();
        show();
        return;
    }
    QPainter p(&img);
    if (w < 200 || h < 100) {
        verticalBar->hide();
        horizontalBar->hide();
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Window too small!"));
        p.end();
        tooSmall_ = true;
        show();
        return;
    }
    p.setPen(Qt::black);
    p.setBrush(kGrey);
    p.drawRect(0, 0, w - 1, h - 1);
    p.setBackground(kGrey);

    l.visRows = lastRow - firstRow + 1;
    l.visCols = lastCol - firstCol + 1;
    l.vShown = showScrollBars && (firstRow >= 2 || lastRow < rowCount);
    l.hShown = showScrollBars && (firstCol >= 2 || lastCol < colCount);
    l.vbar = l.vShown ? 12 : 0;
    l.hbar = l.hShown ? 12 : 0;
    // LayOutColumns needs rowCol and the row font from LayOutRows, so rows come first. Upright
    // names then need height above the plot, so rows are laid out again with that room reserved.
    // If the names would then need more room than was reserved, they are dropped.
    LayOutRows(l, 0);
    LayOutColumns(l);
    if (l.namesUpright) {   // upright names need their room above the plot
        const int room = l.nameRow;
        LayOutRows(l, room);
        LayOutColumns(l);
        if (l.nameRow > room) l.nameRow = 0;
    }
    varNamePixels = l.nameRow > 0 ? l.varNameFont.pixelSize() : 0;
    rowNamePixels = l.rowCol > 0 ? l.rowNameFont.pixelSize() : 0;
    if (theApp) theApp->PumpWaitingMessages();
    if (DrawIsStale(l)) return;

    // When cells are narrower than a pixel, each pixel covers colStep columns. For example, 1000
    // visible columns at a step of 3 give 333 pixels plus 2 for the border.
    l.plotW = (l.cw ? l.cw * l.visCols : l.visCols / colStep) + 2;
    l.plotH = (l.ch ? l.ch * l.visRows : l.visRows / rowStep) + 2;
    l.leftMargin = (w - l.plotW - l.rowCol - l.vbar - 4) / 2;
    l.topMargin = (h - l.plotH - l.nameRow - l.hbar - 6) / 2;
    l.pl = l.leftMargin + l.rowCol + 2;
    l.pt = l.topMargin + l.nameRow + 2;
    // setCoords is inclusive, so plot.right() is pl+plotW, and the cell-to-pixel mapping of the
    // zoom and band code is based on it.
    plot.setCoords(l.pl, l.pt, l.pl + l.plotW, l.pt + l.plotH);

    // The bars are placed only after plot is set, since their geometry hangs on it.
    PlaceScrollBar(l, true);
    PlaceScrollBar(l, false);
    DrawNames(p, l);
    if (DrawIsStale(l)) return;
    DrawFrame(p, l);
    // A stale drawing is dropped without showing its image; the newer drawing shows its own.
    if (!DrawCells(img, p, l)) return;
    p.end();
    show();
}

// DrawIsStale - a drawing that started while this one pumped events has taken over, or the
// window changed its size (a new drawing is then queued).
bool CGraphicView::DrawIsStale(const Layout& l) {
    // A newer drawing has taken over, so nothing is queued. Only a change of size queues a fresh
    // drawing.
    if (l.generation != drawGeneration_) return true;
    if (width() == l.w && height() == l.h) return false;
    RequestDraw();
    return true;
}

// LayOutRows - the cell height, the rows a pixel holds, and the largest font in which the
// row names fill at most half the width.
void CGraphicView::LayOutRows(Layout& l, int reserved) {
    // 28 pixels are kept for the frame and margins, besides the bar and any reserved name room.
    // The minimum of 1 avoids a division by zero.
    const int rowRoom = std::max(1, l.h - l.hbar - 28 - reserved);
    l.ch = rowRoom / l.visRows;
    // When the cell height is 0, several rows share a pixel. For 500 rows in 200 pixels the height
    // is 0 and rowStep is 500/200+1 = 3.
    rowStep = l.ch == 0 ? l.visRows / rowRoom + 1 : 1;
    if (l.ch < 8 || !showRowNames) return;
    int L = 0;
    for (int32_t i = firstRow; i <= lastRow; ++i) L = std::max<int>(L, rowName(i).size());
    // Fonts are tried from ch-2 (at most 16) down to 6. charWidth, capsWidth and lineHeight keep
    // the metrics of the last font tried.
    int size = l.ch < 18 ? l.ch - 2 : 16;
    for (; size >= 6; --size) {
        l.rowNameFont = courier(size);
        QFontMetrics fm(l.rowNameFont);
        charWidth = fm.averageCharWidth();
        capsWidth = capsOf(fm);
        lineHeight = fm.height();
        if (capsWidth * L < l.w / 2 - 3) break;
    }
    // If no size of 6 or more fits, rowCol stays 0 and no row names are drawn.
    if (size >= 6) l.rowCol = capsWidth * L + 3;
}

// LayOutColumns - the cell width, the columns a pixel holds, and the largest font in which
// every variable name fits its cell.
void CGraphicView::LayOutColumns(Layout& l) {
    const int colRoom = std::max(1, l.w - l.rowCol - l.vbar - 12);
    l.cw = colRoom / l.visCols;
    if (l.cw == 0) {
        // This rounds up: 1000 columns in 300 pixels give 3, and since 3*300 < 1000 the step
        // becomes 4.
        colStep = l.visCols / colRoom;
        if (colStep * colRoom < l.visCols) ++colStep;
    } else {
        colStep = 1;
    }
    l.nameRow = 0;
    l.namesUpright = false;
    if (l.cw < 6 || !showVarNames) return;
    int L = 0;
    for (int32_t j = firstCol; j <= lastCol; ++j) L = std::max<int>(L, varName(j).size());
    // The names take the row names' size: level when they fit their cells, else upright in
    // cells wide enough for a line of that size (or of the cell's width, from 6 pixels).
    const int wanted = l.rowCol > 0 ? l.rowNameFont.pixelSize() : std::clamp(l.ch - 2, 6, 16);
    for (int size = wanted; size >= 6; --size) {
        const QFont f = courier(size);
        QFontMetrics fm(f);
        // Level names are tried only at the wanted size. Smaller sizes are taken only upright, and
        // only when their line height fits the cell width.
        const bool level = size == wanted && L * capsOf(fm) < l.cw - 2;
        if (!level && fm.height() > l.cw) continue;
        l.varNameFont = f;
        charWidth = fm.averageCharWidth();
        capsWidth = capsOf(fm);
        lineHeight = fm.height();
        l.namesUpright = !level;
        // Upright names need a height of the longest name's width in capitals plus 4.
        l.nameRow = level ? lineHeight : capsWidth * L + 4;
        return;
    }
    // If no size fitted, level names are tried in a font about 5/3 of each cell width from cw-2
    // (at most 20) down to 4. For a cell of 8 pixels the first try is 10 pixels.
    int cwidth = l.cw < 22 ? l.cw - 2 : 20;
    for (; cwidth >= 4; --cwidth) {
        l.varNameFont = courier(std::min(cwidth * 5 / 3, 16));
        QFontMetrics fm(l.varNameFont);
        charWidth = fm.averageCharWidth();
        capsWidth = capsOf(fm);
        lineHeight = fm.height();
        if (L * capsWidth < l.cw - 2) break;
    }
    if (cwidth >= 4) l.nameRow = lineHeight;
}

// PlaceScrollBar - range, page, position and place of one scroll bar beside the plot; a
// range too long for the bar is scaled to its 32767 positions.
void CGraphicView::PlaceScrollBar(const Layout& l, bool vertical) {
    QScrollBar* b = vertical ? verticalBar : horizontalBar;
    const bool shown = vertical ? l.vShown : l.hShown;
    if (!shown) { b->hide(); return; }
    const int32_t total = vertical ? rowCount : colCount;
    const int32_t step = vertical ? rowStep : colStep;
    const int cell = vertical ? l.ch : l.cw;
    const int32_t first = vertical ? firstRow : firstCol;
    // With compressed cells the bar counts pixel units (total/step) rather than rows or columns.
    int32_t units = cell == 0 ? total / step : total;
    int32_t page = ((vertical ? l.plotH : l.plotW) - 2) / std::max(cell, 1);
    // The bar's range is clamped to 1..32767. perPos is then the units per bar position: a span of
    // 65534 units gives max 32767 and perPos 2.
    int32_t max = std::clamp(units - page + 1, 1, 32767);
    double perPos = double(std::max(units - page + 1, 1)) / max;
    int32_t pos = first;
    // Only an oversized range scales the position proportionally; otherwise the position equals
    // the first visible index.
    if (units >= 32768) pos = std::clamp(int32_t(double(first) / (units - page + 1) * 32767), 1, 32767);
    (vertical ? rowUnits : colUnits) = units;
    (vertical ? rowsPerPage : colsPerPage) = page;
    (vertical ? rowScrollMax : colScrollMax) = max;
    (vertical ? rowUnitsPerPos : colUnitsPerPos) = perPos;
    (vertical ? rowScrollPos : colScrollPos) = std::min(pos, max);
    // Signals are blocked so that setting the value does not call Scroll back.
    const QSignalBlocker block(b);
    b->setRange(1, max);
    b->setPageStep(std::max(page, 1));
    b->setValue(std::min(pos, max));
    if (vertical) b->setGeometry(plot.right() + 4, plot.top() - 2, 12, l.plotH + 4);
    else b->setGeometry(plot.left() - 2, plot.bottom() + 2, l.plotW + 4, 10);
    b->show();
}

// DrawNames - the row names left of the plot (right-aligned where they fit) and the variable
// names above it, pumping waiting events after each.
void CGraphicView::DrawNames(QPainter& p, const Layout& l) {
    if (l.rowCol > 0) {
        p.setFont(l.rowNameFont);
        p.setPen(Qt::black);
        QFontMetrics fm(l.rowNameFont);
        for (int32_t i = firstRow; i <= lastRow; ++i) {
            const QString n = rowName(i);
            const QRect box(l.leftMargin, l.pt + (i - firstRow) * l.ch, l.rowCol - 3, l.ch);
            // A name too long for its box is left-aligned, so that its beginning stays visible.
            const int align = fm.horizontalAdvance(n) <= box.width() ? Qt::AlignRight : Qt::AlignLeft;
            p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, n);
        }
        if (theApp) theApp->PumpWaitingMessages();
    }
    if (l.nameRow > 0) {
        p.setFont(l.varNameFont);
        p.setPen(Qt::black);
        for (int32_t j = firstCol; j <= lastCol; ++j) {
            if (l.namesUpright) {   // read upwards, from just above the plot
                p.save();
                // The origin moves to the column's left edge just above the plot, and the -90 turn
                // makes the text run upwards. The rectangle's height of cw then spans the column.
                p.translate(l.pl + 1 + (j - firstCol) * l.cw, l.pt - 2);
                p.rotate(-90);
                p.drawText(QRect(2, 0, l.nameRow - 2, l.cw), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           varName(j));
                p.restore();
                continue;
            }
            const QRect box(l.pl + 1 + (j - firstCol) * l.cw, l.pt - l.nameRow - 2, l.cw, l.nameRow);
            p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, varName(j));
        }
        if (theApp) theApp->PumpWaitingMessages();
    }
}

// DrawFrame - the sunken white frame of the matrix area.
void CGraphicView::DrawFrame(QPainter& p, const Layout& l) {
    const int extra = l.cw < 7 || l.ch < 7 ? 1 : 0;
    const int pl = l.pl, pt = l.pt;
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // Two black-outlined white rectangles give a doubled black top and left edge. The white lines
    // below then overwrite the bottom and right edges for the sunken look.
    p.drawRect(QRect(QPoint(pl - 2, pt - 2), QPoint(plot.right() + extra, plot.bottom() + extra)));
    p.drawRect(QRect(QPoint(pl - 1, pt - 1), QPoint(plot.right() + extra, plot.bottom() + extra)));
    p.setPen(Qt::white);
    p.drawLine(pl - 2, plot.bottom() + extra, plot.right() + extra, plot.bottom() + extra);
    p.drawLine(plot.right() + extra, pt - 2, plot.right() + extra, plot.bottom() + extra);
}

// DrawCells - the visible coefficients column by column, pumping waiting events before each
// column; false when the drawing went stale meanwhile.
bool CGraphicView::DrawCells(QImage& img, QPainter& p, const Layout& l) {
    // Labels use a font 4 pixels under the cell height, clamped to 1..16.
    QFont labelFont = courier(std::clamp(l.ch - 4, 1, 16));
    QFontMetrics lfm(labelFont);
    p.setFont(labelFont);
    const int cw = l.cw, ch = l.ch;
    for (int32_t j = firstCol; j <= lastCol; ++j) {
        // Events are pumped before each column. A drawing that went stale then stops at once.
        if (theApp) theApp->PumpWaitingMessages();
        if (DrawIsStale(l)) return false;
        // colStart and rowIndex hold 1-based positions, hence the k-1.
        for (int32_t k = colStart[j - 1]; k < colStart[j]; ++k) {
            const int32_t ri = rowIndex[k - 1];
            const int32_t r = std::abs(ri);
            if (r < firstRow || r > lastRow) continue;
            const bool nonlinear = ri < 0;
            const double c = coef[k - 1];
            const int x = l.pl + 1 + (cw ? (j - firstCol) * cw : (j - firstCol) / colStep);
            const int y = l.pt + 1 + (ch ? (r - firstRow) * ch : (r - firstRow) / rowStep);
            // Cells under 2 pixels may share a pixel with other coefficients, so the colour is
            // mixed with what is already there. Solid cells take their sign's colour directly, and
            // a zero counts as blue.
            if (cw < 2 && ch < 2) {
                if (img.valid(x, y)) img.setPixel(x, y, mixedColour(img, x, y, nonlinear, c).rgb());
            } else if (cw < 2) {
                p.setPen(mixedColour(img, x, y, nonlinear, c));
                p.drawLine(x, y, x, y + ch - 1);
            } else if (ch < 2) {
                p.setPen(mixedColour(img, x, y, nonlinear, c));
                p.drawLine(x, y, x + cw - 1, y);
            } else {
                const QColor colour = nonlinear ? QColor(Qt::black) : c >= 0 ? kBlue : kRed;
                if (cw >= 7 && ch >= 7) DrawRaisedCell(img, p, lfm, QRect(x, y, cw, ch), colour, nonlinear, c);
                else p.fillRect(QRect(x, y, cw, ch), colour);
            }
        }
    }
    return true;
}

// DrawRaisedCell - a cell large enough for a raised box, with its coefficient (or "?" for a
// nonlinear one) where the text fits.
void CGraphicView::DrawRaisedCell(QImage& img, QPainter& p, const QFontMetrics& lfm, QRect cell,
                                  const QColor& colour, bool nonlinear, double c) {
    const int x = cell.x(), y = cell.y(), cw = cell.width(), ch = cell.height();
    p.setPen(Qt::black);
    p.setBrush(colour);
    p.drawRect(QRect(QPoint(x, y), QPoint(x + cw - 1, y + ch - 1)));
    // The four corner pixels are set white straight on the image.
    for (QPoint q : {QPoint(x, y), QPoint(x + cw - 2, y), QPoint(x, y + ch - 2), QPoint(x + cw - 2, y + ch - 2)})
        img.setPixel(q, qRgb(255, 255, 255));
    p.setPen(Qt::white);
    // White top and left lines with black bottom and right lines make the box look raised.
    p.drawLine(x + 1, y + ch - 3, x + 1, y + 1);
    p.drawLine(x + 1, y + 1, x + cw - 2, y + 1);
    p.setPen(Qt::black);
    p.drawLine(x + 1, y + ch - 3, x + cw - 2, y + ch - 3);
    p.drawLine(x + cw - 2, y + ch - 3, x + cw - 2, y + 2);
    // Labels are drawn only in cells at least 12 pixels tall.
    if (ch < 12) return;
    QString label = QStringLiteral("?");
    if (!nonlinear) {
        char b[40];
        // %g keeps up to six significant digits, so 0.5 gives "0.5" and 1234567 gives
        // "1.23457e+06".
        std::snprintf(b, sizeof b, "%g", c);
        label = QString::fromLatin1(b);
    }
    // A label that does not fit within the cell less 6 pixels is left out, leaving the bare box.
    if (lfm.horizontalAdvance(label) >= cw - 6) return;
    p.setPen(Qt::white);
    p.setBackground(colour);
    p.drawText(QRect(QPoint(x + 3, y + 2), QPoint(x + cw - 3, y + ch - 3)), Qt::AlignCenter | Qt::TextSingleLine,
               label);
}

// Zoom in or out around the cell under the point where the menu was opened.
void CGraphicView::ZoomAround(QPoint at, bool in) {
    if (!plot.contains(at) || colStart.empty()) return;
    const int32_t visRows = lastRow - firstRow + 1, visCols = lastCol - firstCol + 1;
    // The cell is found by the point's share of the plot. With the plot from y=10 to 210, a point
    // at y=110 and 40 visible rows, the row is firstRow+20.
    const int32_t cellRow = firstRow + int32_t(std::floor(double(at.y() - plot.top()) * visRows /
                                                          std::max(1, plot.bottom() - plot.top())));
    const int32_t cellCol = firstCol + int32_t(std::floor(double(visCols) * (at.x() - plot.left()) /
                                                          std::max(1, plot.right() - plot.left())));
    auto count = [in](int32_t n) {
        // Zooming in halves the count to an even number, at least 1: 40 gives 20, and 3 gives 1.
        // Zooming out grows it by half, to an even number, at least one more: 40 gives 60, and 1
        // gives 2.
        return in ? std::max(1, 2 * (std::min(n / 2, n - 1) / 2))
                  : 2 * ((std::max(3 * n / 2, n + 1) + 1) / 2);
    };
    // The new range is centred on the cell, then shifted and clamped into 1..total, so it may be
    // shorter than n near the edges.
    auto range = [](int32_t cell, int32_t n, int32_t total, int32_t& first, int32_t& last) {
        first = cell - n / 2;
        last = first + n - 1;
        if (first < 1) { first = 1; last = n; }
        if (last > total) { last = total; first = std::max(1, total - n + 1); }
        first = std::clamp(first, 1, total);
        last = std::clamp(last, first, total);
    };
    range(cellRow, count(visRows), rowCount, firstRow, lastRow);
    range(cellCol, count(visCols), colCount, firstCol, lastCol);
    OnDraw();
}

void CGraphicView::ZoomIn(QPoint at) {
    // A single visible cell cannot be zoomed further.
    if (firstRow == lastRow && firstCol == lastCol) return;
    ZoomAround(at, true);
}
void CGraphicView::ZoomOut(QPoint at) {
    // Zooming out from the whole matrix does nothing.
    if (firstRow == 1 && lastRow == rowCount && firstCol == 1 && lastCol == colCount) return;
    ZoomAround(at, false);
}
void CGraphicView::ViewAll() {
    firstRow = firstCol = 1;
    lastRow = rowCount;
    lastCol = colCount;
    OnDraw();
}

// ZoomToRect - the part of the visible range under a rectangle of the plot.
void CGraphicView::ZoomToRect(QRect r) {
    r = r.normalized();
    const double pw = std::max(1, plot.right() - plot.left()), ph = std::max(1, plot.bottom() - plot.top());
    const int32_t visRows = lastRow - firstRow + 1, visCols = lastCol - firstCol + 1;
    // Rectangle edges map to indexes by their share of the plot. The last index is kept no less
    // than the first, so a thin band still gives one column or row.
    const int32_t fc = std::max(1, firstCol + int32_t(visCols * (r.left() - plot.left()) / pw));
    const int32_t lc = std::clamp(firstCol + int32_t(visCols * (r.right() - plot.left()) / pw), fc, colCount);
    const int32_t fr = std::max(1, firstRow + int32_t(visRows * (r.top() - plot.top()) / ph));
    const int32_t lr = std::clamp(firstRow + int32_t(visRows * (r.bottom() - plot.top()) / ph), fr, rowCount);
    firstCol = std::min(fc, colCount);
    lastCol = lc;
    firstRow = std::min(fr, rowCount);
    lastRow = lr;
    OnDraw();
}

// Scroll - one bar's action: a line, a quarter page plus one step, or the thumb's move.
void CGraphicView::Scroll(bool vertical, int action, int newPos) {
    int32_t& first = vertical ? firstRow : firstCol;
    int32_t& last = vertical ? lastRow : lastCol;
    const int32_t total = vertical ? rowCount : colCount;
    const int32_t step = vertical ? rowStep : colStep;
    const int32_t page = vertical ? rowsPerPage : colsPerPage;
    int32_t& pos = vertical ? rowScrollPos : colScrollPos;
    int32_t steps = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: steps = -1; break;
    case QAbstractSlider::SliderSingleStepAdd: steps = 1; break;
    // A page action moves a quarter page plus one: with a page of 40, that is 11 units.
    case QAbstractSlider::SliderPageStepSub: steps = -(page / 4 + 1); break;
    case QAbstractSlider::SliderPageStepAdd: steps = page / 4 + 1; break;
    case QAbstractSlider::SliderMove:
        // A thumb move becomes units through the units per position, which is 1 unless the range
        // was scaled.
        steps = int32_t((newPos - pos) * (vertical ? rowUnitsPerPos : colUnitsPerPos));
        break;
    default: return;
    }
    if (steps < 0) {
        // Scrolling back moves first and then fits last a page after it; scrolling forward moves
        // last and fits first before it. A span is page units of step indexes each.
        first = std::max(1, first + steps * step);
        last = std::min(total, first + step * page - 1);
    } else if (steps > 0) {
        last = std::min(total, last + steps * step);
        first = std::max(1, last - step * page + 1);
    }
    // The remembered position follows the first visible index, capped at the bar's maximum.
    pos = std::min(first, vertical ? rowScrollMax : colScrollMax);
    QScrollBar* b = vertical ? verticalBar : horizontalBar;
    const QSignalBlocker block(b);
    b->setValue(pos);
    OnDraw();
}

bool CGraphicView::menuEnabled(int32_t id) const {
    const bool single = firstRow == lastRow && firstCol == lastCol;
    const bool all = firstRow == 1 && lastRow == rowCount && firstCol == 1 && lastCol == colCount;
    // The zoom commands need the menu to have been opened over the plot, since they zoom around
    // that point.
    const bool inside = plot.contains(menuPoint);
    switch (id) {
    case ID_ZOOM_IN: return !single && inside;
    case ID_ZOOM_OUT: return !all && inside;
    case ID_VIEW_ALL: return !all;
    default: return true;
    }
}

void CGraphicView::OnCommand(int32_t id) {
    switch (id) {
    case ID_ZOOM_IN: ZoomIn(menuPoint); break;
    case ID_ZOOM_OUT: ZoomOut(menuPoint); break;
    case ID_VIEW_ALL: ViewAll(); break;
    case ID_ROW_NAMES: showRowNames = !showRowNames; OnDraw(); break;
    case ID_VAR_NAMES: showVarNames = !showVarNames; OnDraw(); break;
    case ID_SCROLL_BARS: showScrollBars = !showScrollBars; OnDraw(); break;
    }
}

void CGraphicView::contextMenuEvent(QContextMenuEvent* e) {
    if (graph || colStart.empty()) return;
    menuPoint = e->pos();
    QMenu menu(this);
    const std::pair<int32_t, const char*> items[] = {
        {ID_ZOOM_IN, "Zoom In"}, {ID_ZOOM_OUT, "Zoom Out"}, {ID_VIEW_ALL, "View All"},
        {ID_ROW_NAMES, "Row Names"}, {ID_VAR_NAMES, "Var Names"}, {ID_SCROLL_BARS, "Scroll Bars"}};
    for (const auto& [id, text] : items) {
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setData(id);
        a->setEnabled(menuEnabled(id));
        // Ids from ID_ROW_NAMES upward are treated as the three checkable toggles.
        if (id >= ID_ROW_NAMES) {
            a->setCheckable(true);
            a->setChecked(id == ID_ROW_NAMES ? showRowNames : id == ID_VAR_NAMES ? showVarNames : showScrollBars);
        }
        if (id == ID_VIEW_ALL) menu.addSeparator();
    }
    QAction* chosen = menu.exec(e->globalPos());
    // The flag stops the click that closed the menu from starting a band; the next mouse move
    // clears it.
    menuJustClosed = 1;
    if (chosen) OnCommand(chosen->data().toInt());
}

void CGraphicView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || graph) return;
    if (menuJustClosed) return;
    if (!plot.contains(e->pos()) || colStart.empty()) return;
    dragging = 1;
    anchor = mouse = e->pos();
    band = QRect(anchor, anchor);
    // Grabbing the mouse makes the release arrive even if it happens outside the window.
    grabMouse();
}

void CGraphicView::mouseMoveEvent(QMouseEvent* e) {
    menuJustClosed = 0;
    if (!dragging) return;
    // The band is kept within the plot plus one pixel.
    const QRect limit = plot.adjusted(-1, -1, 1, 1);
    mouse = QPoint(std::clamp(e->pos().x(), limit.left(), limit.right()),
                   std::clamp(e->pos().y(), limit.top(), limit.bottom()));
    band = QRect(anchor, mouse);
    update();
}

// mouseReleaseEvent - the band flashes four times, then becomes the visible range.
void CGraphicView::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging || e->button() != Qt::LeftButton) return;
    dragging = 0;
    releaseMouse();
    const QRect r = QRect(anchor, mouse).normalized();
    for (int i = 0; i < 4; ++i) {
        // Odd passes hide the band and even passes show it. repaint paints at once, so each step
        // is seen.
        band = i % 2 ? QRect(-1, 0, 0, 0) : r;
        repaint();
        QEventLoop pause;                              // sleeps between events, not spinning
        QTimer::singleShot(150, Qt::PreciseTimer, &pause, &QEventLoop::quit);
        // User input is left waiting during the flash.
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    band = QRect(-1, 0, 0, 0);
    // Only a band more than one pixel in both directions zooms; a mere click just clears the band.
    if (r.width() > 1 && r.height() > 1) ZoomToRect(r);
    else update();
}

// ---------------------------------------------------------------------------------------------
// Picture command

void OnPicture(CTextDoc* doc) {
    if (!theApp || !doc) return;
    // the model generated first
    const bool canRun = theApp->IsIdle() && doc->view() && !doc->view()->toPlainText().trimmed().isEmpty();
    if (!canRun) { theApp->ShowMessage(MSG_NOMODEL); return; }
    CMainFrame* f = theApp->mainFrame();
    f->SetPaneText(QStringLiteral("Initiating model generator..."), -1);
    HandModelToEngine(doc);
    theApp->ChangeBusy(false);
    CModelRun run(doc, false);
    // A zero result from GENMOD, or a run no longer holding a document, ends the command without a
    // window.
    const int32_t generated = GENMOD(theApp->workArray(), *theApp->context());
    run.Finish(WK_NONE, false);
    theApp->ChangeBusy(true);
    f->SetPaneText(QString(), -1);
    if (!generated || !run.doc()) return;

    CGraphicDoc* g = NewGraphicWindow(WK_PICTURE);
    if (!g) { theApp->ShowMessage(MSG_NOWINDOW); return; }
    g->FollowTitleOf(doc);
    CGraphicView* v = g->view;
    const int32_t objRow = theApp->Link(27), sense = theApp->Link(65);
    v->colCount = theApp->Link(67);
    v->rowCount = theApp->Link(68);
    // The lists are filled only for a matrix with rows and columns. If they stay empty, whether
    // here or after a failed fill, OnDraw shows the grey background.
    if (v->colCount > 0 && v->rowCount > 0) {
        v->firstCol = v->firstRow = 1;
        v->lastCol = v->colCount;
        v->lastRow = v->rowCount;
        v->FillFromEngine(objRow, sense);
    }
    const int32_t code = 0, value = 1, host = 0;
    int32_t interrupt = 0;
    STSGNC(&host, &code, &value, &interrupt);
    // The first drawing is made at once, not queued.
    v->OnDraw();
}
