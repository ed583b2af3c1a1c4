// The options sheet under test: opening it, its checks, Save and Default, the memory-limit
// question, the spins, and every page's fields through the engine and "TAVRO.CNF".
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include "harness.h"
#include "options.h"

namespace {
// The tabs, as the sheet shows them.
enum { T_INTERFACE, T_GENERAL, T_LINEAR, T_NONLINEAR, T_PRESOLVER, T_INTEGER, T_GLOBAL };

// Returns the page's control for the id as a line edit; qobject_cast yields null when that control
// is of another type.
QLineEdit* edit(COptionsPropertySheet& s, int tab, int id) {
    return qobject_cast<QLineEdit*>(s.page(tab)->control(id));
}
// Presses the spin control's child tool button named "up" or "down", so the control must carry
// buttons with exactly those object names.
void spin(COptionsPropertySheet& s, int tab, int id, bool up) {
    QWidget* w = s.page(tab)->control(id);
    w->findChild<QToolButton*>(up ? QStringLiteral("up") : QStringLiteral("down"))->click();
}
}  // namespace

// Drives the options sheet through the harness's dialog hook, keeping every message box text shown
// and feeding queued answers to question boxes.
class TestOptions : public FrontendCase {
    Q_OBJECT
    QStringList boxes_;                       // message boxes, in order
    // Consumed front first, one per question box; once it is empty, every further question box is
    // answered No.
    std::vector<int> boxAnswers_;             // answers to the question boxes, in order
    // Empties the recorded box texts and the queued answers.
    void fresh() override {
        boxes_.clear();
        boxAnswers_.clear();
    }

