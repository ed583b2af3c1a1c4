// The solver status window.
#include "statuswnd.h"
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include "app.h"
#include "core/status.h"
#include "dialogs.h"
#include "mainframe.h"

namespace {
// Control ids of the value fields.
enum : int {
    F_VARS = 129, F_NLVARS = 131, F_INTS = 133, F_ROWS = 136, F_NLROWS = 138, F_ITER = 140,
    F_INFEAS = 141, F_OBJ = 142, F_BEST = 143, F_STEPS = 144, F_BOUND = 145, F_ACTIVE = 146,
    F_NONZ = 147, F_NLNONZ = 148, F_MEMORY = 149, F_CLASS = 154, F_ELAPSED = 156, F_STATE = 185,
    F_SOLVER = 186,
};
// The seven counters in the order of the generator items 1 to 7.
constexpr int SolverStatusCounters[7] = {F_VARS, F_ROWS, F_NONZ, F_INTS, F_NLNONZ, F_NLROWS, F_NLVARS};

const char* const ModelClassNames[10] = {". . .", "LP", "PILP", "ILP", "QP", "PIQP", "IQP", "NLP", "PINLP", "INLP"};
// By solver kind (SLVKIND): none, global, multistart, branch and bound, plain.
const char* const SolverTypeNames[5] = {". . .", "Global", "Multistart", "B-and-B", ". . ."};
const char* const StateNames[12] = {"", "Global Optimum", "", "Infeasible", "Unbounded", "Feasible", "Inf or Unb",
                                    "Local Optimum", "Local Infeasible", "Feasible/Cutoff", "Numeric Error", "Unknown"};
constexpr int kLinkWordsUsed = 10;
constexpr double kHuge = 1e30;

int64_t clockOffset = 0;
int64_t modalMs = 0;   // time that modal boxes stood open: the clock does not count it
const char kPlaceGroup[] = "Solver Status";
QPointer<CSolverStatusDlg> theStatusWindow;

QString className(int32_t c) { return QString::fromLatin1(c >= 0 && c <= 9 ? ModelClassNames[c] : ""); }
QString solverName(int32_t t) { return QString::fromLatin1(t >= 0 && t <= 4 ? SolverTypeNames[t] : ""); }
}  // namespace

CSolverStatusDlg* StatusWindow() { return theStatusWindow; }

void CreateStatusWindow(QWidget* parent) {
    if (!theStatusWindow) theStatusWindow = new CSolverStatusDlg(parent);
}

int64_t CSolverStatusDlg::ClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + clockOffset * 1000;
}

int64_t CSolverStatusDlg::Now() { return (ClockMs() - modalMs) / 1000; }

void CSolverStatusDlg::CountOutModalTime(int64_t ms) { modalMs += std::max<int64_t>(ms, 0); }

void CSolverStatusDlg::SetClockOffset(int64_t s) { clockOffset = s; }

QString CSolverStatusDlg::StateName(int32_t s) { return QString::fromLatin1(s >= 0 && s <= 11 ? StateNames[s] : ""); }

// ElapsedText - hours (modulo 100 from 100 hours on), minutes and seconds, two digits each.
QString CSolverStatusDlg::ElapsedText(int64_t t) {
    if (t < 0) t = 0;
    const int64_t h = (t / 3600) % 100, m = t / 60 % 60, s = t % 60;
    return QString::asprintf("%02d:%02d:%02d", int(h), int(m), int(s));
}

