// The matrix picture window: the generated model's constraint matrix drawn cell by cell,
// coloured by the sign of each coefficient, with row and variable names, zoom and scrolling.
// The picture is drawn into an image outside the paint handler (pumping waiting events before
// every column, so that other windows stay alive), then shown.
#include "picture.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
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
}  // namespace

CGraphicView::CGraphicView(CGraphicDoc* doc) : doc_(doc) {
    setObjectName(QStringLiteral("GraphicView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    verticalBar = new QScrollBar(Qt::Vertical, this);
    horizontalBar = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* b : {verticalBar, horizontalBar}) {
        b->setGeometry(32000, 32000, 1, 1);
        b->hide();
        const bool vertical = b == verticalBar;
        connect(b, &QAbstractSlider::actionTriggered, this, [this, vertical](int action) {
            if (action != QAbstractSlider::SliderMove) Scroll(vertical, action);
        });
        connect(b, &QAbstractSlider::sliderReleased, this, [this, b, vertical] {
            Scroll(vertical, QAbstractSlider::SliderMove, b->sliderPosition());
        });
    }
}

CGraphicView::~CGraphicView() { delete graph; }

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
    int32_t* wa = theApp->workArray();
    TVRTYPE& ctx = *theApp->context();
    int32_t hchars = 0, hoffs = 0;
    bool ok = setblk(ELCHR, 8, wa, ctx, hchars) == BLKOK && setblk(ELINT, 8, wa, ctx, hoffs) == BLKOK;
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
        const int32_t total = count > 0 ? ends.back() : 0;
        chars.assign(reinterpret_cast<const char*>(ca), reinterpret_cast<const char*>(ca) + total);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (hchars) RLSBLK(ctx, hchars);
    if (hoffs) RLSBLK(ctx, hoffs);
    intptr_t pc = 0, pr = 0, ps = 0;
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
        for (int32_t& s : colStart) s = std::abs(s);
        const int32_t nz = std::max(colStart.back() - 1, 0);
        rowIndex.resize(static_cast<size_t>(nz));
        coef.resize(static_cast<size_t>(nz));
        if (nz > 0) {
            std::memcpy(rowIndex.data(), reinterpret_cast<const void*>(pr), sizeof(int32_t) * nz);
            std::memcpy(coef.data(), reinterpret_cast<const void*>(pc), sizeof(double) * nz);
        }
        if (objRow > 0 && sense == 1)
            for (int32_t k = 0; k < nz; ++k)
                if (std::abs(rowIndex[k]) == objRow) coef[k] = -coef[k];
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        rowIndex.clear(); colStart.clear(); coef.clear();
        rowNameChars.clear(); varNameChars.clear(); rowNameEnds.clear(); varNameEnds.clear();
    }
    return ok;
}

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
    if (image_.isNull() || graph) p.fillRect(rect(), graph ? Qt::white : kGrey);
    else p.drawImage(0, 0, image_);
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
        if (size() != lastSize && graph->chart >= 0) graph->Resize(width(), height());
        lastSize = size();
        return;
    }
    RequestDraw();
}

