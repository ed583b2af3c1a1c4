// CMainFrame - the main MDI window: its menu with one action per command id, the status bar
// with the message pane, and the private message that starts the engine's command loop.
#pragma once
#include <QEvent>
#include <QMainWindow>
#include <QMap>
#include <cstdint>

class QAction;
class QLabel;
class QMdiArea;
class QToolBar;

// The private message posted at the end of start-up (WM_USER+1).
constexpr QEvent::Type WM_START_COMMAND_LOOP = static_cast<QEvent::Type>(QEvent::User + 1);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    QMdiArea* mdiArea() const { return mdi_; }
    QAction* action(int32_t id) const { return actions_.value(id, nullptr); }
    void registerCommand(int32_t id, QAction* a) { actions_.insert(id, a); }
    QString paneText() const;
    void SetPaneText(const QString& text, int lock);   // lock 1 locks, 0 unlocks, -1 leaves it
    void SetToolbarIndeterminate(bool on);
    void OnStartCommandLoop();
    bool destroyed() const { return destroyed_; }
    void DestroyWindow();
protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
private:
    QAction* addCommand(QMenu* menu, int32_t id, const QString& text, const QKeySequence& key);
    QMdiArea* mdi_;
    QLabel* pane0_;
    QToolBar* toolbar_;
    QMap<int32_t, QAction*> actions_;
    bool paneLocked_ = false;
    bool destroyed_ = false;
};