// The window: the value controls in the fixed-pitch font, the update interval, Interrupt and Close.
CSolverStatusDlg::CSolverStatusDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SolverStatusDlg"));
    setModal(false);
    DialogFrame(*this);
    setAttribute(Qt::WA_ShowWithoutActivating);   // typing goes on where it was
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto field = [&](int id) {
        auto* l = new QLabel;
        l->setObjectName(QStringLiteral("f%1").arg(id));
        l->setFont(fixed);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("Local Infeasible")) + 12);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields_.insert(id, l);
        return l;
    };
    auto group = [&](const QString& title, std::initializer_list<std::pair<const char*, int>> rows) {
        auto* g = new QGroupBox(title);
        auto* grid = new QGridLayout(g);
        int r = 0;
        for (const auto& [label, id] : rows) {
            grid->addWidget(new QLabel(QString::fromLatin1(label)), r, 0);
            grid->addWidget(field(id), r, 1);
            ++r;
        }
        return g;
    };
    auto* left = new QVBoxLayout;
    left->addWidget(group(QStringLiteral("Solver Status"), {{"Model Class:", F_CLASS}, {"State:", F_STATE},
                                                            {"Objective:", F_OBJ}, {"Infeasibility:", F_INFEAS},
                                                            {"Iterations:", F_ITER}}));
    left->addWidget(group(QStringLiteral("Extended Solver Status"),
                          {{"Solver Type", F_SOLVER}, {"Best Obj:", F_BEST}, {"Obj Bound:", F_BOUND},
                           {"Steps:", F_STEPS}, {"Active:", F_ACTIVE}}));
    auto* right = new QVBoxLayout;
    right->addWidget(group(QStringLiteral("Variables"), {{"Total:", F_VARS}, {"Nonlinear:", F_NLVARS},
                                                         {"Integers:", F_INTS}}));
    right->addWidget(group(QStringLiteral("Constraints"), {{"Total:", F_ROWS}, {"Nonlinear:", F_NLROWS}}));
    right->addWidget(group(QStringLiteral("Nonzeros"), {{"Total:", F_NONZ}, {"Nonlinear:", F_NLNONZ}}));
    right->addWidget(group(QStringLiteral("Generator Memory Used (K)"), {{"", F_MEMORY}}));
    right->addWidget(group(QStringLiteral("Elapsed Runtime (hh:mm:ss)"), {{"", F_ELAPSED}}));
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);

    auto* bottom = new QHBoxLayout;
    auto* intervalLabel = new QLabel(QStringLiteral("&Update Interval:"));
    intervalEdit_ = new QLineEdit;
    intervalEdit_->setObjectName(QStringLiteral("f152"));
    intervalEdit_->setMaximumWidth(60);
    intervalLabel->setBuddy(intervalEdit_);
    interruptBtn_ = new QPushButton(QStringLiteral("&Interrupt Solver"));
    interruptBtn_->setObjectName(QStringLiteral("interrupt"));
    interruptBtn_->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("&Close"));
    close->setAutoDefault(false);
    bottom->addWidget(intervalLabel);
    bottom->addWidget(intervalEdit_);
    bottom->addStretch(1);
    bottom->addWidget(interruptBtn_);
    bottom->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(interruptBtn_, &QPushButton::clicked, this, &CSolverStatusDlg::OnInterrupt);
    // Every change that reads as an unsigned number sets the interval at once.
    connect(intervalEdit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const uint v = t.trimmed().toUInt(&ok);
        if (ok) interval_ = static_cast<int32_t>(std::min<uint>(v, INT32_MAX));
    });

    clockStart_ = now_ = Now();
    Reset(1);
    interruptBtn_->setEnabled(false);
    RefreshAll();
}

void CSolverStatusDlg::setUpdateInterval(int32_t seconds) {
    interval_ = seconds;
    intervalEdit_->setText(QString::number(seconds));
}

QString CSolverStatusDlg::fieldText(int id) const {
    if (id == 152) return intervalEdit_->text();
    QLabel* l = fields_.value(id, nullptr);
    return l ? l->text() : QString();
}

void CSolverStatusDlg::show(int id, const QString& text) {
    if (QLabel* l = fields_.value(id, nullptr)) l->setText(text);
}

void CSolverStatusDlg::showReal(int id, double v) {
    show(id, std::fabs(v) >= kHuge ? QStringLiteral(". . .") : QString::asprintf("%g", v));
}

void CSolverStatusDlg::showSteps(int id, int32_t v) {
    show(id, v < 0 ? QStringLiteral(". . .") : QString::number(v));
}

// UpdateTitle - the caption names the model when there is one.
void CSolverStatusDlg::UpdateTitle() {
    QString t = QStringLiteral("TAVRO Solver Status");
    if (!modelName_.isEmpty()) t += QStringLiteral(" [") + modelName_ + QLatin1Char(']');
    setWindowTitle(t);
}

// Reset - the fields to their start; the next report is shown at once.
void CSolverStatusDlg::Reset(int32_t clearCounters) {
    infeasibility_ = objective_ = 0.0;
    state_ = 11;
    modelClass_ = 0;
    solverType_ = 0;
    iterations_ = 0;
    steps_ = active_ = -1;
    bestObjective_ = objectiveBound_ = kHuge;
    UpdateTitle();
    lastGenUpdate_ = lastClockSecond_ = -interval_;
    if (clearCounters) {
        std::copy(std::begin(modelCounts_), std::end(modelCounts_), counters_);
        partialCounts_ = false;
        countsKnown_ = true;
    }
    RefreshAll();
}

// EndOfRun - the engine is done with a command. Counts that the generator reported on its way
// but that no finished model confirmed belong to no model: they are not shown.
void CSolverStatusDlg::EndOfRun() {
    StopClock();
    if (!partialCounts_) return;
    partialCounts_ = false;
    countsKnown_ = false;
    std::fill(std::begin(counters_), std::end(counters_), 0);
    RefreshAll();
}

