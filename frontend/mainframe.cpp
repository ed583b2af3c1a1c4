// The main frame, its status bar and progress bar, and the splash window.
#include "mainframe.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMimeData>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTextCursor>
#include <QToolBar>
#include <QTime>
#include <functional>
#include "app.h"
#include "graphs.h"
#include "appcmds.h"
#include "dialogs.h"
#include "core/config.h"
#include "core/ctx_params.h"
#include "modelcmds.h"
#include "smalldlgs.h"
#include "statuswnd.h"
#include "textdoc.h"

namespace {
// Parameter numbers of the frame's display options.
constexpr int32_t kParSplash = 25, kParStabar = 29, kParToolbr = 31;
constexpr int32_t kLinkRows = 6, kLinkVars = 7;

// brandTile - white bold text of the given pixel size on the program's blue, in area (the whole
// tile when empty).
QPixmap brandTile(QSize size, const QString& text, int pixels, QRect area = QRect()) {
    QPixmap pm(size);
    pm.fill(QColor(0x1f, 0x4e, 0x8c));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(pixels);
    p.setFont(f);
    p.drawText(area.isNull() ? pm.rect() : area, Qt::AlignCenter, text);
    return pm;
}

// appIcon - the program's icon: a "T" on a blue tile.
QIcon appIcon() { return QIcon(brandTile(QSize(32, 32), QStringLiteral("T"), 24)); }

// savedOption - an integer parameter as the engine holds it now; dflt before the engine exists.
int32_t savedOption(int32_t number, int32_t dflt) {
    if (!theApp || !theApp->context()) return dflt;
    CTAVROTolerances t{};
    t.count = 100;
    RETTOLS(*theApp->context(), t.count, t.type, t.fvalue, t.fdefault, t.flower, t.fupper, t.ivalue, t.idefault,
            t.ilower, t.iupper);
    return t.ivalue[number - 1];
}

bool isModelKind(int32_t k) { return k == WK_MODEL || k == WK_TEXTMODEL; }

// drawnIcon - a 24-pixel icon drawn by paint on a clear ground.
QIcon drawnIcon(const std::function<void(QPainter&)>& paint) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pm);
}

// sheet - a sheet of paper with a folded corner; page - one with ruled lines.
void sheet(QPainter& p) {
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{5.5, 2.5}, {15.5, 2.5}, {19.5, 6.5}, {19.5, 21.5}, {5.5, 21.5}}));
    p.drawPolyline(QPolygonF({{15.5, 2.5}, {15.5, 6.5}, {19.5, 6.5}}));
}
void page(QPainter& p) {
    sheet(p);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1));
    for (int y = 9; y <= 18; y += 3) p.drawLine(QPointF(8, y + 0.5), QPointF(17, y + 0.5));
}

// toolIcon - the toolbar button's picture: the desktop theme's where one fits, else our own.
QIcon toolIcon(int32_t id) {
    const QColor blue(0x1f, 0x4e, 0x8c), green(0x2e, 0x8b, 0x3e);
    switch (id) {
    case ID_FILE_NEW:
        return QIcon::fromTheme(QStringLiteral("document-new"), drawnIcon(sheet));
    case ID_FILE_OPEN:
        return QIcon::fromTheme(QStringLiteral("document-open"), drawnIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x8a, 0x6d, 0x1e), 1));
            p.setBrush(QColor(0xf2, 0xc9, 0x4c));
            p.drawPolygon(QPolygonF({{2.5, 6.5}, {9.5, 6.5}, {11.5, 8.5}, {20.5, 8.5}, {20.5, 19.5}, {2.5, 19.5}}));
            p.setBrush(QColor(0xf8, 0xdd, 0x7a));
            p.drawPolygon(QPolygonF({{5.5, 11.5}, {22.5, 11.5}, {20.5, 19.5}, {2.5, 19.5}}));
        }));
    case ID_SOLVE:   // a green arrow: go
        return drawnIcon([green](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(green);
            p.drawPolygon(QPolygonF({{6, 3}, {20, 12}, {6, 21}}));
        });
    case ID_SOLUTION:   // a report page with a check mark
        return drawnIcon([green](QPainter& p) {
            page(p);
            p.setPen(QPen(green, 2.5));
            p.drawPolyline(QPolygonF({{9, 14}, {12, 18}, {21, 7}}));
        });
    case ID_LOOK:   // a page under a magnifying glass
        return drawnIcon([blue](QPainter& p) {
            page(p);
            p.setPen(QPen(blue, 2));
            p.setBrush(QColor(255, 255, 255, 160));
            p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
            p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        });
    case ID_COMMAND_WINDOW:   // a prompt on a dark window
        return QIcon::fromTheme(QStringLiteral("utilities-terminal"), drawnIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
            p.setBrush(QColor(0x22, 0x22, 0x22));
            p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
            p.setPen(QPen(Qt::white, 1.5));
            p.drawPolyline(QPolygonF({{6, 9}, {9, 12}, {6, 15}}));
            p.drawLine(QPointF(11, 15), QPointF(16, 15));
        }));
    case ID_STATUS_WINDOW:   // bars of progress
        return drawnIcon([blue, green](QPainter& p) {
            p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 3.5, 19, 17));
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            p.drawRect(QRectF(5, 12, 3, 6));
            p.drawRect(QRectF(10.5, 8, 3, 10));
            p.setBrush(green);
            p.drawRect(QRectF(16, 6, 3, 12));
        });
    default:
        return QIcon();
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The status bar: the message pane, the progress pane that stretches, and seven indicators
// sized by their texts.

