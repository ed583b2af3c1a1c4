// CSolverStatusDlg - "TAVRO Solver Status": the modeless window that shows the progress of a
// generation or solve as the engine reports it, and hands the user's interrupt back.
#pragma once
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

class CSolverStatusDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSolverStatusDlg(QWidget* parent);

    // Reset - the fields to their start; clearCounters puts the counters back to the counts of
    // the model the engine holds (a solve without a new generation shows them).
    void Reset(int32_t clearCounters);                 // CLRSTS
    void ResetForGeneration(int32_t clearCounters);    // CLRSTAT: a new model is generated
    void StartClock();                                 // CLRSOLVETIME
    void StopClock();
    void RefreshAll();
    void RefreshAndShow(int32_t show);
    void EndOfRun();                                   // the engine finished a command
    int32_t OnGeneratorStatus(int32_t item, int32_t value);   // STSGNC; the interrupt request
    void OnSolverProgress(int32_t* ints, const double* reals); // NWATSUPC, WATSUPGEN
    void OnMemoryUsed(int32_t base, int32_t current);  // STSMEM
    void SetState(int32_t state);                      // UPDTST
    void OnWatchSolver() {}                            // WATSUPC
    void UpdateTitle();
    void SetModelName(const QString& name) { modelName_ = name; UpdateTitle(); }
    void OnInterrupt();
    // AskToInterrupt - the question, beside the running solve: the solve goes on while it is
    // open and stops only on Yes, which then calls yes; the end of the solve takes it away
    // unanswered. A second question takes the place of one still open.
    void AskToInterrupt(const QString& question, std::function<void()> yes = nullptr);
    QMessageBox* interruptQuestion() const;
    // MoveClearOf - a shown window that covers the part of the screen given (global) moves
    // beside it, or else off the line given.
    void MoveClearOf(const QRect& area, const QRect& line);
    static QString StateName(int32_t state);
    static QString ElapsedText(int64_t seconds);

    bool solving() const { return solving_; }
    bool interruptRequested() const { return interrupt_ != 0; }
    int32_t updateInterval() const { return interval_; }
    void setUpdateInterval(int32_t seconds);
    QString fieldText(int id) const;                  // a value control's text, by control id
    QPushButton* interruptButton() const { return interruptBtn_; }
    // the clock in whole seconds, less the time that modal boxes stood open; tests may move it
    static int64_t Now();
    static void SetClockOffset(int64_t seconds);
    // the clock in milliseconds with the time of modal boxes; RunModal counts that time out
    static int64_t ClockMs();
    static void CountOutModalTime(int64_t ms);

    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent* e) override;

private:
    void PlaceOnScreen();
    void show(int id, const QString& text);
    void showInt(int id, int32_t v) { show(id, QString::number(v)); }
    void showReal(int id, double v);
    void showSteps(int id, int32_t v);
    void UpdateElapsed();
    void RunIdle();
    void PumpAndCheckClients();
    void SetSolving(bool on);

    int32_t modelClass_ = 0;
    bool partialCounts_ = false;        // the generator's counts on its way, not yet a model's
    bool modelDone_ = true;             // the model generated last was loaded and counted
    bool countsKnown_ = true;           // false: the counters show ". . ."
    bool placing_ = false;              // the window is being put where it opens
    int32_t counters_[7] = {};          // variables, constraints, nonzeros, integers, NL nonzeros, NL rows, NL vars
    int32_t modelCounts_[7] = {};       // the same as the load of the generated model reported them
    int32_t loadCounts_[7] = {};        // the counts sent at once, the model's when the class follows
    int32_t iterations_ = 0;
    int32_t state_ = 11;
    int32_t memory_ = 0;
    int32_t steps_ = -1, active_ = -1;
    int32_t solverType_ = 0;
    double infeasibility_ = 0.0, objective_ = 0.0, bestObjective_ = 1e30, objectiveBound_ = 1e30;
    int32_t interrupt_ = 0;
    int64_t lastGenUpdate_ = 0, clockStart_ = 0, now_ = 0, lastClockSecond_ = 0, lastMemUpdate_ = 0;
    bool clockRunning_ = false;         // a run is under way; else the elapsed time stands still
    int64_t elapsed_ = 0;               // the last run's time, shown once it ended
    QPointer<QMessageBox> question_;    // the interrupt question, while open
    int32_t kilobyteDivisor_ = 256;
    QString modelName_;
    int32_t interval_ = 2;
    bool solving_ = false;
    QMap<int, QLabel*> fields_;
    QPushButton* interruptBtn_;
    QLineEdit* intervalEdit_;
};

// The one status window, made at start-up; null before.
CSolverStatusDlg* StatusWindow();
void CreateStatusWindow(QWidget* parent);