void CSolverStatusDlg::ResetForGeneration(int32_t clearCounters) {
    if (clearCounters) {
        std::fill(std::begin(modelCounts_), std::end(modelCounts_), 0);
        modelDone_ = false;
    }
    Reset(clearCounters);
}

void CSolverStatusDlg::RefreshAll() {
    for (int i = 0; i < 7; ++i) {
        if (countsKnown_) showInt(SolverStatusCounters[i], counters_[i]);
        else show(SolverStatusCounters[i], QStringLiteral(". . ."));
    }
    showInt(F_ITER, iterations_);
    showReal(F_INFEAS, infeasibility_);
    showReal(F_OBJ, objective_);
    showReal(F_BEST, bestObjective_);
    showReal(F_BOUND, objectiveBound_);
    showSteps(F_STEPS, steps_);
    showSteps(F_ACTIVE, active_);
    show(F_STATE, StateName(state_));
    show(F_CLASS, className(modelClass_));
    show(F_SOLVER, solverName(solverType_));
    if (theApp) memory_ = theApp->Link(kLinkWordsUsed);
    showInt(F_MEMORY, memory_ / kilobyteDivisor_);
    now_ = Now();
    show(F_ELAPSED, ElapsedText(clockRunning_ ? now_ - clockStart_ : elapsed_));
    lastClockSecond_ = now_;
    intervalEdit_->setText(QString::number(interval_));
}

void CSolverStatusDlg::RefreshAndShow(int32_t showIt) {
    RefreshAll();
    if (showIt && !(theApp && theApp->unattended())) QDialog::show();
}

void CSolverStatusDlg::StartClock() {
    clockStart_ = now_ = Now();
    lastClockSecond_ = now_ - 1;
    clockRunning_ = true;
    UpdateElapsed();
}

// StopClock - the run has ended: its time stays shown until the next run starts the clock.
void CSolverStatusDlg::StopClock() {
    if (!clockRunning_) return;
    clockRunning_ = false;
    elapsed_ = std::max<int64_t>(Now() - clockStart_, 0);
    show(F_ELAPSED, ElapsedText(elapsed_));
}

// UpdateElapsed - the clock moves only when the engine reports, and only during a run.
void CSolverStatusDlg::UpdateElapsed() {
    now_ = Now();
    if (!clockRunning_ || now_ == lastClockSecond_) return;
    lastClockSecond_ = now_;
    show(F_ELAPSED, ElapsedText(now_ - clockStart_));
}

// PumpAndCheckClients - keeps the windows alive, a few times a second; a hidden server whose
// clients have all gone interrupts the solve, as nobody waits for its result.
void CSolverStatusDlg::PumpAndCheckClients() {
    if (!theApp) return;
    theApp->PumpIfDue();
    if (theApp->ClientsHaveLeft()) interrupt_ = 1;
}

void CSolverStatusDlg::RunIdle() {
    if (theApp) theApp->RunIdle();
}

// SetSolving - the Solve button, the SOLVE pane and the interrupt button follow a solve; at
// its end the clock stops and an interrupt question still open goes unanswered.
void CSolverStatusDlg::SetSolving(bool on) {
    solving_ = on;
    if (theApp && theApp->mainFrame()) theApp->mainFrame()->SetSolveButtonPressed(on);
    interruptBtn_->setEnabled(on);
    if (on) return;
    StopClock();
    if (question_) question_->done(QMessageBox::No);
}

int32_t CSolverStatusDlg::OnGeneratorStatus(int32_t item, int32_t value) {
    PumpAndCheckClients();
    if (item == 0) {
        interrupt_ = 0;
        if (value == 0) {
            SetSolving(true);
        } else {
            RefreshAll();
            SetSolving(false);
        }
        return interrupt_;
    }
    now_ = Now();
    if (item > 0 && now_ - lastGenUpdate_ < interval_) return interrupt_;
    lastGenUpdate_ = now_;
    RunIdle();
    // A negative item is shown at once; the generator sends some on its way too, so a model's
    // counts are known only once the load has sent all of them, the model class (-8) last.
    const int32_t k = item < 0 ? -item : item;
    if (item < 0 && k <= 7) loadCounts_[k - 1] = value;
    if (item == -8) {
        std::copy(std::begin(loadCounts_), std::end(loadCounts_), modelCounts_);
        modelDone_ = true;
        partialCounts_ = false;
    }
    if (k >= 1 && k <= 7) {
        partialCounts_ = !modelDone_;
        if (!countsKnown_) {   // the others come back from the last count shown
            countsKnown_ = true;
            for (int i = 0; i < 7; ++i) showInt(SolverStatusCounters[i], counters_[i]);
        }
        counters_[k - 1] = value;
        showInt(SolverStatusCounters[k - 1], value);
    } else if (k == 8) {
        modelClass_ = value;
        show(F_CLASS, className(value));
    }
    UpdateElapsed();
    return interrupt_;
}

