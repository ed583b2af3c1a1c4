// The main frame.
#include "mainframe.h"
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include "app.h"
#include "graphs.h"
#include "textdoc.h"

namespace {
// appIcon - the program's icon: a "T" on a blue tile.
QIcon appIcon() {
    QPixmap pm(32, 32);
    pm.fill(QColor(0x1f, 0x4e, 0x8c));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("T"));
    return QIcon(pm);
}
}  // namespace

CMainFrame::CMainFrame() {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("TAVRO"));
    setWindowIcon(appIcon());
    mdi_ = new QMdiArea;
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow*) {
        if (CTextView* v = theApp ? theApp->activeTextView() : nullptr) v->doc()->UpdateTitle();
    });

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    addCommand(file, ID_FILE_NEW, QStringLiteral("&New"), QKeySequence(Qt::Key_F2));
    file->addSeparator();
    addCommand(file, ID_LOG_OUTPUT, QStringLiteral("&Log Output..."), QKeySequence(Qt::Key_F9))
        ->setCheckable(true);
    addCommand(file, ID_TAKE_COMMANDS, QStringLiteral("&Take Commands..."), QKeySequence(Qt::Key_F11));
    addCommand(file, ID_IMPORT_PERVA, QStringLiteral("&Import PERVA File..."), QKeySequence(Qt::Key_F12));
    file->addSeparator();
    addCommand(file, ID_APP_EXIT, QStringLiteral("E&xit"), QKeySequence(Qt::Key_F10));
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    addCommand(edit, graphcmd::Copy, QStringLiteral("&Copy"), QKeySequence());
    addCommand(edit, graphcmd::InsertObject, QStringLiteral("Insert &New Object..."), QKeySequence());
    addCommand(file, graphcmd::Print, QStringLiteral("&Print..."), QKeySequence())->setEnabled(false);
    QMenu* tavro = menuBar()->addMenu(QStringLiteral("&TAVRO"));
    addCommand(tavro, ID_OPTIONS, QStringLiteral("O&ptions..."), QKeySequence(Qt::CTRL | Qt::Key_I));
    QMenu* solve = menuBar()->addMenu(QStringLiteral("&Solve"));
    addCommand(solve, graphcmd::Solution, QStringLiteral("S&olution..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(solve, graphcmd::Picture, QStringLiteral("P&icture"), QKeySequence(Qt::CTRL | Qt::Key_K));
    addCommand(solve, graphcmd::ExportDirect, QStringLiteral("Export to Spreadsheet (&Direct)..."), QKeySequence());
    addCommand(solve, graphcmd::ExportFile, QStringLiteral("Export to Spreadsheet &File..."), QKeySequence());
    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    addCommand(window, ID_COMMAND_WINDOW, QStringLiteral("&Command Window"), QKeySequence(Qt::CTRL | Qt::Key_1));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(help, ID_AUTO_UPDATE, QStringLiteral("Auto&Update"), QKeySequence())->setCheckable(true);
    InstallDocumentCommands(this);

    toolbar_ = addToolBar(QStringLiteral("Standard"));
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->addAction(action(ID_FILE_NEW));
    toolbar_->addAction(action(ID_COMMAND_WINDOW));

    pane0_ = new QLabel(QStringLiteral("Ready"));
    pane0_->setObjectName(QStringLiteral("pane0"));
    statusBar()->addWidget(pane0_, 1);
}

// addCommand - one action per command id, routed to the application object.
QAction* CMainFrame::addCommand(QMenu* menu, int32_t id, const QString& text, const QKeySequence& key) {
    auto* a = new QAction(text, this);
    a->setData(id);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::ApplicationShortcut);
    menu->addAction(a);
    addAction(a);
    actions_.insert(id, a);
    connect(a, &QAction::triggered, this, [id] {
        if (!theApp) return;
        switch (id) {
        case ID_FILE_NEW: theApp->OnFileNew(); break;
        case ID_LOG_OUTPUT: theApp->OnLogOutput(); break;
        case ID_TAKE_COMMANDS: theApp->OnTakeCommands(); break;
        case ID_IMPORT_PERVA: theApp->OnImportPervaFile(); break;
        case ID_APP_EXIT: theApp->OnAppExit(); break;
        case ID_COMMAND_WINDOW: theApp->OnCommandWindow(); break;
        case ID_AUTO_UPDATE: theApp->OnAutoUpdate(); break;
        case ID_OPTIONS: theApp->OnOptions(); break;
        default: OnGraphsCommand(id); break;
        }
    });
    return a;
}

QString CMainFrame::paneText() const { return pane0_->text(); }

// SetPaneText - the message pane; a locked pane changes only through a lock or unlock.
void CMainFrame::SetPaneText(const QString& text, int lock) {
    if (paneLocked_ && lock < 0) return;
    pane0_->setText(text);
    if (lock >= 0) paneLocked_ = lock == 1;
}

// SetToolbarIndeterminate - the toolbar buttons wait while an error dialog is up.
void CMainFrame::SetToolbarIndeterminate(bool on) { toolbar_->setEnabled(!on); }

bool CMainFrame::event(QEvent* e) {
    if (e->type() == WM_START_COMMAND_LOOP) {
        OnStartCommandLoop();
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