// OnDraw - the picture, into an image of the client area's size.
void CGraphicView::OnDraw() {
    if (graph) return;
    struct Depth {
        int32_t& d;
        explicit Depth(int32_t& x) : d(x) { ++d; }
        ~Depth() { --d; }
    } depth(drawDepth);
    const int w = width(), h = height();
    const uint32_t generation = ++drawGeneration_;
    // stale - a drawing that started while this one pumped events has taken over, or the window
    // changed its size (a new drawing is then queued)
    auto stale = [&] {
        if (generation != drawGeneration_) return true;
        if (width() == w && height() == h) return false;
        RequestDraw();
        return true;
    };
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(kGrey);
    tooSmall_ = false;
    auto show = [&] {
        image_ = img;
        update();
    };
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

    const int32_t visRows = lastRow - firstRow + 1, visCols = lastCol - firstCol + 1;
    const bool vShown = showScrollBars && (firstRow >= 2 || lastRow < rowCount);
    const bool hShown = showScrollBars && (firstCol >= 2 || lastCol < colCount);
    const int vbar = vShown ? 12 : 0, hbar = hShown ? 12 : 0;

    const int rowRoom = std::max(1, h - hbar - 28);
    int ch = rowRoom / visRows;
    rowStep = ch == 0 ? visRows / rowRoom + 1 : 1;

    int rowCol = 0;
    QFont rowNameFont;
    if (ch >= 8 && showRowNames) {
        int L = 0;
        for (int32_t i = firstRow; i <= lastRow; ++i) L = std::max<int>(L, rowName(i).size());
        int size = ch < 18 ? ch - 2 : 16;
        for (; size >= 6; --size) {
            rowNameFont = courier(size);
            QFontMetrics fm(rowNameFont);
            charWidth = fm.averageCharWidth();
            capsWidth = capsOf(fm);
            lineHeight = fm.height();
            if (capsWidth * L < w / 2 - 3) break;
        }
        if (size >= 6) rowCol = capsWidth * L + 3;
    }

    const int colRoom = std::max(1, w - rowCol - vbar - 12);
    int cw = colRoom / visCols;
    if (cw == 0) {
        colStep = visCols / colRoom;
        if (colStep * colRoom < visCols) ++colStep;
    } else {
        colStep = 1;
    }

    int nameRow = 0;
    QFont varNameFont;
    if (cw >= 6 && showVarNames) {
        int L = 0;
        for (int32_t j = firstCol; j <= lastCol; ++j) L = std::max<int>(L, varName(j).size());
        int cwidth = cw < 22 ? cw - 2 : 20;
        for (; cwidth >= 4; --cwidth) {
            varNameFont = courier(std::min(cwidth * 5 / 3, 16));
            QFontMetrics fm(varNameFont);
            charWidth = fm.averageCharWidth();
            capsWidth = capsOf(fm);
            lineHeight = fm.height();
            if (L * capsWidth < cw - 2) break;
        }
        if (cwidth >= 4) nameRow = lineHeight;
    }
    if (theApp) theApp->PumpWaitingMessages();
    if (stale()) return;

    const int plotW = (cw ? cw * visCols : visCols / colStep) + 2;
    const int plotH = (ch ? ch * visRows : visRows / rowStep) + 2;
    const int leftMargin = (w - plotW - rowCol - vbar - 4) / 2;
    const int topMargin = (h - plotH - nameRow - hbar - 6) / 2;
    const int pl = leftMargin + rowCol + 2, pt = topMargin + nameRow + 2;
    plot.setCoords(pl, pt, pl + plotW, pt + plotH);

    // scroll bars
    auto place = [&](bool vertical) {
        QScrollBar* b = vertical ? verticalBar : horizontalBar;
        const bool shown = vertical ? vShown : hShown;
        if (!shown) { b->hide(); return; }
        const int32_t total = vertical ? rowCount : colCount;
        const int32_t step = vertical ? rowStep : colStep;
        const int cell = vertical ? ch : cw;
        const int32_t first = vertical ? firstRow : firstCol;
        int32_t units = cell == 0 ? total / step : total;
        int32_t page = ((vertical ? plotH : plotW) - 2) / std::max(cell, 1);
        int32_t max = std::clamp(units - page + 1, 1, 32767);
        double perPos = double(std::max(units - page + 1, 1)) / max;
        int32_t pos = first;
        if (units >= 32768) pos = std::clamp(int32_t(double(first) / (units - page + 1) * 32767), 1, 32767);
        (vertical ? rowUnits : colUnits) = units;
        (vertical ? rowsPerPage : colsPerPage) = page;
        (vertical ? rowScrollMax : colScrollMax) = max;
        (vertical ? rowUnitsPerPos : colUnitsPerPos) = perPos;
        (vertical ? rowScrollPos : colScrollPos) = std::min(pos, max);
        const QSignalBlocker block(b);
        b->setRange(1, max);
        b->setPageStep(std::max(page, 1));
        b->setValue(std::min(pos, max));
        if (vertical) b->setGeometry(plot.right() + 4, plot.top() - 2, 12, plotH + 4);
        else b->setGeometry(plot.left() - 2, plot.bottom() + 2, plotW + 4, 10);
        b->show();
    };
    place(true);
    place(false);

    // row names
    if (rowCol > 0) {
        p.setFont(rowNameFont);
        p.setPen(Qt::black);
        QFontMetrics fm(rowNameFont);
        for (int32_t i = firstRow; i <= lastRow; ++i) {
            const QString n = rowName(i);
            const QRect box(leftMargin, pt + (i - firstRow) * ch, rowCol - 3, ch);
            const int align = fm.horizontalAdvance(n) <= box.width() ? Qt::AlignRight : Qt::AlignLeft;
            p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, n);
        }
        if (theApp) theApp->PumpWaitingMessages();
    }
    // variable names
    if (nameRow > 0) {
        p.setFont(varNameFont);
        p.setPen(Qt::black);
        for (int32_t j = firstCol; j <= lastCol; ++j) {
            const QRect box(pl + 1 + (j - firstCol) * cw, pt - nameRow - 2, cw, nameRow);
            p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, varName(j));
        }
        if (theApp) theApp->PumpWaitingMessages();
    }
    if (stale()) return;

    // frame of the matrix area
    const int extra = cw < 7 || ch < 7 ? 1 : 0;
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(pl - 2, pt - 2), QPoint(plot.right() + extra, plot.bottom() + extra)));
    p.drawRect(QRect(QPoint(pl - 1, pt - 1), QPoint(plot.right() + extra, plot.bottom() + extra)));
    p.setPen(Qt::white);
    p.drawLine(pl - 2, plot.bottom() + extra, plot.right() + extra, plot.bottom() + extra);
    p.drawLine(plot.right() + extra, pt - 2, plot.right() + extra, plot.bottom() + extra);

    QFont labelFont = courier(std::clamp(ch - 4, 1, 16));
    QFontMetrics lfm(labelFont);
    p.setFont(labelFont);
    auto mixed = [&](int x, int y, bool nonlinear, double c) {
        const QRgb old = img.valid(x, y) ? img.pixel(x, y) : qRgb(255, 255, 255);
        const QColor o(old);
        if (nonlinear || o == Qt::black) return QColor(Qt::black);
        if (c < 0) return (o == Qt::white || o == kRed) ? kRed : kMagenta;
        return (o == Qt::white || o == kBlue) ? kBlue : kMagenta;
    };
    for (int32_t j = firstCol; j <= lastCol; ++j) {
        if (theApp) theApp->PumpWaitingMessages();
        if (stale()) return;
        for (int32_t k = colStart[j - 1]; k < colStart[j]; ++k) {
            const int32_t ri = rowIndex[k - 1];
            const int32_t r = std::abs(ri);
            if (r < firstRow || r > lastRow) continue;
            const bool nonlinear = ri < 0;
            const double c = coef[k - 1];
            const int x = pl + 1 + (cw ? (j - firstCol) * cw : (j - firstCol) / colStep);
            const int y = pt + 1 + (ch ? (r - firstRow) * ch : (r - firstRow) / rowStep);
            if (cw < 2 && ch < 2) {
                if (img.valid(x, y)) img.setPixel(x, y, mixed(x, y, nonlinear, c).rgb());
            } else if (cw < 2) {
                p.setPen(mixed(x, y, nonlinear, c));
                p.drawLine(x, y, x, y + ch - 1);
            } else if (ch < 2) {
                p.setPen(mixed(x, y, nonlinear, c));
                p.drawLine(x, y, x + cw - 1, y);
            } else {
                const QColor colour = nonlinear ? QColor(Qt::black) : c >= 0 ? kBlue : kRed;
                if (cw >= 7 && ch >= 7) {
                    p.setPen(Qt::black);
                    p.setBrush(colour);
                    p.drawRect(QRect(QPoint(x, y), QPoint(x + cw - 1, y + ch - 1)));
                    for (QPoint q : {QPoint(x, y), QPoint(x + cw - 2, y), QPoint(x, y + ch - 2),
                                     QPoint(x + cw - 2, y + ch - 2)})
                        img.setPixel(q, qRgb(255, 255, 255));
                    p.setPen(Qt::white);
                    p.drawLine(x + 1, y + ch - 3, x + 1, y + 1);
                    p.drawLine(x + 1, y + 1, x + cw - 2, y + 1);
                    p.setPen(Qt::black);
                    p.drawLine(x + 1, y + ch - 3, x + cw - 2, y + ch - 3);
                    p.drawLine(x + cw - 2, y + ch - 3, x + cw - 2, y + 2);
                    if (ch >= 12) {
                        QString label = QStringLiteral("?");
                        if (!nonlinear) {
                            char b[40];
                            std::snprintf(b, sizeof b, "%g", c);
                            label = QString::fromLatin1(b);
                        }
                        if (lfm.horizontalAdvance(label) < cw - 6) {
                            p.setPen(Qt::white);
                            p.setBackground(colour);
                            p.drawText(QRect(QPoint(x + 3, y + 2), QPoint(x + cw - 3, y + ch - 3)),
                                       Qt::AlignCenter | Qt::TextSingleLine, label);
                        }
                    }
                } else {
                    p.fillRect(QRect(x, y, cw, ch), colour);
                }
            }
        }
    }
    p.end();
    show();
}