// Item numbers of the solver's status records.
enum : int { SI_STATUS = 0, SI_FORCE = 1, SI_KIND = 2, SI_ITER = 3, SI_STEPS = 4, SI_INTERRUPT = 5,
             SI_NONZ = 6, SI_NLNONZ = 7, SI_NLROWS = 8, SI_NLVARS = 9, SI_PHASE = 10, SI_ACTIVE = 11,
             SI_SKIP = 12, SI_CLASS = 14 };
enum : int { SR_INFEAS = 0, SR_OBJ = 1, SR_BOUND = 2, SR_BEST = 3 };

void CSolverStatusDlg::OnSolverProgress(int32_t* ints, const double* reals) {
    PumpAndCheckClients();
    ints[SI_INTERRUPT] = interrupt_ ? 1 : 0;
    if (ints[SI_SKIP] > 0) return;
    now_ = Now();
    if (!(now_ - lastGenUpdate_ >= interval_ || ints[SI_FORCE] != 0 || interrupt_ || ints[SI_PHASE] == 3)) return;
    lastGenUpdate_ = now_;
    RunIdle();
    UpdateElapsed();
    // in branch and bound the objective is that of the best point found, once there is one
    const int32_t kind = ints[SI_KIND];
    const double objective = kind == SKBRCH && std::fabs(reals[SR_BEST]) < kHuge ? reals[SR_BEST] : reals[SR_OBJ];
    if (objective != objective_ && std::fabs(objective) < kHuge) {
        objective_ = objective;
        showReal(F_OBJ, objective_);
    }
    if (reals[SR_INFEAS] != infeasibility_) {
        infeasibility_ = reals[SR_INFEAS];
        showReal(F_INFEAS, infeasibility_);
    }
    auto changed = [&](int32_t& mine, int32_t v, int id) {
        if (mine == v) return;
        mine = v;
        showInt(id, v);
    };
    changed(iterations_, ints[SI_ITER], F_ITER);
    changed(counters_[2], ints[SI_NONZ], F_NONZ);
    changed(counters_[4], ints[SI_NLNONZ], F_NLNONZ);
    changed(counters_[5], ints[SI_NLROWS], F_NLROWS);
    changed(counters_[6], ints[SI_NLVARS], F_NLVARS);
    if (ints[SI_CLASS] != modelClass_) {
        modelClass_ = ints[SI_CLASS];
        show(F_CLASS, className(modelClass_));
    }
    if (kind == SKGLOB || kind == SKMULT || kind == SKBRCH) {
        if (kind != solverType_) {
            solverType_ = kind;
            show(F_SOLVER, solverName(kind));
        }
        if (reals[SR_BEST] != bestObjective_ && std::fabs(reals[SR_BEST]) < kHuge) {
            bestObjective_ = reals[SR_BEST];
            showReal(F_BEST, bestObjective_);
        }
        if (reals[SR_BOUND] != objectiveBound_ && std::fabs(reals[SR_BOUND]) < kHuge) {
            objectiveBound_ = reals[SR_BOUND];
            showReal(F_BOUND, objectiveBound_);
        }
        if (ints[SI_STEPS] != steps_) { steps_ = ints[SI_STEPS]; showSteps(F_STEPS, steps_); }
        if (ints[SI_ACTIVE] != active_) { active_ = ints[SI_ACTIVE]; showSteps(F_ACTIVE, active_); }
    }
    SetState(ints[SI_STATUS]);
}

void CSolverStatusDlg::SetState(int32_t s) {
    if (s == state_) return;
    state_ = s;
    show(F_STATE, StateName(s));
}

// OnMemoryUsed - a positive base is a report from the block manager, shown once per interval.
void CSolverStatusDlg::OnMemoryUsed(int32_t base, int32_t current) {
    const int32_t used = current - (base < 0 ? -base : base);
    if (base > 0) {
        const int64_t t = Now();
        if (t - lastMemUpdate_ < interval_) return;
        lastMemUpdate_ = t;
    }
    if (used / kilobyteDivisor_ != memory_ / kilobyteDivisor_) {
        memory_ = used;
        showInt(F_MEMORY, used / kilobyteDivisor_);
    }
}