    // openOptions - Ctrl+I (or the action) opens the sheet; body works in it while it is up.
    void openOptions(CTAVROApp& app, const std::function<void(COptionsPropertySheet&)>& body, bool byKey = false) {
        // Installed for the duration of one trigger: the options sheet runs the body and reports
        // whatever result the body left on it, message boxes are recorded and answered, and any
        // other dialog is rejected.
        answer_ = [this, body](QDialog& d) {
            if (auto* s = qobject_cast<COptionsPropertySheet*>(&d)) {
                body(*s);
                // Returning the sheet's own result means OK inside the body reads as accepted and
                // Cancel or reject as rejected.
                return s->result();
            }
            if (auto* m = qobject_cast<QMessageBox*>(&d)) {
                boxes_ << m->text();
                // A box offering Yes counts as a question and takes the next queued answer; a box
                // without Yes is informational and gets Ok.
                if (m->standardButtons() & QMessageBox::Yes) {
                    const int a = boxAnswers_.empty() ? int(QMessageBox::No) : boxAnswers_.front();
                    // Drops the answer just used so the next question box gets the following one.
                    if (!boxAnswers_.empty()) boxAnswers_.erase(boxAnswers_.begin());
                    return a;
                }
                return int(QMessageBox::Ok);
            }
            // Any dialog that is neither the sheet nor a message box is rejected so it cannot
            // block the test.
            return int(QDialog::Rejected);
        };
        if (byKey) {
            app.mainFrame()->activateWindow();
            QTest::keyClick(app.mainFrame(), Qt::Key_I, Qt::ControlModifier);
        } else {
            app.mainFrame()->action(ID_OPTIONS)->trigger();
        }
        // Cleared once the trigger returns, so dialogs shown later are not answered by this body.
        answer_ = nullptr;
    }
    // Raw bytes, so the CR LF line ends and exact spacing can be compared.
    static QByteArray config() { return slurp(QStringLiteral("TAVRO.CNF")); }

private slots:
    // Ctrl+I opens "TAVRO Options" with the seven tabs; every page is grabbed; the sheet comes
    // back on the page it was closed on.
    void opensWithSevenTabs() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QString title;
        QStringList tabs, buttons;
        int opened = 0, reopenedOn = -1;
        run(*app, {[&] {
                       // The shortcut is checked on the action itself before the key press is used
                       // to open the sheet.
                       QCOMPARE(app->mainFrame()->action(ID_OPTIONS)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           // Only the first sheet's body counts opens; the second open is checked
                           // through the tab it lands on instead.
                           ++opened;
                           title = s.windowTitle();
                           // Sized once before the loop so every page snapshot uses the same sheet
                           // size.
                           s.adjustSize();
                           for (int i = 0; i < s.tabs()->count(); ++i) {
                               tabs << s.tabs()->tabText(i);
                               // Each page is made current before its snapshot, so the image shows
                               // that page and not the previous one.
                               s.tabs()->setCurrentIndex(i);
                               snap(&s, QStringLiteral("page%1").arg(i + 1));
                           }
                           // Read in this id order and matched against the expected texts, so
                           // Help, Cancel, Default, Save, Apply and OK are tied to ids 9, 2, 100,
                           // 101, 12321 and 1.
                           for (int id : {9, 2, 100, 101, 12321, 1}) buttons << s.button(id)->text();
                           s.tabs()->setCurrentIndex(T_INTEGER);
                           // Closed with Cancel while on the Integer Solver tab; the reopened
                           // sheet must come back on that same tab.
                           s.button(2)->click();
                       }, true);
                   },
                   [&] {
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           reopenedOn = s.tabs()->currentIndex();
                           s.reject();
                       });
                   }});
        // One body run shows that the key press opened a single sheet.
        QCOMPARE(opened, 1);
        QCOMPARE(title, QStringLiteral("TAVRO Options"));
        QCOMPARE(tabs, (QStringList{"Interface", "General Solver", "Linear Solver", "Nonlinear Solver",
                                    "Integer Pre-Solver", "Integer Solver", "Global Solver"}));
        QCOMPARE(buttons, (QStringList{"&Help", "&Cancel", "&Default", "&Save", "&Apply", "&OK"}));
        QCOMPARE(reopenedOn, int(T_INTEGER));
        QVERIFY(errors_.empty());
    }

    // Width 80 and Save: the file holds the heading and that one line, with CR LF.
    void widthSaveWritesConfig() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        // Starting each flag at true makes a read that never happens fail the checks below.
        bool saveBefore = true, saveAfter = true, applyAfter = true;
        run(*app, {[&] {
            openOptions(*app, [&](COptionsPropertySheet& s) {
                // On a fresh sheet nothing differs from the saved options, so Save is expected
                // disabled.
                saveBefore = s.button(101)->isEnabled();
                edit(s, T_INTERFACE, 1086)->setText(QStringLiteral("80"));
                // Save is pressed with the new width only typed, never applied; afterwards both
                // Save and Apply are expected disabled.
                s.button(101)->click();
                saveAfter = s.button(101)->isEnabled();
                applyAfter = s.button(12321)->isEnabled();
                // Rejecting afterwards must not undo what Save already wrote.
                s.reject();
            });
        }});
        QVERIFY(!saveBefore);
        QVERIFY(!saveAfter);
        QVERIFY(!applyAfter);
        // Only the changed width follows the heading, with two spaces before the number and every
        // line ending in CR LF.
        QCOMPARE(config(), QByteArray("! TAVRO Custom Configuration Data:\r\nLINLEN=  80\r\n"));
        QVERIFY(boxes_.isEmpty());
    }

    // Refused and accepted field texts: a refused one stops OK or Apply on its page with its
    // text selected, and the box says what the field takes; nothing of it reaches the engine.
    void invalidFieldsStayOnPage() {
        // A null allowed text marks a case that must be accepted; otherwise it is the exact
        // wording expected after "Allowed:" in the refusal box.
        struct Case { int tab, id; const char* text; const char* allowed; };   // allowed: null when valid
        const char* const width = "a whole number from 64 to 200";
        const char* const count = "a whole number from 0 to 2147483640, or None";
        // Boundaries and spellings are mixed: "12 " is refused but "  12" accepted, "none" and
        // "sOLVER dECIDES" pass in any case, 2147483640 passes and 2147483641 does not. Ids are
        // per page, so 1086 is a different field on the Integer tab.
        const Case cases[] = {
            {T_INTERFACE, 1086, "63", width}, {T_INTERFACE, 1086, "201", width},
            {T_INTERFACE, 1086, "None", width}, {T_INTERFACE, 1070, "199", "a whole number from 200 to 2147483640"},
            {T_INTERFACE, 1076, "99", "a whole number from 100 to 2147483640"},
            {T_INTERFACE, 1172, "1e31", "a number from 0 to 1e+30, or None"},
            {T_INTERFACE, 1172, "abc", "a number from 0 to 1e+30, or None"}, {T_INTERFACE, 1081, "12 ", count},
            {T_INTERFACE, 1081, "  12", nullptr}, {T_INTERFACE, 1081, "-3", count},
            {T_GENERAL, 1082, "None", "a whole number from 1 to 2147483640"},
            {T_GENERAL, 1082, "0", "a whole number from 1 to 2147483640"},
            {T_GENERAL, 1071, "99999999999", count}, {T_GENERAL, 1071, "2147483641", count},
            {T_GENERAL, 1071, "2147483640", nullptr}, {T_GENERAL, 1202, "-1", "a number from 0 to 1e+30"},
            {T_NONLINEAR, 1074, "1.5", "a number from 0 to 1"}, {T_NONLINEAR, 1074, "1", nullptr},
            {T_NONLINEAR, 1084, "1", "a whole number from 2 to 2147483640"},
            {T_NONLINEAR, 1084, "None", "a whole number from 2 to 2147483640"},
            {T_INTEGER, 1085, "1.5", "a number from 0 to 1, or None"}, {T_INTEGER, 1086, "1", nullptr},
            {T_INTEGER, 1075, "-1e29", nullptr}, {T_INTEGER, 1075, "-2e30", "a number from -1e+30 to 1e+30, or None"},
            {T_PRESOLVER, 1186, "101", "a whole number from 0 to 100"},
            {T_LINEAR, 1079, "none", nullptr},
            {T_GLOBAL, 1206, "-2", "Solver Decides, Off, or a whole number from 0 to 2147483640"},
            {T_GLOBAL, 1206, "sOLVER dECIDES", nullptr},
        };
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList failures;
        run(*app, {[&] {
            openOptions(*app, [&](COptionsPropertySheet& s) {
                for (const Case& c : cases) {
                    QLineEdit* e = edit(s, c.tab, c.id);
                    const QString old = e->text();
                    // The engine's values before the attempt, compared afterwards to show that a
                    // refused text changed nothing there.
                    const CTAVROTolerances before = FreshTolerances();
                    boxes_.clear();
                    // Another tab is made current first, so a refusal has to switch the sheet back
                    // to the field's own tab.
                    s.tabs()->setCurrentIndex(c.tab == T_INTERFACE ? T_GLOBAL : T_INTERFACE);
                    e->setText(QString::fromLatin1(c.text));
                    // OK, which validates every page before the sheet can close.
                    s.button(1)->click();
                    const bool closed = s.result() == QDialog::Accepted;
                    const bool valid = c.allowed == nullptr;
                    // A refusal means exactly one box, and that box carries the refusal text with
                    // this case's allowed wording.
                    const bool refused = !valid && boxes_ == QStringList{QStringLiteral(
                        "The selected field contains an invalid value.\n\nAllowed: %1.").arg(QLatin1String(c.allowed))};
                    // A case fails when a valid text is refused or an invalid one is not, when the
                    // sheet closes on an invalid text or stays open on a valid one, or when a
                    // valid text brings up any box.
                    if (valid == refused || closed == !valid || (valid && !boxes_.isEmpty()))
                        failures << QStringLiteral("%1 %2 \"%3\"").arg(c.tab).arg(c.id).arg(c.text);
                    if (!valid) {
                        const CTAVROTolerances after = FreshTolerances();
                        // After a refusal the field's tab must be current, the whole text
                        // selected, and both engine arrays byte-for-byte unchanged.
                        if (s.tabs()->currentIndex() != c.tab || e->selectedText() != e->text() ||
                            std::memcmp(before.ivalue, after.ivalue, sizeof before.ivalue) != 0 ||
                            std::memcmp(before.fvalue, after.fvalue, sizeof before.fvalue) != 0)
                            failures << QStringLiteral("stay %1 %2").arg(c.tab).arg(c.id);
                        if (c.tab == T_INTERFACE && c.id == 1086 && QString::fromLatin1(c.text) == "63")
                            snap(&s, QStringLiteral("refused"));
                    }
                    // Back to the start, in the engine too: a refused page leaves the pages
                    // before it applied.
                    s.setResult(0);
                    e->setText(old);
                    // Apply with the old text puts the field and the engine back before the next
                    // case.
                    s.button(12321)->click();
                }
                s.reject();
            });
        }});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    }

    // Default and Cancel change nothing; Default and Save leave only the heading.
    void defaultThenCancelOrSave() {
        // Seeds the file before start so the loaded values differ from the defaults, which Default
        // then has to replace.
        spit(QStringLiteral("TAVRO.CNF"), "LINLEN=  80\r\nHURDLE=  12.5\r\nSOLVEL=  2\r\nDUALCO=  2\r\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        CTAVROTolerances before{}, afterCancel{};
        QString width;
        QList<int> combos;
        bool applyOn = false;
        run(*app, {[&] {
                       before = FreshTolerances();
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           // Default fills every page with default values, which here differ from
                           // those loaded.
                           s.button(100)->click();
                           width = edit(s, T_INTERFACE, 1086)->text();
                           // Apply is expected on, because the defaults differ from the applied
                           // values.
                           applyOn = s.button(12321)->isEnabled();
                           for (int id : {1159, 1160, 1162, 1163})
                               combos << qobject_cast<QComboBox*>(s.page(T_LINEAR)->control(id))->count();
                           snap(&s, QStringLiteral("defaults"));
                           // Cancel after Default; the engine arrays taken next must equal those
                           // taken before the sheet opened.
                           s.button(2)->click();
                       });
                       afterCancel = FreshTolerances();
                   },
                   [&] {
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           // Default, Save and then OK: the file is expected to hold only the
                           // heading, so values equal to the defaults are not written.
                           s.button(100)->click();
                           s.button(101)->click();
                           s.button(1)->click();
                       });
                   }});
        QCOMPARE(width, QStringLiteral("76"));
        QVERIFY(applyOn);
        QCOMPARE(combos, (QList<int>{4, 3, 3, 3}));
        // Slot 22, counted from 1, holds the 80 read from the seeded LINLEN line.
        QCOMPARE(before.ivalue[22 - 1], 80);
        QVERIFY(std::memcmp(before.ivalue, afterCancel.ivalue, sizeof before.ivalue) == 0);
        QVERIFY(std::memcmp(before.fvalue, afterCancel.fvalue, sizeof before.fvalue) == 0);
        QCOMPARE(config(), QByteArray("! TAVRO Custom Configuration Data:\r\n"));
    }

    // A new memory limit asks to save and restart; Cancel keeps the sheet up, Yes saves; every
    // later OK reminds of the restart until the limit in effect is saved again.
    void memoryLimitRestart() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        const QString ask = QStringLiteral("You will need to save your\noptions and restart TAVRO to\nhave the new "
                                           "memory limit take\naffect.\n\nSave your options now?");
        const QString restart = QStringLiteral("You must restart TAVRO to have\nthe new memory limit take affect.");
        int firstResult = -1, secondResult = -1;
        QStringList first, later, back;
        run(*app, {[&] {
                       // The first memory question is answered Cancel and the second Yes.
                       boxAnswers_ = {QMessageBox::Cancel, QMessageBox::Yes};
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           // Field 1082 on the General page is the one whose change brings up the
                           // memory-limit question in this test.
                           edit(s, T_GENERAL, 1082)->setText(QStringLiteral("64"));
                           // Cancel on the question keeps the sheet open, so its result stays 0.
                           s.button(1)->click();
                           firstResult = s.result();
                           // Yes on the second question saves, after which the restart reminder
                           // appears and the sheet is accepted.
                           s.button(1)->click();
                           secondResult = s.result();
                       });
                       first = boxes_;
                       boxes_.clear();
                   },
                   [&] {
                       // OK with nothing changed still shows the restart reminder, since the saved
                       // limit is not yet the one in effect.
                       openOptions(*app, [&](COptionsPropertySheet& s) { s.button(1)->click(); });
                       later = boxes_;
                       boxes_.clear();
                   },
                   [&] {
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           s.tabs()->setCurrentIndex(T_GENERAL);
                           // The queue is empty by now, so this question gets No, and no restart
                           // reminder follows it.
                           spin(s, T_GENERAL, 1109, false);   // 64 -> 63: asked again, answered No
                           s.button(1)->click();
                       });
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           // 32 is expected to be the limit in effect: after Save the file holds
                           // only the heading and OK shows no box.
                           edit(s, T_GENERAL, 1082)->setText(QStringLiteral("32"));
                           s.button(101)->click();
                           s.button(1)->click();
                       });
                       back = boxes_;
                   }});
        QCOMPARE(firstResult, 0);
        QCOMPARE(secondResult, int(QDialog::Accepted));
        QCOMPARE(first, (QStringList{ask, ask, restart}));
        QCOMPARE(later, QStringList{restart});
        QCOMPARE(back, (QStringList{ask}));
        QCOMPARE(config(), QByteArray("! TAVRO Custom Configuration Data:\r\n"));
    }

    // Spins step within the saved bounds; the attempts field shows its words; changing a field
    // and back leaves Apply off; the Interface boxes show and hide the bars at once.
    void spinsWordsAndStates() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList seen;
        bool hurdleOff = false;
        bool applyAfterBack = true, saveAfterApply = false, barHidden = false, barShown = false, toolHidden = false;
        int multis = -1, hurdleFlag = -1;
        float hurdle = 0;
        run(*app, {[&] {
            openOptions(*app, [&](COptionsPropertySheet& s) {
                // Field 1081 steps with spin 1011: up from its starting text shows "1", down shows
                // "None", and a second down stays at "None".
                QLineEdit* len = edit(s, T_INTERFACE, 1081);
                spin(s, T_INTERFACE, 1011, true);
                seen << len->text();
                spin(s, T_INTERFACE, 1011, false);
                seen << len->text();
                spin(s, T_INTERFACE, 1011, false);
                seen << len->text();
                QLineEdit* width = edit(s, T_INTERFACE, 1086);
                width->setText(QStringLiteral("200"));
                // 200 is the top of the width range, so stepping up leaves it at 200.
                spin(s, T_INTERFACE, 1013, true);
                seen << width->text();
                width->setText(QStringLiteral("76"));
                QLineEdit* level = edit(s, T_PRESOLVER, 1186);
                level->setText(QStringLiteral("99"));
                // Two steps up from 99 stop at the upper bound 100.
                spin(s, T_PRESOLVER, 1190, true);
                spin(s, T_PRESOLVER, 1190, true);
                seen << level->text();
                level->setText(QStringLiteral("3"));
                QLineEdit* att = edit(s, T_GLOBAL, 1206);
                seen << att->text();
                // Down from "Solver Decides" stays there; typing "1" shows "Off"; up from that
                // shows "2".
                spin(s, T_GLOBAL, 1199, false);
                seen << att->text();
                att->setText(QStringLiteral("1"));
                seen << att->text();
                spin(s, T_GLOBAL, 1199, true);
                seen << att->text();
                att->setText(QStringLiteral("Solver Decides"));

                auto* analytical = s.page(T_NONLINEAR)->findChild<QRadioButton*>(QStringLiteral("1101"));
                auto* numerical = s.page(T_NONLINEAR)->findChild<QRadioButton*>(QStringLiteral("1088"));
                // Switching the radio away and back leaves Apply off, so Apply follows a
                // comparison with the applied values rather than a record of any click.
                analytical->click();
                numerical->click();
                applyAfterBack = s.button(12321)->isEnabled();

                // Checkbox 1097 is expected to hide the status bar and 1098 the toolbar, both when
                // Apply is pressed.
                qobject_cast<QCheckBox*>(s.page(T_INTERFACE)->control(1097))->click();
                qobject_cast<QCheckBox*>(s.page(T_INTERFACE)->control(1098))->click();
                att->setText(QStringLiteral("off"));
                edit(s, T_INTEGER, 1075)->setText(QStringLiteral("-250.5"));
                // Apply also leaves the typed "off" as it was written, and it enables Save because
                // the applied values now differ from the saved ones.
                s.button(12321)->click();
                barHidden = app->mainFrame()->statusBar()->isHidden();
                toolHidden = app->mainFrame()->findChild<QToolBar*>(QStringLiteral("Toolbar"))->isHidden();
                saveAfterApply = s.button(101)->isEnabled();
                seen << att->text();
                const CTAVROTolerances t = FreshTolerances();
                // After Apply, parameter 70 is expected to read 1 for the typed "off", and the
                // hurdle's flag and value slots are expected to read 1 and -250.5.
                multis = t.ivalue[70 - 1];
                hurdleFlag = t.ivalue[16 - 1];
                hurdle = t.fvalue[16 - 1];
                qobject_cast<QCheckBox*>(s.page(T_INTERFACE)->control(1097))->click();
                // Typing None for the hurdle and pressing OK applies it, and its flag slot is then
                // expected to read 0.
                edit(s, T_INTEGER, 1075)->setText(QStringLiteral("None"));
                s.button(1)->click();
                barShown = !app->mainFrame()->statusBar()->isHidden();
                hurdleOff = FreshTolerances().ivalue[16 - 1] == 0;
            });
        }});
        QCOMPARE(seen, (QStringList{"1", "None", "None", "200", "100", "Solver Decides", "Solver Decides", "Off",
                                    "2", "off"}));
        QVERIFY(!applyAfterBack);
        QVERIFY(saveAfterApply);
        QVERIFY(barHidden);
        QVERIFY(toolHidden);
        QVERIFY(barShown);
        QCOMPARE(multis, 1);
        QCOMPARE(hurdleFlag, 1);
        QCOMPARE(hurdle, -250.5f);
        QVERIFY(hurdleOff);
        QVERIFY(boxes_.isEmpty());
    }

    // Every field of every page: a value other than the current one goes through Apply into
    // the engine, shows again in a new sheet, is written by Save and read back at the next start.
    void pagesRoundTrip() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList failures;
        // Only edits get text; check, radio and combo fields store an empty string and are skipped
        // when shown values are compared.
        QMap<QString, QString> typed;         // "tab/id" -> the text or index set
        CTAVROTolerances applied{};
        auto key = [](int tab, int id) { return QStringLiteral("%1/%2").arg(tab).arg(id); };
        run(*app, {[&] {
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           // Snapshot of the current engine values; each new value is derived from
                           // it and compared with the applied values later.
                           const CTAVROTolerances t = FreshTolerances();
                           for (int tab = 0; tab < s.tabs()->count(); ++tab) {
                               COptionsPage* p = s.page(tab);
                               for (const OptField& f : p->def().fields) {
                                   // Field parameters are numbered from 1, and the arrays from 0.
                                   const int k = f.par - 1;
                                   QWidget* w = p->control(f.id);
                                   QString v;
                                   switch (f.kind) {
                                   case OPT_CHECK: qobject_cast<QCheckBox*>(w)->click(); break;
                                   case OPT_RADIO:
                                       // Clicks whichever of the pair is not checked: id2 when the
                                       // id button is checked, otherwise id.
                                       p->findChild<QRadioButton*>(QString::number(
                                           qobject_cast<QRadioButton*>(w)->isChecked() ? f.id2 : f.id))->click();
                                       break;
                                   case OPT_COMBO: {
                                       auto* c = qobject_cast<QComboBox*>(w);
                                       // Moves to the next item, wrapping: with 3 items, index 2
                                       // goes to 0.
                                       c->setCurrentIndex((c->currentIndex() + 1) % c->count());
                                       break;
                                   }
                                   case OPT_INT: {
                                       // One above the current value when that stays within the
                                       // upper bound, otherwise one below; for example 200 with
                                       // upper 200 becomes 199.
                                       const int n = t.ivalue[k] + 1 <= TolIntUpper(t, f.par) ? t.ivalue[k] + 1 : t.ivalue[k] - 1;
                                       v = QString::number(n);
                                       break;
                                   }
                                   case OPT_REAL: {
                                       // Doubled when that stays within the upper bound, otherwise
                                       // halved; for example 0.75 with upper 1 becomes 0.375,
                                       // formatted with %g.
                                       const float x = t.fvalue[k] * 2 <= TolRealUpper(t, f.par) ? t.fvalue[k] * 2 : t.fvalue[k] / 2;
                                       v = QString::asprintf("%g", double(x));
                                       break;
                                   }
                                   case OPT_HURDLE: v = QStringLiteral("-250.5"); break;
                                   case OPT_ATTEMPTS: v = QStringLiteral("5"); break;
                                   }
                                   // Only edit fields receive text; the others were changed
                                   // through their own widget above.
                                   if (!v.isEmpty()) qobject_cast<QLineEdit*>(w)->setText(v);
                                   typed[key(tab, f.id)] = v;
                               }
                               // Every page must report a change after its fields are altered.
                               if (!p->modified()) failures << QStringLiteral("not modified %1").arg(tab);
                           }
                           // Apply pushes all pages into the engine at once.
                           s.button(12321)->click();
                           applied = FreshTolerances();
                           for (int tab = 0; tab < s.tabs()->count(); ++tab) {
                               COptionsPage* p = s.page(tab);
                               // After Apply no page may differ from the engine or still report a
                               // change.
                               if (p->DiffersFrom(applied) || p->modified()) failures << QStringLiteral("apply %1").arg(tab);
                               for (const OptField& f : p->def().fields) {
                                   // A field counts as unchanged when neither its integer slot nor
                                   // its real slot moved.
                                   if (applied.ivalue[f.par - 1] == t.ivalue[f.par - 1] &&
                                       applied.fvalue[f.par - 1] == t.fvalue[f.par - 1])
                                       failures << QStringLiteral("unchanged %1/%2").arg(tab).arg(f.id);
                               }
                           }
                           s.reject();
                       });
                   },
                   [&] {
                       openOptions(*app, [&](COptionsPropertySheet& s) {
                           for (int tab = 0; tab < s.tabs()->count(); ++tab) {
                               COptionsPage* p = s.page(tab);
                               for (const OptField& f : p->def().fields) {
                                   // The new sheet is filled from the engine, so each typed text
                                   // must show there again.
                                   const QString v = typed.value(key(tab, f.id));
                                   if (v.isEmpty()) continue;
                                   if (qobject_cast<QLineEdit*>(p->control(f.id))->text() != v)
                                       failures << QStringLiteral("shown %1/%2 %3").arg(tab).arg(f.id).arg(v);
                               }
                           }
                           // No is queued for any question box that OK raises after the Save
                           // below.
                           boxAnswers_ = {QMessageBox::No};
                           s.button(101)->click();
                           s.button(1)->click();
                       });
                   }});
        // Ending the first app before the second start means the second one reads the options from
        // the file just saved.
        app.reset();
        auto again = start({}, &ok);
        QVERIFY(ok);
        const CTAVROTolerances back = again->savedOptions();
        // Every slot up to the count is compared both ways, integer and real, with the values that
        // were applied.
        for (int k = 1; k <= applied.count; ++k) {
            if (back.ivalue[k - 1] != applied.ivalue[k - 1] || back.fvalue[k - 1] != applied.fvalue[k - 1])
                failures << QStringLiteral("file %1: %2 %3 / %4 %5").arg(k).arg(back.ivalue[k - 1]).arg(back.fvalue[k - 1])
                                .arg(applied.ivalue[k - 1]).arg(applied.fvalue[k - 1]);
        }
        // The second app runs with no steps.
        run(*again, {});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
        QVERIFY(errors_.empty());
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