CMainStatusBar::CMainStatusBar() {
    setObjectName(QStringLiteral("StatusBar"));
    const char* const sizing[PANE_COUNT] = {"", " ", "CAP", "NUM", "OVR", "MOD", "SOLVE", "XXXXXXXXXXXX", "00:00 AM"};
    for (int i = 0; i < PANE_COUNT; ++i) {
        if (i == PANE_PROGRESS) continue;   // the holder below is that pane
        auto* l = new QLabel;
        l->setObjectName(QStringLiteral("pane%1").arg(i));
        if (i >= PANE_CAPS) {
            l->setAlignment(Qt::AlignCenter);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString::fromLatin1(sizing[i])) + 10);
        }
        panes_[i] = l;
    }
    panes_[PANE_MESSAGE]->setText(QStringLiteral("Ready"));
    // The message pane is three logical inches wide.
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    panes_[PANE_MESSAGE]->setFixedWidth(3 * dpi);
    addWidget(panes_[PANE_MESSAGE]);
    holder_ = new QWidget;
    holder_->setObjectName(QStringLiteral("pane1"));
    auto* hl = new QHBoxLayout(holder_);
    hl->setContentsMargins(0, 0, 0, 0);
    addWidget(holder_, 1);
    for (int i = PANE_CAPS; i < PANE_COUNT; ++i) addPermanentWidget(panes_[i]);
    panes_[PANE_CAPS]->setText(QStringLiteral("CAP"));
    panes_[PANE_NUM]->setText(QStringLiteral("NUM"));
}

void CMainStatusBar::SetPane0Locked(const QString& text) {
    locked_ = false;
    panes_[PANE_MESSAGE]->setText(text);
    panes_[PANE_MESSAGE]->repaint();
    locked_ = true;
}

void CMainStatusBar::SetPane0Unlocked(const QString& text) {
    locked_ = false;
    panes_[PANE_MESSAGE]->setText(text);
    panes_[PANE_MESSAGE]->repaint();
}

void CMainStatusBar::SetPane0Text(const QString& text) {
    if (!locked_) panes_[PANE_MESSAGE]->setText(text);
}

// ---------------------------------------------------------------------------------------------