// Zoom in or out around the cell under the point where the menu was opened.
void CGraphicView::ZoomAround(QPoint at, bool in) {
    if (!plot.contains(at) || colStart.empty()) return;
    const int32_t visRows = lastRow - firstRow + 1, visCols = lastCol - firstCol + 1;
    const int32_t cellRow = firstRow + int32_t(std::floor(double(at.y() - plot.top()) * visRows /
                                                          std::max(1, plot.bottom() - plot.top())));
    const int32_t cellCol = firstCol + int32_t(std::floor(double(visCols) * (at.x() - plot.left()) /
                                                          std::max(1, plot.right() - plot.left())));
    auto count = [in](int32_t n) {
        return in ? std::max(1, 2 * (std::min(n / 2, n - 1) / 2))
                  : 2 * ((std::max(3 * n / 2, n + 1) + 1) / 2);
    };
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
    if (firstRow == lastRow && firstCol == lastCol) return;
    ZoomAround(at, true);
}
void CGraphicView::ZoomOut(QPoint at) {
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
    case QAbstractSlider::SliderPageStepSub: steps = -(page / 4 + 1); break;
    case QAbstractSlider::SliderPageStepAdd: steps = page / 4 + 1; break;
    case QAbstractSlider::SliderMove:
        steps = int32_t((newPos - pos) * (vertical ? rowUnitsPerPos : colUnitsPerPos));
        break;
    default: return;
    }
    if (steps < 0) {
        first = std::max(1, first + steps * step);
        last = std::min(total, first + step * page - 1);
    } else if (steps > 0) {
        last = std::min(total, last + steps * step);
        first = std::max(1, last - step * page + 1);
    }
    pos = std::min(first, vertical ? rowScrollMax : colScrollMax);
    QScrollBar* b = vertical ? verticalBar : horizontalBar;
    const QSignalBlocker block(b);
    b->setValue(pos);
    OnDraw();
}

