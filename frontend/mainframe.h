// CMainFrame - the main MDI window: its menus with one action per command id, the toolbar,
// the status bar with its nine panes and the progress bar, the update handlers that enable
// the commands, and the private message that starts the engine's command loop.
// CSplashWindow - the picture shown over it at start-up.
#pragma once
#include <QEvent>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QStatusBar>
#include <cstdint>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QToolBar;

// The private message posted at the end of start-up (WM_USER+1).
constexpr QEvent::Type WM_START_COMMAND_LOOP = static_cast<QEvent::Type>(QEvent::User + 1);

// Command ids of the engine commands, the windows and the frame.
enum FrameCommandId : int32_t {
    ID_SOLVE = 32833, ID_GENERATE = 32834, ID_SOLUTION = 32836, ID_RANGE = 32837,
    ID_EXPORT_OLE = 32839, ID_EXPORT_FILE = 32840, ID_EXPORT_ODBC = 32841, ID_CLOSE_ALL = 32842,
    ID_SEND_TO_BACK = 32843, ID_STATUS_WINDOW = 32844, ID_LOOK = 32845,
    ID_NEW_DIALOG = 32879, ID_PICTURE = 40002, ID_IMPORT_MPS = 40011, ID_MODEL_STATS = 40016,
    ID_GENERATE_ONLY = 40018, ID_DB_USER = 40021, ID_DEBUG = 40027, ID_EXPORT_MPS = 40029,
    ID_EXPORT_MPI = 40030, ID_FILE_OPEN = 57601, ID_WINDOW_TILE = 57651,
    ID_GOTO_LINE = 32773, ID_MATCH_PAREN = 40022, ID_SELECT_FONT = 32779, ID_PASTE_SPECIAL = 57639,
    ID_FILE_SAVE = 57603, ID_FILE_SAVE_AS = 57604, ID_PRINT_PREVIEW = 57609, ID_PRINT_SETUP = 57606,
    ID_EDIT_CUT = 57635, ID_EDIT_PASTE = 57637, ID_INSERT_OBJECT = 57856,
    ID_EDIT_FIND = 57636, ID_EDIT_REPLACE = 57641, ID_EDIT_SELECT_ALL = 57642,
    ID_RECENT_FILE_1 = 57616, ID_WINDOW_1 = 65280, ID_MORE_WINDOWS = 65289,
    ID_CLOSE_CHILD = 57602, ID_NEXT_PANE = 57680, ID_PREV_PANE = 57681,
};

// The status bar's panes, in order.
enum StatusPane : int {
    PANE_MESSAGE = 0, PANE_PROGRESS, PANE_CAPS, PANE_NUM, PANE_OVR, PANE_MOD, PANE_SOLVE, PANE_LINECOL,
    PANE_CLOCK, PANE_COUNT,
};

// CMainStatusBar - the status bar; its message pane can be locked against other texts.
class CMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    CMainStatusBar();
    QLabel* pane(int i) const { return panes_[i]; }   // none for the progress pane
    QWidget* progressHolder() const { return holder_; }
    bool locked() const { return locked_; }
    void SetPane0Locked(const QString& text);
    void SetPane0Unlocked(const QString& text);
    void SetPane0Text(const QString& text);     // ignored while locked
private:
    QLabel* panes_[PANE_COUNT] = {};
    QWidget* holder_ = nullptr;
    bool locked_ = false;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;
    QMdiArea* mdiArea() const { return mdi_; }
    QAction* action(int32_t id) const { return actions_.value(id, nullptr); }
    void registerCommand(int32_t id, QAction* a) { actions_.insert(id, a); }
    QMenu* menuNamed(const QString& name) const { return menus_.value(name, nullptr); }
    CMainStatusBar* statusPanes() const { return status_; }
    QToolBar* toolbar() const { return toolbar_; }
    QString paneText() const;
    void SetPaneText(const QString& text, int lock);   // lock 1 locks, 0 unlocks, -1 leaves it
    void SetToolbarIndeterminate(bool on);
    void SetSolveButtonPressed(bool pressed);
    void OnStartCommandLoop();
    bool destroyed() const { return destroyed_; }
    void DestroyWindow();

    // progress bar (TSBPOST, TSBUPDT, TSBREMV)
    void BeginProgress(int32_t range, const QString& caption);
    void StepProgress(int32_t position);
    void EndProgress();
    QProgressBar* progressBar() const { return bar_; }
    int32_t progressScale() const { return scale_; }
    int32_t progressStep() const { return step_; }
    int32_t progressNext() const { return next_; }

    // update handlers, panes and window commands
    void UpdateCommandStates();
    void UpdatePanes();
    static QString ClockText(int hour, int minute);
    int CountMDIChildren() const;
    QMdiSubWindow* GetActiveMDIChildWnd() const;
    // PlaceNewChild - a new child window, two thirds of the client area (at least least), a
    // step right and down from the window that was active (cascading back to the corner when it
    // would not fit), shown and active.
    void PlaceNewChild(QMdiSubWindow* child, QMdiSubWindow* previous, QSize least);
    void OnCloseAll();
    void OnSendToBack();
    void OnDatabaseUserInfo();
    // UpdateFrameTitle - "TAVRO", and " - " with the active child window's title when there is
    // one, maximised or not.
    void UpdateFrameTitle();
    QString FrameTitle() const;
    // ActivateChild - the child comes forward (restored when minimised) with the focus.
    void ActivateChild(QMdiSubWindow* child);
    void OnMoreWindows();
    // SetRecentFiles - the File menu's list of recent files, numbered, above Exit.
    void SetRecentFiles(const QStringList& files);
    // FillWindowMenu - the Window menu lists the first nine child windows, numbered, the active
    // one checked, and "More Windows..." when there are more.
    void FillWindowMenu();
    void OnPrintSetup();
protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
private:
    QAction* addCommand(QMenu* menu, int32_t id, const QString& text, const QKeySequence& key);
    void dispatch(int32_t id);
    QMdiArea* mdi_ = nullptr;
    CMainStatusBar* status_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMap<int32_t, QAction*> actions_;
    QMap<QString, QMenu*> menus_;
    QList<QAction*> recent_;                  // the recent files' items, and the line after them
    QAction* recentEnd_ = nullptr;
    QList<QAction*> windowItems_;             // the Window menu's list, and the line before it
    bool destroyed_ = false;
    QProgressBar* bar_ = nullptr;
    int32_t range_ = 0, scale_ = 1, step_ = 1, next_ = 0;
    const int32_t barMaximum_ = 65535, steps_ = 40;
    int shownHour_ = -1, shownMinute_ = -1;
    const int clockPane_ = PANE_CLOCK;
};

// CSplashWindow - the start-up picture: it goes after two seconds or at the first key or click.
class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    static void EnableSplashScreen(bool enable);
    static void ShowSplashScreen(QWidget* parent);
    static bool PreTranslateAppMessage(QEvent* e);
    static CSplashWindow* current();
    void HideSplashScreen();
protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;
private:
    explicit CSplashWindow(QWidget* parent, const QPixmap& bitmap);
    ~CSplashWindow() override;
    QPixmap bitmap_;
};