// Long: the window's menus, keys and toolbar built in their order on the screen.
CMainFrame::CMainFrame() {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("TAVRO"));
    const QIcon icon = appIcon();
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);   // every dialog's too
    mdi_ = new QMdiArea;
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        if (CTextView* v = theApp ? theApp->activeTextView() : nullptr) v->doc()->UpdateTitle();
        UpdateFrameTitle();
    });

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    menus_.insert(QStringLiteral("File"), file);
    addCommand(file, ID_FILE_NEW, QStringLiteral("&New"), QKeySequence());   // the toolbar's: the default kind
    addCommand(file, ID_FILE_OPEN, QStringLiteral("&Open...\tF3"), QKeySequence(Qt::Key_F3));
    file->addSeparator();
    addCommand(file, ID_LOG_OUTPUT, QStringLiteral("&Log Output..."), QKeySequence(Qt::Key_F9))
        ->setCheckable(true);
    addCommand(file, ID_TAKE_COMMANDS, QStringLiteral("&Take Commands..."), QKeySequence(Qt::Key_F11));
    addCommand(file, ID_IMPORT_PERVA, QStringLiteral("&Import PERVA File..."), QKeySequence(Qt::Key_F12));
    addCommand(file, ID_IMPORT_MPS, QStringLiteral("Import &MPS File..."), QKeySequence());
    QMenu* exportMenu = file->addMenu(QStringLiteral("&Export File"));
    menus_.insert(QStringLiteral("Export File"), exportMenu);
    addCommand(exportMenu, ID_EXPORT_MPS, QStringLiteral("MPS Format..."), QKeySequence());
    addCommand(exportMenu, ID_EXPORT_MPI, QStringLiteral("MPI Format..."), QKeySequence());
    file->addSeparator();
    addCommand(file, ID_DB_USER, QStringLiteral("&Database User Info"), QKeySequence());
    file->addSeparator();
    addCommand(file, ID_APP_EXIT, QStringLiteral("E&xit"), QKeySequence(Qt::Key_F10));
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    menus_.insert(QStringLiteral("Edit"), edit);
    // Copy serves text, model and graph windows; it and Insert New Object take their places
    // among the editing commands (InstallDocumentCommands).
    edit->removeAction(addCommand(edit, graphcmd::Copy, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)));
    edit->removeAction(addCommand(edit, graphcmd::InsertObject, QStringLiteral("Insert &New Object..."), QKeySequence()));
    addCommand(file, graphcmd::Print, QStringLiteral("&Print..."), QKeySequence());   // not for pictures

    QMenu* solver = menuBar()->addMenu(QStringLiteral("&TAVRO"));
    menus_.insert(QStringLiteral("TAVRO"), solver);
    addCommand(solver, ID_SOLVE, QStringLiteral("&Solve\tCtrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S));
    addCommand(solver, ID_SOLUTION, QStringLiteral("S&olution...\tCtrl+O"), QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(solver, ID_RANGE, QStringLiteral("&Range\tCtrl+R"), QKeySequence(Qt::CTRL | Qt::Key_R));
    solver->addSeparator();
    QMenu* generate = solver->addMenu(QStringLiteral("&Generate"));
    menus_.insert(QStringLiteral("Generate"), generate);
    addCommand(generate, ID_GENERATE, QStringLiteral("Display model\tCtrl+G"), QKeySequence(Qt::CTRL | Qt::Key_G));
    addCommand(generate, ID_GENERATE_ONLY, QStringLiteral("Don't display model\tCtrl+Q"),
               QKeySequence(Qt::CTRL | Qt::Key_Q));
    addCommand(solver, ID_DEBUG, QStringLiteral("&Debug\tCtrl+D"), QKeySequence(Qt::CTRL | Qt::Key_D));
    addCommand(solver, ID_MODEL_STATS, QStringLiteral("&Model Statistics\tCtrl+E"), QKeySequence(Qt::CTRL | Qt::Key_E));
    addCommand(solver, ID_LOOK, QStringLiteral("&Look...\tCtrl+L"), QKeySequence(Qt::CTRL | Qt::Key_L));
    addCommand(solver, graphcmd::Picture, QStringLiteral("P&icture\tCtrl+K"), QKeySequence(Qt::CTRL | Qt::Key_K));
    solver->addSeparator();
    addCommand(solver, graphcmd::ExportDirect, QStringLiteral("&Export to Spreadsheet (Direct)..."), QKeySequence());
    addCommand(solver, graphcmd::ExportFile, QStringLiteral("Export to Spreadsheet &File..."), QKeySequence());
    solver->addSeparator();
    addCommand(solver, ID_OPTIONS, QStringLiteral("O&ptions...\tCtrl+I"), QKeySequence(Qt::CTRL | Qt::Key_I));

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    menus_.insert(QStringLiteral("Window"), window);
    addCommand(window, ID_COMMAND_WINDOW, QStringLiteral("&Command Window"), QKeySequence(Qt::CTRL | Qt::Key_1));
    addCommand(window, ID_STATUS_WINDOW, QStringLiteral("&Status Window\tCtrl+2"), QKeySequence(Qt::CTRL | Qt::Key_2));
    addCommand(window, ID_SEND_TO_BACK, QStringLiteral("Send To &Back\tCtrl+B"), QKeySequence(Qt::CTRL | Qt::Key_B));
    addCommand(window, ID_CLOSE_ALL, QStringLiteral("Close &All\tCtrl+3"), QKeySequence(Qt::CTRL | Qt::Key_3));
    addCommand(window, ID_WINDOW_TILE, QStringLiteral("&Tile\tCtrl+4"), QKeySequence(Qt::CTRL | Qt::Key_4));
    // The keys of every multiple-document program: Ctrl+F4 closes the active child window,
    // Ctrl+F6 and Ctrl+Shift+F6 step through them (see also PlaceNewChild).
    const std::pair<int32_t, QKeySequence> childKeys[] = {{ID_CLOSE_CHILD, QKeySequence(Qt::CTRL | Qt::Key_F4)},
                                                          {ID_NEXT_PANE, QKeySequence(Qt::CTRL | Qt::Key_F6)},
                                                          {ID_PREV_PANE, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6)}};
    for (const auto& [id, key] : childKeys) {
        auto* a = new QAction(this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        actions_.insert(id, a);
        connect(a, &QAction::triggered, this, [this, id = id] {
            if (id == ID_CLOSE_CHILD) mdi_->closeActiveSubWindow();
            else if (id == ID_NEXT_PANE) mdi_->activateNextSubWindow();
            else mdi_->activatePreviousSubWindow();
            if (QMdiSubWindow* s = mdi_->activeSubWindow(); s && s->widget()) s->widget()->setFocus();
        });
    }
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    menus_.insert(QStringLiteral("Help"), help);
    addCommand(help, ID_AUTO_UPDATE, QStringLiteral("Auto&Update"), QKeySequence())->setCheckable(true);
    InstallDocumentCommands(this);
    // Print Setup after the printing items; the recent files and Exit close the File menu.
    QAction* exitItem = action(ID_APP_EXIT);
    file->removeAction(exitItem);
    addCommand(file, ID_PRINT_SETUP, QStringLiteral("Print Set&up..."), QKeySequence());
    recentEnd_ = file->addSeparator();
    file->addAction(exitItem);
    connect(window, &QMenu::aboutToShow, this, &CMainFrame::FillWindowMenu);
    // A menu that opens shows the states of now, even inside a dialog's or the engine's loop.
    for (QAction* m : menuBar()->actions())
        if (m->menu()) connect(m->menu(), &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);

    // The toolbar; the Solve button shows a solve in progress.
    toolbar_ = addToolBar(QStringLiteral("TAVRO"));
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->addAction(action(ID_FILE_NEW));
    toolbar_->addAction(action(ID_FILE_OPEN));
    toolbar_->addSeparator();
    toolbar_->addAction(action(ID_SOLVE));
    toolbar_->addAction(action(ID_SOLUTION));
    toolbar_->addAction(action(ID_LOOK));
    toolbar_->addSeparator();
    toolbar_->addAction(action(ID_COMMAND_WINDOW));
    toolbar_->addAction(action(ID_STATUS_WINDOW));
    // Pictures on the buttons; the command's name is the button's tool tip.
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setIconSize(QSize(24, 24));
    for (QAction* a : toolbar_->actions()) {
        if (a->isSeparator()) continue;
        a->setIcon(toolIcon(a->data().toInt()));
        a->setIconVisibleInMenu(false);
        a->setToolTip(a->text().remove(QLatin1Char('&')));
    }
    toolbar_->setVisible(savedOption(kParToolbr, 1) == 1);

    status_ = new CMainStatusBar;
    setStatusBar(status_);
    status_->setVisible(savedOption(kParStabar, 1) == 1);
    SetSolveButtonPressed(false);

    if (savedOption(kParSplash, 1) == 1) CSplashWindow::ShowSplashScreen(this);
}

CMainFrame::~CMainFrame() {
    if (bar_) EndProgress();
    if (CSplashWindow* s = CSplashWindow::current()) s->HideSplashScreen();
}

// addCommand - one action per command id, routed by dispatch.
QAction* CMainFrame::addCommand(QMenu* menu, int32_t id, const QString& text, const QKeySequence& key) {
    auto* a = new QAction(text.section(QLatin1Char('\t'), 0, 0), this);
    a->setData(id);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::ApplicationShortcut);
    menu->addAction(a);
    addAction(a);
    actions_.insert(id, a);
    connect(a, &QAction::triggered, this, [this, id] { dispatch(id); });
    return a;
}

// dispatch - a command goes to the active model window when it is an engine command of one,
// to the frame for its own window commands, else to the application.
void CMainFrame::dispatch(int32_t id) {
    if (!theApp) return;
    if (id == ID_SOLUTION) { OnGraphsCommand(id); return; }   // the Solution dialog: text or graph
    if (IsModelWindowCommand(id)) {
        CTextDoc* doc = theApp->activeTextView() ? theApp->activeTextView()->doc() : nullptr;
        if (doc && doc->kind() != WK_COMMAND) { RunModelWindowCommand(doc, id); return; }
        if (id == ID_SOLVE) theApp->OnSolve();
        else if (id == ID_LOOK && doc) RunModelWindowCommand(doc, id);
        return;
    }
    switch (id) {
    case ID_FILE_NEW: theApp->OnFileNew(); break;
    case ID_FILE_OPEN: theApp->OnFileOpen(); break;
    case ID_LOG_OUTPUT: theApp->OnLogOutput(); break;
    case ID_TAKE_COMMANDS: theApp->OnTakeCommands(); break;
    case ID_IMPORT_PERVA: theApp->OnImportPervaFile(); break;
    case ID_IMPORT_MPS: theApp->OnImportMps(); break;
    case ID_APP_EXIT: theApp->OnAppExit(); break;
    case ID_COMMAND_WINDOW: theApp->OnCommandWindow(); break;
    case ID_STATUS_WINDOW: theApp->OnStatusWindow(); break;
    case ID_WINDOW_TILE: theApp->OnWindowTile(); break;
    case ID_AUTO_UPDATE: theApp->OnAutoUpdate(); break;
    case ID_OPTIONS: theApp->OnOptions(); break;
    case ID_CLOSE_ALL: OnCloseAll(); break;
    case ID_SEND_TO_BACK: OnSendToBack(); break;
    case ID_DB_USER: OnDatabaseUserInfo(); break;
    case ID_PRINT_SETUP: OnPrintSetup(); break;
    default: OnGraphsCommand(id); break;
    }
}

QString CMainFrame::paneText() const { return status_->pane(PANE_MESSAGE)->text(); }

// SetPaneText - the message pane; a locked pane changes only through a lock or unlock.
void CMainFrame::SetPaneText(const QString& text, int lock) {
    if (lock == 1) status_->SetPane0Locked(text);
    else if (lock == 0) status_->SetPane0Unlocked(text);
    else status_->SetPane0Text(text);
}

// SetToolbarIndeterminate - the toolbar waits while an error dialog is up (a toolbar here has
// no third state: it is disabled).
void CMainFrame::SetToolbarIndeterminate(bool on) { toolbar_->setEnabled(!on); }

// SetSolveButtonPressed - the Solve command is checkable only while pressed, so that its menu
// item shows no empty check box.
void CMainFrame::SetSolveButtonPressed(bool pressed) {
    if (QAction* a = action(ID_SOLVE)) {
        const QSignalBlocker block(a);
        a->setCheckable(pressed);
        a->setChecked(pressed);
    }
    if (status_) status_->pane(PANE_SOLVE)->setText(pressed ? QStringLiteral("SOLVE") : QString());
}

bool CMainFrame::event(QEvent* e) {
    // A maximised child adds its title to the frame's in brackets: the frame keeps one form.
    if (e->type() == QEvent::WindowTitleChange && windowTitle() != FrameTitle()) UpdateFrameTitle();
    if (e->type() == WM_START_COMMAND_LOOP) {
        OnStartCommandLoop();
        return true;
    }
    // Menu prompts: the idle prompt is "Ready" unless a solve runs; a locked pane keeps its text.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        const bool solving = StatusWindow() && StatusWindow()->solving();
        if (tip.isEmpty()) { if (!solving) status_->SetPane0Text(QStringLiteral("Ready")); }
        else status_->SetPane0Text(tip);
        return true;
    }
    return QMainWindow::event(e);
}