bool CGraphicView::menuEnabled(int32_t id) const {
    const bool single = firstRow == lastRow && firstCol == lastCol;
    const bool all = firstRow == 1 && lastRow == rowCount && firstCol == 1 && lastCol == colCount;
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
        if (id >= ID_ROW_NAMES) {
            a->setCheckable(true);
            a->setChecked(id == ID_ROW_NAMES ? showRowNames : id == ID_VAR_NAMES ? showVarNames : showScrollBars);
        }
        if (id == ID_VIEW_ALL) menu.addSeparator();
    }
    QAction* chosen = menu.exec(e->globalPos());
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
    grabMouse();
}

void CGraphicView::mouseMoveEvent(QMouseEvent* e) {
    menuJustClosed = 0;
    if (!dragging) return;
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
        band = i % 2 ? QRect(-1, 0, 0, 0) : r;
        repaint();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    band = QRect(-1, 0, 0, 0);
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
    const int32_t generated = GENMOD(theApp->workArray(), *theApp->context());
    theApp->ChangeBusy(true);
    f->SetPaneText(QString(), -1);
    if (!generated) return;

    CGraphicDoc* g = NewGraphicWindow(WK_PICTURE);
    if (!g) { theApp->ShowMessage(MSG_NOWINDOW); return; }
    g->baseTitle = doc->baseTitle();
    g->UpdateTitle();
    CGraphicView* v = g->view;
    const int32_t objRow = theApp->Link(27), sense = theApp->Link(65);
    v->colCount = theApp->Link(67);
    v->rowCount = theApp->Link(68);
    if (v->colCount > 0 && v->rowCount > 0) {
        v->firstCol = v->firstRow = 1;
        v->lastCol = v->colCount;
        v->lastRow = v->rowCount;
        v->FillFromEngine(objRow, sense);
    }
    const int32_t code = 0, value = 1, host = 0;
    int32_t interrupt = 0;
    STSGNC(&host, &code, &value, &interrupt);
    v->OnDraw();
}
