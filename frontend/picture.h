// CGraphicView - the view of graphic windows: the matrix picture of a generated model (drawn
// into an image outside the paint handler, pumping waiting events between columns, then
// shown), zoomable and scrollable; or the chart of a graph window.
#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <vector>

class CGraph;
class CGraphicDoc;
class QColor;
class QFontMetrics;
class QPainter;
class QScrollBar;

// Commands of the picture's context menu.
enum PictureCommand : int32_t {
    ID_ZOOM_IN = 50001, ID_ZOOM_OUT = 50002, ID_VIEW_ALL = 50003,
    ID_ROW_NAMES = 50004, ID_VAR_NAMES = 50005, ID_SCROLL_BARS = 50006,
};

class CGraphicView : public QWidget {
    Q_OBJECT
public:
    explicit CGraphicView(CGraphicDoc* doc);
    ~CGraphicView() override;
    CGraphicDoc* doc() const { return doc_; }

    void OnDraw();                       // draws the picture into the image, then shows it
    const QImage& image() const { return image_; }
    bool FillFromEngine(int32_t objRow, int32_t sense);
    void ZoomIn(QPoint at);
    void ZoomOut(QPoint at);
    void ViewAll();
    void ZoomToRect(QRect r);            // the visible range from a rectangle over the plot
    void Scroll(bool vertical, int action, int newPos = 0);
    QRect plotRect() const { return plot; }
    QScrollBar* scrollBar(bool vertical) const { return vertical ? verticalBar : horizontalBar; }
    void OnCommand(int32_t id);
    bool menuEnabled(int32_t id) const;
    bool tooSmall() const { return tooSmall_; }   // the last drawing found the window too small

    int32_t drawDepth = 0;
    int32_t dragging = 0;
    int32_t menuJustClosed = 0;
    int32_t showVarNames = 1, showRowNames = 1, showScrollBars = 1;
    int32_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    int32_t rowCount = 0, colCount = 0;
    int32_t rowUnits = 0, colUnits = 0;
    int32_t rowsPerPage = 0, colsPerPage = 0;
    int32_t rowScrollMax = 0, colScrollMax = 0;
    int32_t rowScrollPos = 0, colScrollPos = 0;
    int32_t rowStep = 1, colStep = 1;
    int32_t charWidth = 0, capsWidth = 0, lineHeight = 0;
    int varNamePixels = 0, rowNamePixels = 0;   // the name sizes of the last drawing, 0 for none
    std::vector<int32_t> rowIndex, colStart;
    std::vector<double> coef;
    double rowUnitsPerPos = 1, colUnitsPerPos = 1;
    QPoint mouse, anchor, menuPoint;
    QRect plot;
    QRect band{-1, 0, 0, 0};
    QScrollBar* verticalBar = nullptr;
    QScrollBar* horizontalBar = nullptr;
    std::vector<char> rowNameChars, varNameChars;
    std::vector<int32_t> rowNameEnds, varNameEnds;
    CGraph* graph = nullptr;
    QSize lastSize;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
private:
    void RequestDraw();
    QString rowName(int32_t i) const;
    QString varName(int32_t j) const;
    void ZoomAround(QPoint at, bool in);
    struct Layout;
    bool DrawIsStale(const Layout& l);
    void LayOutRows(Layout& l, int reserved);
    void LayOutColumns(Layout& l);
    void PlaceScrollBar(const Layout& l, bool vertical);
    void DrawNames(QPainter& p, const Layout& l);
    void DrawFrame(QPainter& p, const Layout& l);
    bool DrawCells(QImage& img, QPainter& p, const Layout& l);
    void DrawRaisedCell(QImage& img, QPainter& p, const QFontMetrics& lfm, QRect cell, const QColor& colour,
                        bool nonlinear, double c);
    CGraphicDoc* doc_;
    QImage image_;
    bool drawQueued_ = false;
    bool tooSmall_ = false;
    uint32_t drawGeneration_ = 0;
};