// OnStartCommandLoop - runs the engine's command interpreter until QUIT or an exit request,
// then the Exit command.
void CMainFrame::OnStartCommandLoop() {
    if (CTextView* v = theApp->activeTextView()) v->doc()->UpdateTitle();
    theApp->StartCommandLoop();
}

// closeEvent - refused while the engine works; otherwise the documents are offered for saving.
void CMainFrame::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (!theApp) return;
    if (!theApp->IsIdle()) { theApp->ShowMessage(MSG_BUSY); return; }
    if (!theApp->SaveAllModified()) return;
    DestroyWindow();
}

// DestroyWindow - hides the frame and asks the command loop to end; the object itself goes
// when the application's message loop has ended.
void CMainFrame::DestroyWindow() {
    if (destroyed_) return;
    destroyed_ = true;
    hide();
    if (theApp) theApp->RequestExit();
}

// ---------------------------------------------------------------------------------------------
// The progress bar: at most 40 visible moves over its range; every step keeps the windows alive.

void CMainFrame::BeginProgress(int32_t range, const QString& caption) {
    if (bar_) return;
    range_ = range;
    bar_ = new QProgressBar(status_->progressHolder());
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setTextVisible(false);
    status_->progressHolder()->layout()->addWidget(bar_);
    scale_ = range / barMaximum_ + 1;
    bar_->setRange(0, range / scale_);
    bar_->setValue(0);
    bar_->show();
    step_ = std::max(range / steps_, 1);
    next_ = step_;
    status_->SetPane0Locked(caption);
}