// setVisible - the window opens where it was last left, wholly on the screen.
void CSolverStatusDlg::setVisible(bool visible) {
    const bool opening = visible && !isVisible();
    if (opening) PlaceOnScreen();
    QDialog::setVisible(visible);
    if (opening) PlaceOnScreen();   // again in the size it took when shown
}

// PlaceOnScreen - the place kept in the settings, or at first the main window's top right
// corner; moved as little as needed to be wholly on the screen.
void CSolverStatusDlg::PlaceOnScreen() {
    ensurePolished();
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    QSettings p(QStringLiteral("PERVA"), QStringLiteral("TAVRO"));
    p.beginGroup(QLatin1String(kPlaceGroup));
    const QSize outer = frameGeometry().size().expandedTo(size() + QSize(2, 30));   // the frame once shown
    QWidget* main = theApp ? theApp->mainFrame() : nullptr;
    QPoint at = main ? main->frameGeometry().topRight() - QPoint(outer.width() + 8, -60) : QPoint(0, 0);
    if (p.contains(QStringLiteral("x")) && p.contains(QStringLiteral("y")))
        at = QPoint(p.value(QStringLiteral("x")).toInt(), p.value(QStringLiteral("y")).toInt());
    const QScreen* s = QGuiApplication::screenAt(at + QPoint(outer.width() / 2, outer.height() / 2));
    if (!s) s = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QRect room = s->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    }
    placing_ = true;
    move(at);
    placing_ = false;
}

// moveEvent - wherever the window goes while shown is where it opens next time.
void CSolverStatusDlg::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    if (!isVisible() || placing_) return;
    QSettings p(QStringLiteral("PERVA"), QStringLiteral("TAVRO"));
    p.beginGroup(QLatin1String(kPlaceGroup));
    p.setValue(QStringLiteral("x"), frameGeometry().x());
    p.setValue(QStringLiteral("y"), frameGeometry().y());
}

void CSolverStatusDlg::MoveClearOf(const QRect& area, const QRect& line) {
    if (!isVisible() || !frameGeometry().intersects(area)) return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect room = s->availableGeometry();
    const QSize size = frameGeometry().size();
    // right, left, below and above the area; else the screen's corners, off the line
    const QPoint beside[] = {{area.right() + 1, area.top()}, {area.left() - size.width(), area.top()},
                             {area.left(), area.bottom() + 1}, {area.left(), area.top() - size.height()}};
    const QPoint corners[] = {{room.right() + 1 - size.width(), room.bottom() + 1 - size.height()},
                              {room.right() + 1 - size.width(), room.top()}};
    auto fits = [&](const QPoint& at, const QRect& avoid) {
        const QRect r(at, size);
        return room.contains(r) && !r.intersects(avoid);
    };
    for (const QPoint& at : beside)
        if (fits(at, area)) { move(at); return; }
    for (const QPoint& at : corners)
        if (fits(at, line)) { move(at); return; }
}

// OnInterrupt - Yes asks the engine to stop at its next check.
void CSolverStatusDlg::OnInterrupt() { AskToInterrupt(QStringLiteral("Interrupt the Solver?")); }

void CSolverStatusDlg::AskToInterrupt(const QString& question, std::function<void()> yes) {
    if (theApp && theApp->unattended()) return;
    if (question_) question_->done(QMessageBox::No);
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("TAVRO"), question,
                                QMessageBox::Yes | QMessageBox::No, theApp ? theApp->mainFrame() : nullptr);
    box->setObjectName(QStringLiteral("InterruptQuestion"));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    question_ = box;
    connect(box, &QDialog::finished, this, [this, box, yes = std::move(yes)](int answer) {
        // the keys go back to the main window, where they were before the question
        if (QWidget* frame = theApp ? theApp->mainFrame() : nullptr) {
            auto giveBack = [frame, box] {
                QWidget* active = QApplication::activeWindow();
                if (!active || active == box) frame->activateWindow();
            };
            giveBack();
            QMetaObject::invokeMethod(frame, giveBack, Qt::QueuedConnection);   // after the box's own activation
        }
        if (answer != QMessageBox::Yes || !solving_) return;
        interrupt_ = 1;
        if (theApp && theApp->mainFrame()) {
            theApp->mainFrame()->SetSolveButtonPressed(false);
            if (QAction* a = theApp->mainFrame()->action(ID_SOLVE)) a->setEnabled(false);
        }
        if (yes) yes();
    });
    FitDialog(*box);
    box->show();
    box->raise();
    box->activateWindow();
}

QMessageBox* CSolverStatusDlg::interruptQuestion() const { return question_.data(); }