void CMainFrame::StepProgress(int32_t position) {
    if (theApp) theApp->PumpIfDue();
    if (!bar_ || position <= next_) return;
    bar_->setValue(position / scale_);
    next_ = std::min(position + step_, range_);
}

void CMainFrame::EndProgress() {
    if (!bar_) return;
    bar_->setValue(range_ / scale_);
    delete bar_;
    bar_ = nullptr;
    status_->SetPane0Unlocked(QString());
}

// ---------------------------------------------------------------------------------------------
// Update handlers and panes, run in the idle step.

int CMainFrame::CountMDIChildren() const { return static_cast<int>(mdi_->subWindowList().size()); }

// GetActiveMDIChildWnd - the active child; in a hidden or inactive frame the current one, else
// the topmost.
QMdiSubWindow* CMainFrame::GetActiveMDIChildWnd() const {
    QMdiSubWindow* s = mdi_->activeSubWindow();
    if (!s) s = mdi_->currentSubWindow();
    if (!s) {
        const QList<QMdiSubWindow*> stack = mdi_->subWindowList(QMdiArea::StackingOrder);
        if (!stack.isEmpty()) s = stack.last();
    }
    return s;
}

QString CMainFrame::FrameTitle() const {
    QMdiSubWindow* s = mdi_ ? GetActiveMDIChildWnd() : nullptr;
    return s ? QStringLiteral("TAVRO - ") + s->windowTitle() : QStringLiteral("TAVRO");
}

void CMainFrame::UpdateFrameTitle() {
    const QString t = FrameTitle();
    if (windowTitle() != t) setWindowTitle(t);
}

void CMainFrame::ActivateChild(QMdiSubWindow* s) {
    if (!mdi_->subWindowList().contains(s)) return;
    if (s->isMinimized()) s->showNormal();
    mdi_->setActiveSubWindow(s);
    if (s->widget()) s->widget()->setFocus();
}

// OnMoreWindows - every child window in a list to choose from.
void CMainFrame::OnMoreWindows() {
    const QList<QMdiSubWindow*> children = mdi_->subWindowList();
    QStringList titles;
    for (QMdiSubWindow* s : children) titles << s->windowTitle();
    CSelectWindowDlg dlg(titles, static_cast<int>(children.indexOf(GetActiveMDIChildWnd())), this);
    if (RunModal(dlg) != QDialog::Accepted) return;
    const int i = dlg.choice();
    if (i >= 0 && i < children.size()) ActivateChild(children[i]);
}

// escapeAmpersands - a text shown in a menu item as it is.
static QString escapeAmpersands(QString t) { return t.replace(QLatin1Char('&'), QStringLiteral("&&")); }

void CMainFrame::SetRecentFiles(const QStringList& files) {
    QMenu* file = menuNamed(QStringLiteral("File"));
    for (QAction* a : std::as_const(recent_)) {
        file->removeAction(a);
        delete a;
    }
    recent_.clear();
    if (files.isEmpty()) return;
    recent_ << new QAction(this);
    recent_.first()->setSeparator(true);
    for (int i = 0; i < files.size(); ++i) {
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(escapeAmpersands(QDir::toNativeSeparators(files[i]))), this);
        a->setData(ID_RECENT_FILE_1 + i);
        const QString path = files[i];
        connect(a, &QAction::triggered, this, [path] { if (theApp) theApp->OpenRecentFile(path); });
        recent_ << a;
    }
    file->insertActions(recentEnd_, recent_);
}

void CMainFrame::FillWindowMenu() {
    QMenu* window = menuNamed(QStringLiteral("Window"));
    for (QAction* a : std::as_const(windowItems_)) {
        window->removeAction(a);
        delete a;
    }
    windowItems_.clear();
    const QList<QMdiSubWindow*> children = mdi_->subWindowList();
    if (children.isEmpty()) return;
    windowItems_ << window->addSeparator();
    QMdiSubWindow* active = GetActiveMDIChildWnd();
    for (int i = 0; i < children.size() && i < 9; ++i) {
        QMdiSubWindow* s = children[i];
        QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(escapeAmpersands(s->windowTitle())));
        a->setData(ID_WINDOW_1 + i);
        a->setCheckable(s == active);   // a check mark on the active one, no box on the others
        a->setChecked(s == active);
        connect(a, &QAction::triggered, this, [this, s] { ActivateChild(s); });
        windowItems_ << a;
    }
    if (children.size() > 9) {
        QAction* more = window->addAction(QStringLiteral("&More Windows..."));
        more->setData(ID_MORE_WINDOWS);
        connect(more, &QAction::triggered, this, &CMainFrame::OnMoreWindows);
        windowItems_ << more;
    }
}

// OnPrintSetup - the printer, paper and margins that Print and Print Preview use.
void CMainFrame::OnPrintSetup() {
    QPageSetupDialog dlg(&ProgramPrinter(), this);
    dlg.setObjectName(QStringLiteral("PrintSetup"));
    RunModal(dlg);
}

void CMainFrame::PlaceNewChild(QMdiSubWindow* child, QMdiSubWindow* previous, QSize least) {
    constexpr int step = 26;
    const QSize area = mdi_->viewport()->size();
    const QSize size = QSize(area.width() * 2 / 3, area.height() * 2 / 3).expandedTo(least);
    QPoint at(0, 0);
    if (previous && previous != child) {
        // One step down and right of the window it came from, and past any window already
        // there (a second report of the same model opens beside the first, not on it).
        QList<QPoint> taken;
        for (QMdiSubWindow* w : mdi_->subWindowList())
            if (w != child && w->isVisible()) taken << w->pos();
        at = previous->pos();
        for (int tries = 0; tries < 64; ++tries) {
            const QPoint last = at;
            at += QPoint(step, step);
            if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
                at = last == QPoint(0, 0) ? QPoint(step, step) : QPoint(0, 0);
            if (!taken.contains(at)) break;
        }
    }
    child->setGeometry(QRect(at, size));
    // The keys of a child's system menu belong to that child alone (the same key in every
    // child's menu would make each of them ambiguous); Ctrl+F4 is the frame's.
    if (QMenu* m = child->systemMenu())
        for (QAction* a : m->actions()) {
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            QList<QKeySequence> keys = a->shortcuts();
            keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4));
            a->setShortcuts(keys);
        }
    connect(child, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    connect(child, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &CMainFrame::UpdateFrameTitle, Qt::QueuedConnection);
    });
    child->show();
    mdi_->setActiveSubWindow(child);
    UpdateFrameTitle();
}

// ClockText - "h:mm am" with a leading blank for a short text.
QString CMainFrame::ClockText(int hour, int minute) {
    const char* half = hour < 12 ? "am" : "pm";
    const int h = hour > 12 ? hour - 12 : hour;
    QString t = QString::asprintf("%d:%02d %s", h, minute, half);
    if (t.size() <= 7) t.prepend(QLatin1Char(' '));
    return t;
}

void CMainFrame::UpdatePanes() {
    const QTime now = QTime::currentTime();
    if (now.hour() != shownHour_ || now.minute() != shownMinute_) {
        shownHour_ = now.hour();
        shownMinute_ = now.minute();
        status_->pane(clockPane_)->setText(ClockText(shownHour_, shownMinute_));
    }
    // Lock keys: Qt offers no query of their state, so the panes stay dimmed.
    status_->pane(PANE_CAPS)->setEnabled(false);
    status_->pane(PANE_NUM)->setEnabled(false);
    CTextView* v = theApp ? theApp->activeTextView() : nullptr;
    status_->pane(PANE_OVR)->setText(v && v->overwriteMode() ? QStringLiteral("OVR") : QString());
    status_->pane(PANE_MOD)->setText(v && v->doc()->IsModified() ? QStringLiteral("MOD") : QString());
    QString lc;
    if (v && !v->textCursor().hasSelection()) {
        const QTextCursor c = v->textCursor();
        lc = QStringLiteral("Ln %1, Col %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1);
    }
    status_->pane(PANE_LINECOL)->setText(lc);
    const bool solving = StatusWindow() && StatusWindow()->solving();
    status_->pane(PANE_SOLVE)->setText(solving ? QStringLiteral("SOLVE") : QString());
}

// UpdateCommandStates - which commands can be chosen now.
void CMainFrame::UpdateCommandStates() {
    if (!theApp) return;
    const bool idle = theApp->IsIdle();
    CTextView* v = theApp->activeTextView();
    const int32_t kind = v ? v->doc()->kind() : WK_NONE;
    const bool hasText = v && !v->document()->isEmpty();
    const bool model = v && isModelKind(kind);
    const int children = CountMDIChildren();
    const bool graphActive = GetActiveMDIChildWnd() && !v;   // a child that is no text window
    const bool solving = StatusWindow() && StatusWindow()->solving();
    auto set = [this](int32_t id, bool on) { if (QAction* a = action(id)) a->setEnabled(on); };

    // Solve stays open on an empty model window so that its handler can say why it cannot run.
    if (QAction* a = action(ID_SOLVE)) {
        a->setEnabled(solving || model);
        const QSignalBlocker block(a);
        a->setCheckable(solving);
        a->setChecked(solving);
    }
    const bool solved = model && idle && (theApp->Link(kLinkRows) > 0 || theApp->Link(kLinkVars) > 0);
    for (int32_t id : {ID_SOLUTION, ID_EXPORT_OLE, ID_EXPORT_FILE, ID_EXPORT_ODBC}) set(id, solved);
    // Ranges are there only while the solver computes them (dual computations "prices and
    // ranges"); without them Range could only say that it cannot run.
    set(ID_RANGE, solved && theApp->context() && parwrk(*theApp->context()).DUALCO >= 2);
    const bool runnable = model && hasText && idle;
    for (int32_t id : {ID_GENERATE, ID_GENERATE_ONLY, ID_PICTURE, ID_MODEL_STATS, ID_DEBUG, ID_EXPORT_MPS,
                       ID_EXPORT_MPI})
        set(id, runnable);
    // Look reaches every text window so that its handler can refuse the ones that are no model.
    set(ID_LOOK, v && kind != WK_COMMAND && hasText && idle);
    set(ID_GOTO_LINE, hasText);
    set(ID_MATCH_PAREN, hasText);
    set(ID_SELECT_FONT, v && v->textCursor().hasSelection());
    set(graphcmd::Copy, graphActive || (v && v->textCursor().hasSelection()));
    set(ID_STATUS_WINDOW, !StatusWindow() || !StatusWindow()->isVisible());
    set(ID_COMMAND_WINDOW, true);   // makes the window, or brings it to the front
    set(ID_SEND_TO_BACK, children > 1);
    set(ID_WINDOW_TILE, children > 1);
    bool findOpen = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowTitle() == QLatin1String("Find") || w->windowTitle() == QLatin1String("Replace")))
            findOpen = true;
    set(ID_CLOSE_ALL, children > 0 || (StatusWindow() && StatusWindow()->isVisible()) || findOpen);
    set(ID_PASTE_SPECIAL, kind == WK_MODEL);
    set(ID_FILE_SAVE, children > 0 && !graphActive);
    set(ID_FILE_SAVE_AS, children > 0 && !graphActive);
    set(ID_PRINT_PREVIEW, !graphActive);
    set(ID_PRINT_SETUP, !graphActive);
    for (int32_t id : {ID_EDIT_FIND, ID_EDIT_REPLACE, ID_EDIT_SELECT_ALL}) set(id, v != nullptr);
    // Cut, Copy and Paste only where they can act.
    set(ID_EDIT_CUT, v && v->textCursor().hasSelection());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    set(ID_EDIT_PASTE, v && clip && clip->hasText());
    // Insert New Object and Paste Function put something into a text; a graph has none.
    set(ID_INSERT_OBJECT, v != nullptr);
    if (auto* paste = findChild<QMenu*>(QStringLiteral("PasteFunctionMenu"))) paste->menuAction()->setEnabled(v != nullptr);
    UpdatePanes();
}

// OnCloseAll - the status window hides, Find and Replace close, the command window is let go
// without asking, then the active child is closed until none is left or one stays.
void CMainFrame::OnCloseAll() {
    if (StatusWindow()) StatusWindow()->hide();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QLatin1String("Find") || w->windowTitle() == QLatin1String("Replace")) w->close();
    if (theApp)
        if (CTextDoc* cw = theApp->GetCommandWindowDoc()) cw->SetModified(false);
    QMdiSubWindow* last = nullptr;
    while (QMdiSubWindow* s = GetActiveMDIChildWnd()) {
        if (s == last) break;
        last = s;
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!mdi_->subWindowList().contains(s)) last = nullptr;
        if (mdi_->subWindowList().isEmpty()) break;
        if (!mdi_->activeSubWindow()) mdi_->setActiveSubWindow(mdi_->subWindowList().first());
        if (mdi_->subWindowList().contains(last)) break;
    }
}

// OnSendToBack - the next child comes forward and takes the focus.
void CMainFrame::OnSendToBack() {
    if (CountMDIChildren() == 0) return;
    mdi_->activateNextSubWindow();
    if (QMdiSubWindow* s = GetActiveMDIChildWnd())
        if (s->widget()) s->widget()->setFocus();
}

void CMainFrame::OnDatabaseUserInfo() {
    CDbUserDlg dlg(this);
    RunModal(dlg);
}

// ---------------------------------------------------------------------------------------------
// The splash window.

namespace {
bool splashEnabled = true;
CSplashWindow* splash = nullptr;

// splashBitmap - the picture: the product name on the program's blue.
QPixmap splashBitmap() {
    QPixmap pm = brandTile(QSize(360, 200), QStringLiteral("TAVRO"), 64, QRect(0, 0, 360, 160));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(false);
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 110, 0, 0), Qt::AlignCenter, QStringLiteral("Optimisation Modelling"));
    return pm;
}
}  // namespace

void CSplashWindow::EnableSplashScreen(bool enable) { splashEnabled = enable; }
CSplashWindow* CSplashWindow::current() { return splash; }

void CSplashWindow::ShowSplashScreen(QWidget* parent) {
    if (!splashEnabled || splash) return;
    const QPixmap bm = splashBitmap();
    if (bm.isNull()) return;
    splash = new CSplashWindow(parent, bm);
    splash->show();
    splash->repaint();
}

CSplashWindow::CSplashWindow(QWidget* parent, const QPixmap& bitmap)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), bitmap_(bitmap) {
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(bitmap_.size());
    if (QScreen* s = parent && parent->screen() ? parent->screen() : QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    startTimer(2000);
    qApp->installEventFilter(this);
}

CSplashWindow::~CSplashWindow() {
    qApp->removeEventFilter(this);
    if (splash == this) splash = nullptr;
}

void CSplashWindow::paintEvent(QPaintEvent*) { QPainter(this).drawPixmap(0, 0, bitmap_); }
void CSplashWindow::timerEvent(QTimerEvent*) { HideSplashScreen(); }

// HideSplashScreen - the window goes and the main window is repainted.
void CSplashWindow::HideSplashScreen() {
    QWidget* p = parentWidget();
    if (splash == this) splash = nullptr;
    qApp->removeEventFilter(this);
    close();
    if (p) p->update();
}

bool CSplashWindow::eventFilter(QObject*, QEvent* e) { return PreTranslateAppMessage(e); }

// PreTranslateAppMessage - a key or a mouse button while the splash shows hides it, and is used up.
bool CSplashWindow::PreTranslateAppMessage(QEvent* e) {
    if (!splash) return false;
    switch (e->type()) {
    case QEvent::ShortcutOverride:   // the key press that follows hides the splash
        e->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        splash->HideSplashScreen();
        return true;
    default:
        return false;
    }
}
