// The text documents and the model editor under test: Save As in both formats, reopening,
// syntax colouring, bracket matching, the editor's own undo, Go To Line, File New, and the
// hand-over of a model window's text to the engine.
#include <QFontDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTextLayout>
#include <QSpinBox>
#include <QTextBlock>
#include "docdlgs.h"
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include "harness.h"
#include "smalldlgs.h"
#include "rtf.h"
#include "tv4.h"

namespace {
// colourAt - the colour of the character at pos; black when it has none of its own.
QColor colourAt(QTextEdit* e, int pos) {
    // QTextCursor::charFormat reports the format of the character just before the cursor, so the
    // cursor goes to pos + 1 to read the character at pos; for pos 0 the cursor stands at 1 and
    // reads the first character.
    QTextCursor c(e->document());
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    // A format with no foreground brush of its own counts as black, so uncoloured text and text
    // set to black compare equal against kBlack.
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(0, 0, 0);
}
// Puts the caret at pos with no selection by replacing the view's cursor directly rather than by
// sending keys.
void caretTo(QTextEdit* e, int pos) {
    QTextCursor c(e->document());
    c.setPosition(pos);
    e->setTextCursor(c);
}
// Expected colours: keywords blue, comments green, a highlighted parenthesis pair red, everything
// else black.
const QColor kBlue(0, 0, 255), kGreen(0, 175, 0), kRed(255, 0, 0), kBlack(0, 0, 0);
}  // namespace

// Each private slot is one test. Most start a fresh application with start(), which reports
// success through its bool. They then hand run() a list of steps to execute in the running
// program. They install answer_ to reply to the dialogs the code opens, and check errors_ for the
// errors it reported.
class TestDocuments : public FrontendCase {
    Q_OBJECT

    // discard - the windows' changes are dropped so that Exit asks nothing.
    static void discard(CTAVROApp& app) {
        // Clears the modified flag of every open document, so the save-changes question never
        // comes up when the application closes at the end of run().
        for (CTextDoc* d : app.documents()) d->SetModified(false);
    }

    // saveAs - answers the Save As dialog with the file name; the warning with ok/cancel.
    void answerSaveAs(const QString& name, int warning, bool dontShow, int* warned) {
        // The lambda captures by value because it outlives this call. warned is a pointer, so each
        // warning is counted in the caller's variable, which must stay alive until the run ends.
        answer_ = [=](QDialog& d) {
            // The file dialog gets the name joined to the current directory, so the file lands
            // where slurp() later reads it.
            if (auto* f = qobject_cast<CDocFileDialog*>(&d)) {
                f->selectFile(QDir::current().filePath(name));
                static_cast<QDialog*>(f)->accept();
                return f->result();
            }
            // The text-format warning is counted before anything else. A reply other than Accepted
            // rejects it, which cancels the save. Otherwise the "don't show again" box is set as
            // asked before accepting.
            if (auto* w = qobject_cast<CTextFormatWarningDlg*>(&d)) {
                ++*warned;
                if (warning != QDialog::Accepted) return int(QDialog::Rejected);
                w->checkBox()->setChecked(dontShow);
                w->accept();
                return w->result();
            }
            // Any other dialog is rejected.
            return int(QDialog::Rejected);
        };
    }

private slots:
    // Save As takes the chosen type's extension for a name without one, and writes that type.
    void saveAsTakesChosenType() {
        // Each case gives the file type picked in the dialog, the name typed, the file expected on
        // disk, whether it must be a compound file, and how many text-format warnings must appear.
        // For example, "plan" under the text type becomes plan.tvr, written as text after one
        // warning. "my.model" under the compound type keeps its own extension and is written as
        // text, again after one warning.
        struct { QString type, name, file; bool compound; int warnings; } cases[] = {
            {QStringLiteral("TAVRO Models (*.tv4)"), QStringLiteral("pmix"), QStringLiteral("pmix.tv4"), true, 0},
            {QStringLiteral("TAVRO Text Models (*.tvr)"), QStringLiteral("plan"), QStringLiteral("plan.tvr"), false, 1},
            {QStringLiteral("TAVRO Models (*.tv4)"), QStringLiteral("my.model"), QStringLiteral("my.model"), false, 1},
        };
        for (const auto& c : cases) {
            bool ok = false;
            // Each case gets its own application, so settings such as a silenced warning cannot
            // carry over from one case to the next.
            auto app = start({}, &ok);
            QVERIFY(ok);
            int warnings = 0;
            // The reply lambda captures the loop's case and the local counter by reference. It is
            // only used inside this iteration's run().
            answer_ = [&](QDialog& d) {
                if (auto* f = qobject_cast<CDocFileDialog*>(&d)) {   // a person picks the type, then types the name
                    auto* types = f->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                    const int i = types->findText(c.type);
                    types->setCurrentIndex(i);
                    // setCurrentIndex alone emits only currentIndexChanged. activated and
                    // textActivated are emitted by hand so the dialog reacts as it would to a real
                    // choice.
                    emit types->activated(i);   // what a click on the list sends
                    emit types->textActivated(types->itemText(i));
                    // The name is entered after the type, so the dialog has the chosen type in
                    // place when it decides on the extension.
                    f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(c.name);
                    static_cast<QDialog*>(f)->accept();
                    return f->result();
                }
                if (auto* w = qobject_cast<CTextFormatWarningDlg*>(&d)) {
                    ++warnings;
                    w->accept();
                    return w->result();
                }
                return int(QDialog::Rejected);
            };
            run(*app, {[&] {
                CTextView* v = app->activeTextView();
                QTest::keyClicks(v, QStringLiteral("MAX = X;"));
                // DoSaveAs must report success. discard() then keeps the exit from asking about
                // the typed text.
                QVERIFY(v->doc()->DoSaveAs());
                discard(*app);
            }});
            // The file is read after run() has returned and the application has shut down.
            const QByteArray bytes = slurp(c.file);
            // On failure the message lists the files in the current directory, to show what was
            // written instead.
            QVERIFY2(!bytes.isEmpty(), qPrintable(c.file + QLatin1Char(' ') + QDir::current().entryList(QDir::Files).join(u' ')));
            // The first four bytes decide the format. They must match the signature exactly when a
            // compound file is expected, and must not match otherwise.
            QCOMPARE(bytes.startsWith("\xD0\xCF\x11\xE0"), c.compound);   // the compound file's signature
            QCOMPARE(warnings, c.warnings);
            // No file under the bare typed name may be left behind, except where that name is
            // itself the expected file.
            QVERIFY(!QFile::exists(c.name) || c.name == c.file);
        }
    }

    // Replace All is one step of undo after the typing before it; with no match nothing
    // changes; a box says how many were replaced, or that there was none.
    void replaceAllUndo() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList boxes;
        // Message boxes are recorded by their text. The save-changes box is answered No and every
        // other box Ok.
        answer_ = [&](QDialog& d) {
            if (auto* b = qobject_cast<QMessageBox*>(&d)) {
                boxes << b->text();
                return int(b->objectName() == QLatin1String("SaveChangesBox") ? QMessageBox::No : QMessageBox::Ok);
            }
            return int(QDialog::Rejected);
        };
        QStringList texts;
        // Starts at -1, so the check on the no-match Replace All cannot pass by accident.
        int none = -1;
        bool modified = true;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            QTest::keyClicks(v, QStringLiteral("!abc x abc;"));
            app->action(ID_EDIT_REPLACE)->trigger();
            auto* r = app->mainFrame()->findChild<CFindReplaceDlg*>(QStringLiteral("ReplaceDlg"));
            r->findEdit()->setText(QStringLiteral("abc"));
            r->replaceEdit()->setText(QStringLiteral("xyz"));
            // Replace All runs through the dialog's own method with the find and replace fields
            // filled in, so the Replace dialog opened by the menu action is what is tested.
            r->ReplaceAll();
            texts << v->toPlainText();
            // Two undos follow: the first takes back the whole Replace All and the second the
            // typing, which leaves the empty text in the expected list. The two redos then restore
            // both.
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            texts << v->toPlainText();
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            texts << v->toPlainText();
            QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);
            QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);
            texts << v->toPlainText();
            // The flag is cleared first so that a Replace All that finds nothing can be shown not
            // to mark the document modified.
            v->doc()->SetModified(false);
            r->findEdit()->setText(QStringLiteral("qqq"));
            // The return value is the count of replacements, 0 here. The text must stay "!xyz x
            // xyz;".
            none = r->ReplaceAll();
            texts << v->toPlainText();
            modified = v->doc()->IsModified();
            snap(app->mainFrame(), QStringLiteral("main"));
            r->close();
        }});
        QCOMPARE(texts, (QStringList{QStringLiteral("!xyz x xyz;"), QStringLiteral("!abc x abc;"), QString(),
                                     QStringLiteral("!xyz x xyz;"), QStringLiteral("!xyz x xyz;")}));
        QCOMPARE(none, 0);
        QVERIFY(!modified);
        // Only the first two boxes are compared, so boxes shown later, such as at exit, do not
        // matter.
        QCOMPARE(boxes.mid(0, 2), (QStringList{QStringLiteral("Replaced 2 occurrences of \"abc\"."),
                                               QStringLiteral("Cannot find \"qqq\".")}));
    }

    // Save As under a text name warns, writes CR LF, and turns the window into a
    // text-only model; Cancel writes nothing; the check box silences the warning.
    void saveAsTextWarns() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int warned = 0;
        QString title, title2;
        QByteArray bytes, bytes2, shorter;
        bool cancelledExists = true;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            QTest::keyClicks(v, QStringLiteral("MAX = X;"));
            QTest::keyClick(v, Qt::Key_Return);
            QTest::keyClicks(v, QStringLiteral("X < 3;"));
            // The first Save As is cancelled at the warning, so cancelled.tvr must not exist
            // afterwards.
            answerSaveAs(QStringLiteral("cancelled.tvr"), QDialog::Rejected, false, &warned);
            v->doc()->DoSaveAs();
            cancelledExists = QFile::exists(QStringLiteral("cancelled.tvr"));
            // The second Save As accepts the warning with "don't show again" checked. Together
            // with the cancelled one, that brings the count to 2; no later save in this test adds
            // to it.
            answerSaveAs(QStringLiteral("plan.tvr"), QDialog::Accepted, true, &warned);
            QVERIFY(v->doc()->DoSaveAs());
            bytes = slurp(QStringLiteral("plan.tvr"));
            title = v->doc()->title();
            snap(app->mainFrame(), QStringLiteral("main"));
            // A second model saved as text: the warning stays away for the rest of the run.
            CTextDoc* d2 = app->NewWindowOfKind(WK_MODEL);
            // The text ends in a newline. The saved bytes must end in CR LF too, so each LF
            // becomes one CR LF and none is added or dropped. The typed first model had no final
            // newline, and its file has none.
            d2->view()->setPlainText(QStringLiteral("MIN = Y;\nY > 1;\n"));
            answerSaveAs(QStringLiteral("other.tvr"), QDialog::Accepted, false, &warned);
            QVERIFY(d2->DoSaveAs());
            bytes2 = slurp(QStringLiteral("other.tvr"));
            title2 = d2->title();
            // A shorter text over the file leaves nothing of the old; a file that cannot be
            // written is reported and the old one stays.
            d2->view()->setPlainText(QStringLiteral("Z;"));
            QVERIFY(d2->DoSave());
            shorter = slurp(QStringLiteral("other.tvr"));
            // From here this test answers no dialog.
            answer_ = nullptr;
            // The path points into a directory that does not exist, so the write fails. Exactly
            // one error, number 1016, must be reported, and DoSave must return false.
            d2->setPath(QDir::current().filePath(QStringLiteral("missing/other.tvr")));
            QVERIFY(!d2->DoSave());
            discard(*app);
        }});
        QCOMPARE(shorter, QByteArray("Z;"));
        QCOMPARE(errors_.size(), size_t(1));
        QCOMPARE(errors_[0].number, 1016);
        QCOMPARE(errors_[0].text, QStringLiteral("Could not save file."));
        QVERIFY(!cancelledExists);
        QCOMPARE(warned, 2);
        QCOMPARE(bytes, QByteArray("MAX = X;\r\nX < 3;"));
        QCOMPARE(bytes2, QByteArray("MIN = Y;\r\nY > 1;\r\n"));
        // After a text save the title names the text-only model kind and the file's base name
        // without its extension.
        QCOMPARE(title, QStringLiteral("TAVRO Model (Text Only) - plan"));
        QCOMPARE(title2, QStringLiteral("TAVRO Model (Text Only) - other"));
    }

    // Save As ".tv4" writes a compound file whose stream is the stamp and rich text; opening
    // it again shows the same text in the same colours before any recolouring.
    void tv4RoundTrip() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int warned = 0;
        QByteArray file;
        std::string stream;
        bool compound = false;
        QString text, reopened, family;
        QList<QColor> colours, colours2;
        // Positions in "MAX = @SUM(S: X) ! note;\nX <= 2; ...": 0 is M of MAX, 6 is @ of @SUM, 11
        // is S, 17 is "!", 23 is the ";" inside the comment, and 25 is the X that starts the
        // second line. The expected colours show that a comment runs to the end of its line and no
        // further.
        const QList<int> probes = {0, 6, 11, 17, 23, 25};  // MAX, @SUM, S, "!", ";", X
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            QTest::keyClicks(v, QStringLiteral("MAX = @SUM(S: X) ! note;"));
            QTest::keyClick(v, Qt::Key_Return);
            // The second line holds a backslash and braces, which must survive being written to
            // rich text and read back.
            QTest::keyClicks(v, QStringLiteral("X <= 2; ! \\{};"));
        }, [&] {
            // The text and colours are read in a second step, after the step that did the typing
            // has finished.
            CTextView* v = app->activeTextView();
            text = v->toPlainText();
            for (int p : probes) colours << colourAt(v, p);
            answerSaveAs(QStringLiteral("plan.tv4"), QDialog::Accepted, false, &warned);
            QVERIFY(v->doc()->DoSaveAs());
            file = slurp(QStringLiteral("plan.tv4"));
            std::string err;
            // The contents stream is extracted from the saved bytes, and the flag must say the
            // input was a compound file.
            QVERIFY(ReadContentsStream(file.toStdString(), &stream, &compound, &err));
            // The window is closed first. Otherwise, as oneWindowPerFile shows, opening the same
            // file again would only bring the existing window forward.
            v->doc()->frame()->close();
            CTextDoc* d = app->OpenDocumentFile(QStringLiteral("plan.tv4"));
            QVERIFY(d);
            reopened = d->view()->toPlainText();
            for (int p : probes) colours2 << colourAt(d->view(), p);
            QTextCursor c(d->view()->document());
            // Position 1 reads the format of the first character of the reopened text.
            c.setPosition(1);
            family = c.charFormat().fontFamilies().toStringList().value(0);
            snap(app->mainFrame(), QStringLiteral("reopened"));
        }});
        // Saving in the compound format raises no text-format warning.
        QCOMPARE(warned, 0);
        QVERIFY(file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
        QVERIFY(compound);
        // The length 9 is given explicitly because the four stamp bytes contain a zero byte, which
        // would end a plain C string early.
        QVERIFY(QByteArray::fromStdString(stream).startsWith(QByteArray("\xEC\x8B\x01\x00{\\rtf", 9)));
        QCOMPARE(reopened, text);
        QCOMPARE(colours, (QList<QColor>{kBlue, kBlue, kBlack, kGreen, kGreen, kBlack}));
        // The reopened colours must equal those before the save, so they come from the stored rich
        // text and not from a fresh colouring.
        QCOMPARE(colours2, colours);
        QCOMPARE(family, QStringLiteral("Courier New"));
        QVERIFY(errors_.empty());
    }

    // Typing colours keywords blue and comments green; quotes hide a "!"; an open comment runs
    // to the end.
    void syntaxColouring() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        // The same line as in tv4RoundTrip, checked here character by character as typed.
        const QString typed = QStringLiteral("MAX = @SUM(S: X) ! note;");
        QList<QColor> got;
        // Each case pairs a text with positions to probe and the colour each must have once the
        // whole text is coloured.
        struct Case { QString text; QList<QPair<int, QColor>> expect; };
        const QList<Case> cases = {
            {QStringLiteral("X = \"a!b\" + @abs(Y);"), {{5, kBlack}, {6, kBlack}, {12, kBlue}, {16, kBlack}}},
            {QStringLiteral("X = 'it''s'; ! open"), {{7, kBlack}, {13, kGreen}, {18, kGreen}}},
            {QStringLiteral("Xmax = MAXI + _max;"), {{1, kBlack}, {7, kBlack}, {14, kBlack}}},
            // section words and MIN, MAX are keywords only with their ":" or "=": as names
            // (an attribute INIT, DATA or MAX) they stay black
            {QStringLiteral("SETS: N: INIT, DATA; ENDSETS INIT : X = 1; ENDINIT MAX = INIT(1) + MAX(2) + @MAX(3);"),
             {{0, kBlue}, {9, kBlack}, {15, kBlack}, {21, kBlue}, {29, kBlue}, {43, kBlue}, {51, kBlue},
              {57, kBlack}, {67, kBlack}, {76, kBlue}}},
            {QStringLiteral("MODEL:\nX = 1;"), {{0, kBlue}, {4, kBlue}, {7, kBlack}}},
            {QStringLiteral("MODEL:\nSETS: N /1..3/: INIT, DATA, X; ENDSETS"), {{0, kBlue}, {4, kBlue}}},
        };
        QList<QList<QColor>> table;
        // The typing happens in one step and the colours are read in the next.
        run(*app, {[&] { QTest::keyClicks(app->activeTextView(), typed); },
                   [&] {
                       CTextView* v = app->activeTextView();
                       for (int i = 0; i < typed.size(); ++i) got << colourAt(v, i);
                       snap(app->mainFrame(), QStringLiteral("coloured"));
                       discard(*app);
                       for (const Case& c : cases) {
                           // Each case replaces the text and then colours it in full, so every
                           // probe, up to position 76 in the longest case, has been coloured.
                           v->setPlainText(c.text);
                           v->ColorRange(0, -1);
                           QList<QColor> row;
                           // Only the colours are collected here; they are compared after run(),
                           // against the case table.
                           for (auto& [pos, col] : c.expect) row << colourAt(v, pos);
                           table << row;
                       }
                   }});
        for (int i = 0; i < typed.size(); ++i) {
            // Expected colours for the typed line: 0 to 2 (MAX) and 6 to 9 (@SUM) are blue,
            // everything from the "!" at 17 to the end is green, and the rest, such as "(" at 10,
            // is black.
            const QColor want = (i >= 0 && i <= 2) || (i >= 6 && i <= 9) ? kBlue : i >= 17 ? kGreen : kBlack;
            QVERIFY2(got[i] == want, qPrintable(QStringLiteral("character %1").arg(i)));
        }
        // Reading case 1, position 6 is a "!" between double quotes and stays black, while the
        // lower-case @abs at 12 is blue. In case 2 the doubled quote at 7 stays inside the string,
        // and the comment at 13 with no closing ";" is still green at its last character, 18.
        for (int k = 0; k < cases.size(); ++k)
            for (int j = 0; j < cases[k].expect.size(); ++j)
                QVERIFY2(table[k][j] == cases[k].expect[j].second, qPrintable(cases[k].text));
    }

    // The caret after "(" makes it and its partner red; moving on takes the red away. A
    // parenthesis in a comment is passed over.
    void bracketHighlight() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QList<QColor> at, after, comment;
        bool highlighted = false;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            // Positions: "(" of @SUM is 10, the inner "(X)" spans 14 to 16, the comment starts
            // with "!" at 18 and holds the ")" at 20 and the ";" at 22, and the last ")" is 24.
            QTest::keyClicks(v, QStringLiteral("MAX = @SUM(S: (X) ! ) ; )"));
        }, [&] {
            CTextView* v = app->activeTextView();
            caretTo(v, 10);
            // The caret goes from 10 to 11, just after the "(" of @SUM. Its partner is 24: the
            // inner pair closes at 16, and the ")" at 20 is skipped because it lies in a comment,
            // where it keeps its green.
            QTest::keyClick(v, Qt::Key_Right);             // after "("
            at = {colourAt(v, 10), colourAt(v, 16), colourAt(v, 20), colourAt(v, 24)};
            highlighted = v->parenHighlighted();
            snap(app->mainFrame(), QStringLiteral("red"));
            // One more step to the right leaves the parenthesis, so both 10 and 24 must fall back
            // to black.
            QTest::keyClick(v, Qt::Key_Right);
            after = {colourAt(v, 10), colourAt(v, 24)};
            caretTo(v, 24);
            // With the caret after the ")" at 24 the match is sought backwards and reaches the
            // same pair, so both turn red again.
            QTest::keyClick(v, Qt::Key_Right);             // after the last ")"
            comment = {colourAt(v, 10), colourAt(v, 24)};
            discard(*app);
        }});
        QVERIFY(highlighted);
        QCOMPARE(at, (QList<QColor>{kRed, kBlack, kGreen, kRed}));
        QCOMPARE(after, (QList<QColor>{kBlack, kBlack}));
        QCOMPARE(comment, (QList<QColor>{kRed, kRed}));
    }

    // Ctrl+P: the partner of a selected parenthesis, else the nearest one; none is 1001.
    void matchParenthesis() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        // Each case gives the text, the selection, and the expected outcome: the position of the
        // single selected character after Ctrl+P, or -1 when error 1001 is expected.
        struct Case { QString text; int selStart, selEnd; int want; };   // want: selected position, -1: 1001
        const QList<Case> cases = {
            {QStringLiteral("a b"), 1, 1, -1},
            {QStringLiteral("(ab)"), 1, 1, 0},          // "(" nearer than ")"
            {QStringLiteral("(a)"), 1, 1, 2},           // equal distance: the one after the caret
            {QStringLiteral("f((x) ! ) ;)"), 1, 2, 8}, // every parenthesis counts, coloured or not
            {QStringLiteral("((x)"), 0, 1, -1},
            {QStringLiteral("x(a(b)c)"), 7, 8, 1},
        };
        QList<int> got;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            for (const Case& c : cases) {
                v->setPlainText(c.text);
                QTextCursor k(v->document());
                k.setPosition(c.selStart);
                k.setPosition(c.selEnd, QTextCursor::KeepAnchor);
                v->setTextCursor(k);
                // The error count is taken before each key press, so an error is charged only to
                // the case that raised it.
                const size_t before = errors_.size();
                QTest::keyClick(v, Qt::Key_P, Qt::ControlModifier);
                const QTextCursor r = v->textCursor();
                // The outcome is -1 when this press reported an error, the start of the selection
                // when exactly one character is selected, and -2 for anything else, which matches
                // no case.
                got << (errors_.size() > before ? -1 : r.selectionEnd() - r.selectionStart() == 1 ? r.selectionStart() : -2);
            }
        }});
        for (int i = 0; i < cases.size(); ++i) QVERIFY2(got[i] == cases[i].want, qPrintable(cases[i].text));
        QVERIFY(!errors_.empty());
        QCOMPARE(errors_[0].number, 1001);
        QCOMPARE(errors_[0].text, QStringLiteral("No matching parenthesis was found."));
    }

    // A file whose edits are undone is back as it was saved: unmodified, and Exit asks nothing;
    // an edit that stays keeps it modified.
    void undoBackToSaved() {
        QByteArray big;
        for (int i = 0; i < 60000; ++i) big += "X" + QByteArray::number(i) + " <= " + QByteArray::number(i % 97) + ";\r\n";
        spit(QStringLiteral("big.tvr"), big);
        bool ok = false;
        // The file is opened from the command line, so the active view at the start is that file's
        // window.
        auto app = start({QStringLiteral("big.tvr")}, &ok);
        QVERIFY(ok);
        QList<bool> modified;
        int asked = 0;
        // Every dialog is answered No; only the save-changes box is counted, and it must never
        // come up.
        answer_ = [&](QDialog& d) {
            if (d.objectName() == QLatin1String("SaveChangesBox")) ++asked;
            return int(QMessageBox::No);
        };
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            QVERIFY(v && v->doc()->path().endsWith(QStringLiteral("big.tvr")));
            caretTo(v, 0);
            QTest::keyClicks(v, QStringLiteral("k"));
            modified << v->doc()->IsModified();
            // Undoing the single typed "k" returns to the saved state, so the document is no
            // longer modified. Redo makes it modified again.
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            modified << v->doc()->IsModified();
            QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);
            modified << v->doc()->IsModified();
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            // After one more undo the caret goes to the end of the line, where "ab" is typed and
            // then "c" is typed one place back. The first undo removes only the "c", so the
            // document stays modified. The second removes "ab" and returns to the saved state.
            QTest::keyClick(v, Qt::Key_End);
            QTest::keyClicks(v, QStringLiteral("ab"));
            QTest::keyClick(v, Qt::Key_Left);
            QTest::keyClicks(v, QStringLiteral("c"));       // two records: one undo leaves "ab"
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            modified << v->doc()->IsModified();
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            modified << v->doc()->IsModified();
        }});
        QCOMPARE(modified, (QList<bool>{true, false, true, true, false}));
        QCOMPARE(asked, 0);
    }

    // Typing is one undo step; six separate edits leave five; redo brings them back; an edit
    // of 1,000 characters or more ends the undo.
    void undoRedo() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QString afterTyping, afterSplit, afterUndos, afterRedos, afterBackspaces;
        QStringList cutPaste;
        int depth = 0, undoAfterBig = -1, redoAfterBig = -1;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            // Three typed characters are one step: a single undo empties the text.
            QTest::keyClicks(v, QStringLiteral("abc"));
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            afterTyping = v->toPlainText();
            // "xy" and then "z" typed one place to the left give "xzy". Undo takes back only the
            // "z" and leaves "xy".
            QTest::keyClicks(v, QStringLiteral("xy"));
            QTest::keyClick(v, Qt::Key_Left);
            QTest::keyClicks(v, QStringLiteral("z"));      // between the two: a record of its own
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            afterSplit = v->toPlainText();
            // Each of the six digits is typed at the start of the line, giving "654321". The undo
            // depth is then 5, not 6, so six undos leave the first digit, "1", and six redos
            // restore all six.
            v->setPlainText(QString());
            for (const char* s : {"1", "2", "3", "4", "5", "6"}) {
                QTest::keyClick(v, Qt::Key_Home);
                QTest::keyClicks(v, QString::fromLatin1(s));
            }
            depth = v->undoDepth();
            for (int i = 0; i < 6; ++i) QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            afterUndos = v->toPlainText();
            for (int i = 0; i < 6; ++i) QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);
            afterRedos = v->toPlainText();
            // Two Backspaces at the end are one step. The single undo brings back both characters.
            QTest::keyClick(v, Qt::Key_End);
            QTest::keyClick(v, Qt::Key_Backspace);
            QTest::keyClick(v, Qt::Key_Backspace);
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            afterBackspaces = v->toPlainText();
            // Selecting "b" in "abc" and cutting gives "ac"; pasting at the end gives "acb". Each
            // undo then takes back one of the two edits: first the paste, then the cut.
            v->setPlainText(QStringLiteral("abc"));
            caretTo(v, 1);
            QTest::keyClick(v, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(v, Qt::Key_X, Qt::ControlModifier);
            QTest::keyClick(v, Qt::Key_End);
            QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
            cutPaste << v->toPlainText();
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            cutPaste << v->toPlainText();
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            cutPaste << v->toPlainText();
            // Select All and Delete removes 1,201 characters, more than the limit of 1,000, so
            // both the undo and the redo history must be empty afterwards.
            v->setPlainText(QString(1200, QLatin1Char('q')));
            QTest::keyClicks(v, QStringLiteral("k"));
            v->selectAll();
            QTest::keyClick(v, Qt::Key_Delete);
            undoAfterBig = v->undoDepth();
            redoAfterBig = v->redoDepth();
            discard(*app);
        }});
        QCOMPARE(afterTyping, QString());
        QCOMPARE(afterSplit, QStringLiteral("xy"));
        QCOMPARE(depth, 5);
        QCOMPARE(afterUndos, QStringLiteral("1"));
        QCOMPARE(afterRedos, QStringLiteral("654321"));
        QCOMPARE(afterBackspaces, QStringLiteral("654321"));
        QCOMPARE(cutPaste, (QStringList{QStringLiteral("acb"), QStringLiteral("ac"), QStringLiteral("abc")}));
        QCOMPARE(undoAfterBig, 0);
        QCOMPARE(redoAfterBig, 0);
    }

    // Undo takes back a line at a time (each Return starts a step) and what was typed or
    // deleted after a pause; redo stays through caret moves, recolouring, another window and a
    // save, and goes with the next edit.
    void undoByLineAndPause() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int warned = 0, redoAfterEdit = -1;
        QStringList texts;
        // key - a key pressed at a time in milliseconds, as the window system stamps it
        auto key = [](QWidget* w, int k, const QString& text, quint64 ms) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
            e.setTimestamp(ms);
            QCoreApplication::sendEvent(w, &e);
        };
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            auto undo = [&] { QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier); texts << v->toPlainText(); };
            auto redo = [&] { QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier); texts << v->toPlainText(); };
            // A Return comes before each line except the first. The first undo takes back the
            // Return and "X > 1;" together, and the second takes back the Return and "X < 3;".
            for (const char* line : {"MAX = X;", "X < 3;", "X > 1;"}) {
                if (!v->document()->isEmpty()) QTest::keyClick(v, Qt::Key_Return);
                QTest::keyClicks(v, QString::fromLatin1(line));
            }
            undo();
            undo();
            redo();
            // Between the redo and the next one come a caret move, a full recolouring, a data
            // window opened and left, and a save as text. The redo that follows must still restore
            // the third line.
            QTest::keyClick(v, Qt::Key_Home);
            v->UpdateSyntaxColoring();
            app->NewWindowOfKind(WK_DATA);      // the model's text goes to the engine as it is left
            app->mainFrame()->mdiArea()->setActiveSubWindow(v->doc()->frame());
            answerSaveAs(QStringLiteral("plan.tvr"), QDialog::Accepted, true, &warned);
            QVERIFY(v->doc()->DoSaveAs());
            redo();
            snap(app->mainFrame(), QStringLiteral("redone"));
            undo();
            // Typing after an undo must clear the redo history.
            QTest::keyClicks(v, QStringLiteral("Y"));
            redoAfterEdit = v->redoDepth();
            v->setPlainText(QString());
            // Key times in milliseconds: 1000, 2500, 4600, 4700. The gap of 1.5 s keeps "ab"
            // together, while the gap of 2.1 s starts a new step. The undo therefore leaves "ab",
            // and the redo restores "abcd".
            key(v, Qt::Key_A, QStringLiteral("a"), 1000);
            key(v, Qt::Key_B, QStringLiteral("b"), 2500);
            key(v, Qt::Key_C, QStringLiteral("c"), 4600);   // after a pause of 2.1 s
            key(v, Qt::Key_D, QStringLiteral("d"), 4700);
            undo();
            redo();
            // The Backspaces at 9000 and 9100 form one step. The one at 12000 follows a pause of
            // 2.9 s and forms its own. The first undo restores "ab", the second "abcd".
            key(v, Qt::Key_Backspace, QString(), 9000);
            key(v, Qt::Key_Backspace, QString(), 9100);
            key(v, Qt::Key_Backspace, QString(), 12000);
            texts << v->toPlainText();
            undo();
            undo();
            discard(*app);
        }});
        QCOMPARE(texts, (QStringList{QStringLiteral("MAX = X;\nX < 3;"), QStringLiteral("MAX = X;"),
                                     QStringLiteral("MAX = X;\nX < 3;"), QStringLiteral("MAX = X;\nX < 3;\nX > 1;"),
                                     QStringLiteral("MAX = X;\nX < 3;"), QStringLiteral("ab"), QStringLiteral("abcd"),
                                     QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abcd")}));
        QCOMPARE(redoAfterEdit, 0);
    }

    // Go To Line opens with its number selected, so that the number typed replaces it; a line
    // the text does not have is refused with the lines there are, the number selected again;
    // Bottom goes to the last line; the caret's own move is clamped to the lines there are.
    void goToLine() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QList<int> lines;
        QStringList selected, boxes;
        int lineCount = 0;
        // type - what a person types into the field as the dialog shows, then Return.
        auto type = [&](CGoToLineDlg& g, const QString& text) {
            auto* field = g.spin()->findChild<QLineEdit*>();
            selected << field->selectedText();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
        };
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            v->setPlainText(QStringLiteral("a\nb\nc\nd\ne"));
            // The first dialog is shown so that keys reach it. It also reports how many lines the
            // text has, 5 here, before "4" is typed.
            answer_ = [&](QDialog& d) {
                if (auto* b = qobject_cast<QMessageBox*>(&d)) { boxes << b->text(); return int(QMessageBox::Ok); }
                auto* g = qobject_cast<CGoToLineDlg*>(&d);
                if (!g) return int(QDialog::Rejected);
                lineCount = g->lineCount();
                g->show();
                type(*g, QStringLiteral("4"));
                snap(g, QStringLiteral("typed"));
                return g->result();
            };
            // Ctrl+T opens Go To Line, and the caret's line is then read as a 1-based block
            // number.
            QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
            lines << v->textCursor().blockNumber() + 1;
            answer_ = [&](QDialog& d) {
                if (auto* b = qobject_cast<QMessageBox*>(&d)) { boxes << b->text(); return int(QMessageBox::Ok); }
                auto* g = qobject_cast<CGoToLineDlg*>(&d);
                if (!g) return int(QDialog::Rejected);
                g->show();
                type(*g, QStringLiteral("999"));
                type(*g, QStringLiteral("0"));
                snap(g, QStringLiteral("refused"));
                const int refused = g->result();
                g->findChild<QPushButton*>(QStringLiteral("bottom"))->click();
                return refused == QDialog::Accepted ? int(QDialog::Rejected) : g->result();
            };
            v->OnGoToLine();
            lines << v->textCursor().blockNumber() + 1;
            CTextView::GoToLine(v, 0);
            lines << v->textCursor().blockNumber() + 1;
            CTextView::GoToLine(v, 99);
            lines << v->textCursor().blockNumber() + 1;
        }});
        QCOMPARE(lineCount, 5);
        QCOMPARE(selected, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("999")}));
        QCOMPARE(boxes, (QStringList{QStringLiteral("Please enter an integer between 1 and 5."),
                                     QStringLiteral("Please enter an integer between 1 and 5.")}));
        QCOMPARE(lines, (QList<int>{4, 5, 1, 5}));
    }

    // File New preselects by the file format and opens the chosen kind; Cancel opens nothing.
    // Untitled windows never share a number.
    void fileNew() {
        // The configuration file is written before start() so that the application reads the
        // format setting from it.
        spit(QStringLiteral("TAVRO.CNF"), "FILFMT=  0\r\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int preselected = -1;
        QStringList titles, titles2;
        run(*app, {[&] {
            // The dialog's preselected choice is recorded, row 2 is picked, and the dialog is
            // accepted. The result is a data window numbered 2.
            answer_ = [&](QDialog& d) {
                auto* n = qobject_cast<CFileNewDlg*>(&d);
                if (!n) return int(QDialog::Rejected);
                preselected = n->choice();
                n->list()->setCurrentRow(2);
                return int(QDialog::Accepted);
            };
            app->OnNew();
            // With no reply set, the second File New is cancelled and adds no window.
            answer_ = nullptr;
            app->OnNew();                                   // cancelled
            titles = childTitles(*app);
            // The first untitled window is closed between the steps. The next new window must take
            // number 3, not reuse 1.
            app->mainFrame()->mdiArea()->subWindowList().first()->close();
        }, [&] {
            app->NewWindowOfKind(WK_MODEL);
            titles2 = childTitles(*app);
        }});
        QCOMPARE(preselected, 1);
        QCOMPARE(titles, (QStringList{QStringLiteral("TAVRO Model (Text Only) - TAVRO1"),
                                      QStringLiteral("TAVRO Data - TAVRO2")}));
        QCOMPARE(titles2, (QStringList{QStringLiteral("TAVRO Data - TAVRO2"), QStringLiteral("TAVRO Model - TAVRO3")}));
    }

    // A file that a window holds, opened again by any of its names, brings that window to the
    // front. A save over the file after another program changed it asks first: No keeps what
    // the other program wrote, Yes replaces it; a file written again with the same bytes, only
    // touched, or removed, is saved without a question.
    void oneWindowPerFile() {
        spit(QStringLiteral("a.tvr"), "MAX = A;\r\n");
        // A symbolic link and a "sub" directory let the same file be reached by four different
        // names.
        QVERIFY(QFile::link(QStringLiteral("a.tvr"), QStringLiteral("link.tvr")));
        QVERIFY(QDir().mkdir(QStringLiteral("sub")));
        bool ok = false;
        auto app = start({QStringLiteral("a.tvr")}, &ok);
        QVERIFY(ok);
        QList<bool> same, saved;
        QByteArrayList disk;
        int windows = 0, asked = 0, answer = QMessageBox::No;
        bool modifiedAfterNo = false;
        // Only the changed-on-disk box is answered. Since answer is captured by reference, setting
        // it to Yes later changes the reply.
        answer_ = [&](QDialog& d) {
            if (d.objectName() != QLatin1String("ChangedOnDiskBox")) return int(QDialog::Rejected);
            ++asked;
            return answer;
        };
        run(*app, {[&] {
            CTextDoc* a = app->activeTextView()->doc();
            CTextDoc* other = app->NewWindowOfKind(WK_MODEL);
            for (const QString& name : {QStringLiteral("a.tvr"), QStringLiteral("sub/../a.tvr"),
                                        QDir::current().absoluteFilePath(QStringLiteral("a.tvr")),
                                        QStringLiteral("link.tvr")}) {
                // Another window is made active before each open. A match then proves the open
                // brought a's window forward, and did not simply find it already in front.
                app->mainFrame()->mdiArea()->setActiveSubWindow(other->frame());
                same << (app->OpenDocumentFile(name) == a && app->mainFrame()->mdiArea()->activeSubWindow() == a->frame());
            }
            windows = int(app->mainFrame()->mdiArea()->subWindowList().size());
            // The typed X plus another program's new contents make the next save ask. No makes
            // DoSave return false, leaves "MIN = B;" on disk, and keeps the document modified.
            QTest::keyClicks(a->view(), QStringLiteral("X"));
            spit(QStringLiteral("a.tvr"), "MIN = B;\r\n");           // another program's save
            saved << a->DoSave();
            disk << slurp(QStringLiteral("a.tvr"));
            modifiedAfterNo = a->IsModified();
            // Yes writes the window's text over the other program's file. The X typed at the start
            // of the text gives "XMAX = A;".
            answer = QMessageBox::Yes;
            saved << a->DoSave();
            disk << slurp(QStringLiteral("a.tvr"));
            snap(app->mainFrame(), QStringLiteral("saved"));
            // Rewriting the same bytes and moving the modification time 90 seconds ahead must not
            // count as a change. The save after "Y" asks nothing, so asked stays at 2.
            spit(QStringLiteral("a.tvr"), slurp(QStringLiteral("a.tvr")));   // the same bytes again
            QFile touched(QStringLiteral("a.tvr"));
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(90), QFileDevice::FileModificationTime));
            touched.close();
            QTest::keyClicks(a->view(), QStringLiteral("Y"));
            saved << a->DoSave();
            // With the file removed, the save after "Z" recreates it without a question, holding
            // "XYZMAX = A;".
            QVERIFY(QFile::remove(QStringLiteral("a.tvr")));
            QTest::keyClicks(a->view(), QStringLiteral("Z"));
            saved << a->DoSave();
            disk << slurp(QStringLiteral("a.tvr"));
        }});
        QCOMPARE(same, (QList<bool>{true, true, true, true}));
        QCOMPARE(windows, 2);
        QCOMPARE(asked, 2);
        QCOMPARE(saved, (QList<bool>{false, true, true, true}));
        QVERIFY(modifiedAfterNo);
        QCOMPARE(disk, (QByteArrayList{"MIN = B;\r\n", "XMAX = A;\r\n", "XYZMAX = A;\r\n"}));
        QVERIFY(errors_.empty());
    }

    // Opening plain text: LOOK line numbers go, a short stamped stream is text, a flat stamped
    // stream is rich text, and an empty untitled model window gives way.
    void openFormats() {
        // LOOK line numbers: "   1]" and "  22 ]" are removed, but the space after the second "]"
        // stays. "Y]Z;" is kept because Y is no number, while the bare "]" before "W;" is removed.
        // CR LF becomes LF, and the final line end stays.
        spit(QStringLiteral("look.tvr"), "   1]MAX = X;\r\n  22 ] X < 4;\r\nY]Z;\r\n]W;\r\n");
        // The stamp followed by eleven letters, 15 bytes in all. It opens as text, and the stamp
        // shows up as characters before the letters.
        spit(QStringLiteral("short.tvd"), QByteArray("\xEC\x8B\x01\x00" "abcdefghijk", 15));
        // The stamp followed by rich text with no compound container around it. It opens as rich
        // text, and @FOR takes the colour of entry 1 of the colour table, so position 1 is blue.
        spit(QStringLiteral("flat.tv4"), QByteArray("\xEC\x8B\x01\x00", 4) +
                                              "{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}\\cf1 @FOR\\cf0  x\\par y}");
        // Two embedded objects: the first shows as "[embedded object]" and the second as its
        // result text "shown". Two objects are counted.
        spit(QStringLiteral("object.tv4"), QByteArray("\xEC\x8B\x01\x00", 4) +
                                                "{\\rtf1 a {\\object\\objemb{\\*\\objdata 0102}{\\result {\\pict 00}}}"
                                                " b {\\object{\\*\\objclass X}{\\result shown}} c}");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList texts, titles;
        QColor forColour;
        int objects = 0, warnings = 0, damaged = 0;
        bool badOpened = true;
        run(*app, {[&] {
            for (const char* f : {"look.tvr", "short.tvd", "flat.tv4", "object.tv4"}) {
                CTextDoc* d = app->OpenDocumentFile(QString::fromLatin1(f));
                QVERIFY(d);
                texts << d->view()->toPlainText();
            }
            // The documents are taken from the end of the list in the order they were opened:
            // flat.tv4 is second to last and object.tv4 last.
            CTextDoc* flat = app->documents()[app->documents().size() - 2];
            forColour = colourAt(flat->view(), 1);
            CTextDoc* obj = app->documents().last();
            objects = obj->embeddedObjects();
            // The window is saved twice, and the box about dropped objects must come up only on
            // the first save.
            answer_ = [&](QDialog& d) { if (d.objectName() == QLatin1String("ObjectsDroppedBox")) ++warnings; return 0; };
            obj->DoSave();
            obj->DoSave();
            // A compound signature followed by zeros is refused. An error box appears once and no
            // document is returned.
            spit(QStringLiteral("bad.tv4"), QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));
            answer_ = [&](QDialog& d) { if (d.objectName() == QLatin1String("ErrorBox")) ++damaged; return 0; };
            badOpened = app->OpenDocumentFile(QStringLiteral("bad.tv4")) != nullptr;
        }, [&] { titles = childTitles(*app); }});
        QVERIFY(!badOpened);
        QCOMPARE(damaged, 1);
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts[0], QStringLiteral("MAX = X;\n X < 4;\nY]Z;\nW;\n"));
        QVERIFY(texts[1].endsWith(QStringLiteral("abcdefghijk")) && texts[1].size() > 11);
        QCOMPARE(texts[2], QStringLiteral("@FOR x\ny"));
        QCOMPARE(texts[3], QStringLiteral("a [embedded object] b shown c"));
        QCOMPARE(titles.size(), 4);                 // the empty TAVRO1 gave way
        QCOMPARE(titles.first(), QStringLiteral("TAVRO Model (Text Only) - look"));
        QCOMPARE(forColour, kBlue);
        QCOMPARE(objects, 2);
        QCOMPARE(warnings, 1);
    }

    // Damaged model documents are refused with a box that names the file, under the error
    // icon, and open no window; a file that holds binary data opens only when the user asks.
    void damagedAndBinaryFiles() {
        const QByteArray stamp("\xEC\x8B\x01\x00", 4);
        // Wraps a stream in a compound file with the program's own builder. The refused files
        // therefore differ from a good one only in their stream.
        auto compound = [](const QByteArray& stream) {
            std::string file, error;
            BuildCompoundFile(stream.toStdString(), &file, &error);
            return QByteArray::fromStdString(file);
        };
        struct Case { const char* name; QByteArray bytes; const char* box; int answer; bool opens; };
        QByteArray binary;
        // Every byte value from 0 to 255 once.
        for (int i = 0; i < 256; ++i) binary += char(i);
        const std::vector<Case> cases = {
            {"zeros.tv4", compound(QByteArray(4096, '\0')), "ErrorBox", 0, false},
            {"empty.tv4", compound(QByteArray()), "ErrorBox", 0, false},
            {"cut.tv4", compound(stamp + "{\\rtf1 MAX = X;\\par Y < 2;"), "ErrorBox", 0, false},
            {"header.tv4", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'), "ErrorBox", 0, false},
            {"blob.tvr", binary, "BinaryFileBox", QMessageBox::No, false},
            {"blob2.tvr", binary, "BinaryFileBox", QMessageBox::Yes, true},
        };
        for (const Case& c : cases) spit(QString::fromLatin1(c.name), c.bytes);
        // A stamped, well-formed stream does build, so the refusals below come from the streams
        // and not from the builder.
        QVERIFY(!compound(stamp + "{\\rtf1 x}").isEmpty());
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        struct Seen { QString box, text; QMessageBox::Icon icon; bool opened; int windows; };
        std::vector<Seen> seen;
        run(*app, {[&] {
            for (const Case& c : cases) {
                Seen s{};
                // The reply records the box's object name, text and icon, then gives the case's
                // answer. It captures s and c by reference, and both live through the open.
                answer_ = [&](QDialog& d) {
                    auto* m = qobject_cast<QMessageBox*>(&d);
                    s.box = d.objectName();
                    s.text = m ? m->text() : QString();
                    s.icon = m ? m->icon() : QMessageBox::NoIcon;
                    return c.answer;
                };
                s.opened = app->OpenDocumentFile(QString::fromLatin1(c.name)) != nullptr;
                s.windows = int(app->mainFrame()->mdiArea()->subWindowList().size());
                seen.push_back(s);
            }
        }});
        QCOMPARE(seen.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            QVERIFY2(seen[i].box == QLatin1String(c.box), c.name);
            QVERIFY2(seen[i].text.contains(QString::fromLatin1(c.name)), qPrintable(seen[i].text));
            // The error cases answer 0 and expect the critical icon. The binary cases answer No or
            // Yes, both nonzero, and expect the warning icon.
            QCOMPARE(seen[i].icon, c.answer ? QMessageBox::Warning : QMessageBox::Critical);
            QVERIFY2(seen[i].opened == c.opens, c.name);
            QCOMPARE(seen[i].windows, 1);   // TAVRO1 alone, until the file opened takes its place
        }
    }

    // Leaving a model window hands its text to the engine; the command window starts with its
    // prompt, takes the lines typed there, and past its line limit keeps its last lines.
    void handOverAndCommandWindow() {
        // The command window is limited to 200 lines and, once past the limit, trimmed to 100. The
        // settings are read from the configuration file written before start().
        spit(QStringLiteral("TAVRO.CNF"), "WNLINE=  200\r\nWNTRIM=  100\r\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int lines = 0, linlen = 0, changed = -1, trimmed = 0;
        QString lastKept;
        QString first;
        run(*app, {[&] {
            QTest::keyClicks(app->activeTextView(), QStringLiteral("MAX = X;"));
            QTest::keyClick(app->activeTextView(), Qt::Key_Return);
            QTest::keyClicks(app->activeTextView(), QStringLiteral("X < 3;"));
            app->OnCommandWindow();
            // Link(5) is compared after run() with 2, the number of lines typed in the model.
            lines = app->Link(5);
            // The model document's textChanged must read 0 once the text has been handed over.
            changed = app->documents().first()->textChanged;
            first = app->GetCommandWindowDoc()->view()->document()->firstBlock().text();
        }, [&] { type(QStringLiteral("SET LINLEN 71")); },
           [&] {
               // After the typed SET LINLEN 71 command, Link(16) must give 71.
               linlen = app->Link(16);
               CTextView* cw = app->GetCommandWindowDoc()->view();
               // Appending 210 lines must never take the window past 200 blocks. A drop in the
               // block count marks a trim, and the count right after the trim must be 100.
               for (int i = 0, before = cw->document()->blockCount(); i < 210; ++i) {
                   cw->AppendToCommandWindow(QStringLiteral("line %1\r\n").arg(i));
                   const int now = cw->document()->blockCount();
                   QVERIFY(now <= 200);
                   if (now < before) trimmed = now;      // the count right after a trim
                   before = now;
               }
               lastKept = cw->document()->lastBlock().previous().text();
               discard(*app);
           }});
        QCOMPARE(trimmed, 100);
        QCOMPARE(lastKept, QStringLiteral("line 209"));
        QCOMPARE(lines, 2);
        QCOMPARE(changed, 0);
        QCOMPARE(first.left(2), QStringLiteral(": "));
        QCOMPARE(linlen, 71);
    }

    // A Paste Function item puts a blank and its template at the caret; Select Font gives the
    // selection the chosen face, size and effects.
    void pasteFunctionAndFont() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QString text;
        QTextCharFormat f;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            // Every menu in the menu bar is sized and captured as an image.
            for (QAction* m : app->mainFrame()->menuBar()->actions())
                if (m->menu()) {
                    m->menu()->adjustSize();
                    snap(m->menu(), QStringLiteral("menu-") + m->menu()->title().remove(QLatin1Char('&')));
                }
            QTest::keyClicks(v, QStringLiteral("X ="));
            // Each Paste Function item whose text starts with "@SUM" is triggered through its
            // registered action. The result must be "X =" followed by a blank and the template.
            for (const PasteFunctionGroup& g : PasteFunctionGroups())
                for (const PasteFunctionItem& i : g.items)
                    if (QString::fromLatin1(i.text).startsWith(QLatin1String("@SUM"))) app->action(i.id)->trigger();
            text = v->toPlainText();
            // Selects the first character, "X", for the font dialog to act on.
            QTextCursor c(v->document());
            c.setPosition(0);
            c.setPosition(1, QTextCursor::KeepAnchor);
            v->setTextCursor(c);
            // The font dialog is answered by setting its current font and accepting. The lambda
            // captures nothing, so it does not depend on the step's locals.
            answer_ = [](QDialog& d) {
                auto* fd = qobject_cast<QFontDialog*>(&d);
                if (!fd) return int(QDialog::Rejected);
                QFont font(QStringLiteral("DejaVu Sans"), 14);
                font.setBold(true);
                font.setItalic(true);
                fd->setCurrentFont(font);
                return int(QDialog::Accepted);
            };
            // Ctrl+J opens Select Font.
            QTest::keyClick(v, Qt::Key_J, Qt::ControlModifier);
            QTextCursor probe(v->document());
            // Position 1 reads the format of the selected "X".
            probe.setPosition(1);
            f = probe.charFormat();
            discard(*app);
        }});
        QCOMPARE(text, QStringLiteral("X = @SUM( set | cond: exp);"));
        QCOMPARE(f.fontPointSize(), 14.0);
        QVERIFY(f.fontWeight() == QFont::Bold);
        QVERIFY(f.fontItalic());
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
    }

    // Every command in the menus has an id of its own, which names that command and no other.
    // Each Paste Function entry is in its menu, and choosing it (from the menu, or by its id)
    // pastes its template and runs no other command.
    void menuIdsDistinct() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList clashes, missing;
        QString text, undone, beforeLast, expected = QStringLiteral("X =");
        int othersRun = 0, entries = 0;
        run(*app, {[&] {
            CMainFrame* f = app->mainFrame();
            QMenu* paste = f->findChild<QMenu*>(QStringLiteral("PasteFunctionMenu"));
            QMap<int, QAction*> byId;
            QList<QAction*> pasteEntries;
            // Walks the menus recursively. Everything under the Paste Function menu counts as a
            // paste entry, and separators and actions without an id in their data are skipped. A
            // clash is recorded when two actions carry one id, or when the action registered for
            // the id is a different one.
            std::function<void(QMenu*, bool)> walk = [&](QMenu* m, bool inPaste) {
                for (QAction* a : m->actions()) {
                    if (a->menu()) { walk(a->menu(), inPaste || a->menu() == paste); continue; }
                    if (a->isSeparator() || !a->data().isValid()) continue;
                    const int id = a->data().toInt();
                    QAction* registered = app->action(id);
                    if ((byId.contains(id) && byId[id] != a) || (registered && registered != a))
                        clashes << QStringLiteral("%1 %2").arg(id).arg(a->text());
                    byId[id] = a;
                    if (inPaste) pasteEntries << a;
                    else QObject::connect(a, &QAction::triggered, [&othersRun] { ++othersRun; });
                }
            };
            for (QAction* m : f->menuBar()->actions())
                if (m->menu()) walk(m->menu(), false);
            // Each entry of the Paste Function menu opens a submenu, which is sized and captured
            // as an image.
            for (QAction* m : paste->actions()) {
                m->menu()->adjustSize();
                snap(m->menu(), QStringLiteral("paste-") + m->text().remove(QLatin1Char('&')));
            }
            CTextView* v = app->activeTextView();
            QTest::keyClicks(v, expected);
            // Each item must appear in the paste menu under its own text, with the ampersand
            // removed, and must be the action registered for its id. Otherwise it is listed as
            // missing.
            for (const PasteFunctionGroup& g : PasteFunctionGroups())
                for (const PasteFunctionItem& i : g.items) {
                    const QString t = QString::fromLatin1(i.text);
                    auto it = std::find_if(pasteEntries.begin(), pasteEntries.end(),
                                           [&t](QAction* a) { return a->text().remove(QLatin1Char('&')) == t; });
                    if (it == pasteEntries.end() || app->action(i.id) != *it) { missing << t; continue; }
                    (entries++ % 2 ? app->action(i.id) : *it)->trigger();
                    beforeLast = expected;
                    expected += QLatin1Char(' ') + t;
                }
            text = v->toPlainText();
            snap(f, QStringLiteral("pasted"));
            // One undo must take away only the last pasted template.
            v->OnUndo();   // a pasted function is one step of the undo history
            undone = v->toPlainText();
            discard(*app);
        }});
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral(", "))));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        QCOMPARE(entries, 51);
        QCOMPARE(text, expected);
        QCOMPARE(undone, beforeLast);
        QCOMPARE(othersRun, 0);
        QCOMPARE(errors_.size(), size_t(0));
    }

    // Past the colouring line limit: an opened file is left uncoloured with one question, and
    // a coloured window that grows too long asks until OK takes its colours away.
    void colouringLimit() {
        // The colouring limit is 3 lines, and big.tvr has 4, so opening it goes past the limit.
        spit(QStringLiteral("TAVRO.CNF"), "SCLRLM=  3\r\n");
        spit(QStringLiteral("big.tvr"), "MAX = X;\r\nX < 1;\r\nX < 2;\r\nX < 3;\r\n");
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        int tooLarge = 0, limitAsked = 0;
        QColor bigColour, before, after;
        int32_t coloured = -1;
        bool warning = true;
        // The too-large question is answered No. The colouring-limit question is answered Cancel
        // the first time and OK the second.
        answer_ = [&](QDialog& d) {
            if (d.objectName() == QLatin1String("TooLargeBox")) { ++tooLarge; return int(QMessageBox::No); }
            if (d.objectName() == QLatin1String("ColouringLimitBox"))
                return int(++limitAsked == 1 ? QMessageBox::Cancel : QMessageBox::Ok);
            return int(QDialog::Rejected);
        };
        CTextView* model = nullptr;
        run(*app, {[&] { QVERIFY(app->OpenDocumentFile(QStringLiteral("big.tvr"))); },
                   [&] {
                       // The opened file stays black, and the application's large-file flag must
                       // read false afterwards.
                       bigColour = colourAt(app->activeTextView(), 0);
                       warning = app->largeFileWarning;
                       // A new model window of one line is still under the limit, so MAX turns
                       // blue.
                       model = app->NewWindowOfKind(WK_MODEL)->view();
                       QTest::keyClicks(model, QStringLiteral("MAX = X;"));
                   },
                   [&] {
                       before = colourAt(model, 0);
                       // Four Returns take the window to five lines. The first question about the
                       // limit is cancelled, the second is answered OK, and after that the window
                       // has no colours: position 0 is black and the coloured length is 0.
                       for (int i = 0; i < 4; ++i) QTest::keyClick(model, Qt::Key_Return);
                   },
                   [&] {},
                   [&] {
                       after = colourAt(model, 0);
                       coloured = model->colouredLength();
                       discard(*app);
                   }});
        QCOMPARE(tooLarge, 1);
        QVERIFY(!warning);
        QCOMPARE(bigColour, kBlack);
        QCOMPARE(before, kBlue);
        QCOMPARE(limitAsked, 2);
        QCOMPARE(after, kBlack);
        QCOMPARE(coloured, 0);
    }

    // Captured output becomes a report window titled after the document; blank output none.
    void capturedReport() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList titles;
        QString text;
        run(*app, {[&] {
            CTextDoc* d = app->documents().first();
            // Output of blanks only must produce no report window.
            app->PushCaptureBuffer();
            app->AppendOutputLine("   ", true);
            d->ShowCapturedReport(WK_SOLUTION, true);
            // A second capture holding a real line becomes a solution report titled after the
            // document, and its text ends with a newline.
            app->PushCaptureBuffer();
            app->AppendOutputLine("  Objective value:  1", true);
            d->ShowCapturedReport(WK_SOLUTION, true);
            titles = childTitles(*app);
            text = app->activeTextView()->toPlainText();
        }});
        QCOMPARE(titles, (QStringList{QStringLiteral("TAVRO Model - TAVRO1"), QStringLiteral("Solution Report - TAVRO1")}));
        QCOMPARE(text, QStringLiteral("  Objective value:  1\n"));
    }

    // The line-end normaliser and the rich-text writer and reader on their own.
    void textHelpers() {
        // LF becomes CR LF, a lone CR becomes CR LF, and CR CR LF collapses to a single CR LF.
        // "c\r\r\n" therefore ends in one line end, not two.
        QByteArray t("a\nb\rc\r\r\nd\r\n");
        NormaliseTextLineEnds(t);
        QCOMPARE(t, QByteArray("a\r\nb\r\nc\r\nd\r\n"));
        // The kind comes from the file's extension, regardless of its case or directory. An
        // unknown extension, or an extension on a directory name, gives no kind.
        QCOMPARE(GetDocKindOfPath(QStringLiteral("/x/PLAN.TV4")), int(WK_MODEL));
        QCOMPARE(GetDocKindOfPath(QStringLiteral("plan.tvg")), int(WK_NONE));
        QCOMPARE(GetDocKindOfPath(QStringLiteral("dir.tvs/plan")), int(WK_NONE));
        // The filter string lists the stats kind's report type first, then the other types and All
        // Files, as pipe-separated pairs ending in "||".
        QCOMPARE(BuildFileFilter(WK_STATS, 5),
                 QStringLiteral("TAVRO Report (*.tvg)|*.tvg|TAVRO Models (*.tv4)|*.tv4|TAVRO Text Models (*.tvr)|*.tvr|"
                                "TAVRO Data (*.tvd)|*.tvd|TAVRO Script (*.tvs)|*.tvs|All Files (*.*)|*.*||"));
        // FilterPieces turns the "*.*" of All Files into "*".
        QCOMPARE(FilterPieces(BuildFileFilter(WK_NONE, 5)).first(), QStringLiteral("All Files (*)"));
        QTextDocument d;
        QTextCursor c(&d);
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Courier New")});
        f.setFontPointSize(10);
        // A tab, braces, a backslash and non-ASCII characters, all of which must come back
        // unchanged from the rich-text writer and reader.
        c.insertText(QStringLiteral("x\t{y}\\ \u00e9\u20ac\u4e2d"), f);
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        f.setForeground(QColor(1, 2, 3));
        // The second paragraph is bold, italic and coloured, and keeps the 10-point size from the
        // first.
        c.insertBlock();
        c.insertText(QStringLiteral("bold"), f);
        const QByteArray rtf = WriteRtf(d);
        QTextDocument back;
        int objects = -1;
        QVERIFY(ReadRtf(rtf, &back, &objects));
        QCOMPARE(back.toPlainText(), d.toPlainText());
        QTextCursor b(&back);
        // characterCount includes the closing paragraph separator, so this position lands inside
        // "bold" at the end.
        b.setPosition(back.characterCount() - 2);
        QVERIFY(b.charFormat().fontWeight() == QFont::Bold);
        QVERIFY(b.charFormat().fontItalic());
        QCOMPARE(b.charFormat().foreground().color(), QColor(1, 2, 3));
        QCOMPARE(b.charFormat().fontPointSize(), 10.0);
        // Input without rich-text markup is refused.
        QVERIFY(!ReadRtf(QByteArray("plain text"), &back, &objects));
    }

    // Shift+F8 previews the model's text for printing; Print is offered in a text window.
    void printPreview() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        QStringList shown;
        bool printOffered = false;
        QSize previewSize;
        // Message boxes get No, so the unsaved text is not saved. Any other dialog is recorded
        // with its name and size, captured as an image, and rejected.
        answer_ = [&](QDialog& d) {
            if (qobject_cast<QMessageBox*>(&d)) return int(QMessageBox::No);   // the text is not saved
            shown << d.objectName();
            previewSize = d.size();
            snap(&d, d.objectName());
            return int(QDialog::Rejected);
        };
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            QTest::keyClicks(v, QStringLiteral("MAX = 3 * X;"));
            QTest::keyClick(v, Qt::Key_F8, Qt::ShiftModifier);
            QAction* print = nullptr;
            for (QAction* a : app->mainFrame()->actions())
                if (a->text() == QStringLiteral("&Print...")) print = a;
            // Print must exist among the main window's actions and be enabled while a text window
            // is active.
            printOffered = print && print->isEnabled();
        }});
        QCOMPARE(shown, QStringList{QStringLiteral("PrintPreview")});
        QVERIFY(printOffered);
        // large enough to read a page: most of the screen
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(previewSize.height() >= room.height() * 8 / 10 && previewSize.width() >= room.width() * 3 / 4,
                 qPrintable(QStringLiteral("%1 x %2").arg(previewSize.width()).arg(previewSize.height())));
    }
    // A printout keeps every character: a line wider than the page goes on in lines of its own,
    // each standing in from where the line starts; a short line prints as it is.
    void printWrapsLongLines() {
        bool ok = false;
        auto app = start({}, &ok);
        QVERIFY(ok);
        const QString demand = QStringLiteral("@FOR(PERIOD(T): [DEMAND] INV(T - 1) + MAKE(T) - INV(T) >= NEED(T)); ! meet demand at least;");
        // "X1" followed by 7,612 plus signs, 7,614 characters with no break opportunity. It must
        // still be split, into more than 95 lines at 80 M widths.
        const QString wide = QStringLiteral("X1") + QString(7612, QLatin1Char('+'));
        struct Printed { int lines; qreal widest, firstX, restX; int chars; };
        std::vector<Printed> printed;
        qreal room = 0;
        qint64 pdfBytes = 0;
        run(*app, {[&] {
            CTextView* v = app->activeTextView();
            v->setPlainText(QStringLiteral("MAX = 3 * X;\n") + demand + QLatin1Char('\n') + wide);
            std::unique_ptr<QTextDocument> copy = v->PrintableCopy();
            // The page width is taken as the width of 80 "M" characters in the printable copy's
            // default font.
            room = QFontMetricsF(copy->defaultFont()).horizontalAdvance(QString(80, QLatin1Char('M')));
            copy->setTextWidth(room);
            (void)copy->size();                         // laid out in full
            for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
                QTextLayout* l = b.layout();
                // restX is -1 for a block laid out on a single line.
                Printed p{l->lineCount(), 0, l->lineAt(0).x(), l->lineCount() > 1 ? l->lineAt(1).x() : -1, 0};
                for (int i = 0; i < l->lineCount(); ++i) {
                    // The widest point of each block is its line offset plus the text width. With
                    // a tolerance of 0.5 it must stay within the page width.
                    p.widest = std::max(p.widest, l->lineAt(i).x() + l->lineAt(i).naturalTextWidth());
                    p.chars += l->lineAt(i).textLength();
                }
                printed.push_back(p);
            }
            // The program's printer is switched to PDF output for this test and set back to native
            // output with no file name at the end, so later uses of it do not keep writing the
            // PDF.
            QPrinter& printer = ProgramPrinter();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QDir::current().filePath(QStringLiteral("plan.pdf")));
            v->PrintText(&printer);
            pdfBytes = QFileInfo(QStringLiteral("plan.pdf")).size();
            QPrintPreviewWidget preview(&printer);
            // The preview repaints by calling the same PrintText used for the PDF.
            connect(&preview, &QPrintPreviewWidget::paintRequested, v, [v](QPrinter* p) { v->PrintText(p); });
            preview.resize(900, 1100);
            preview.show();
            preview.updatePreview();
            preview.setZoomFactor(1.0);
            // A short wait lets the preview paint before it is captured as an image.
            QTest::qWait(20);
            snap(&preview, QStringLiteral("preview"));
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setOutputFileName(QString());
            discard(*app);
        }});
        QCOMPARE(printed.size(), size_t(3));
        QCOMPARE(printed[0].lines, 1);
        QCOMPARE(printed[1].lines, 2);
        QCOMPARE(printed[1].chars, demand.size());
        QCOMPARE(printed[2].chars, wide.size());
        QVERIFY(printed[2].lines > 7612 / 80);
        for (const Printed& p : printed) QVERIFY2(p.widest <= room + 0.5, qPrintable(QString::number(p.widest)));
        QVERIFY(printed[1].restX > printed[1].firstX);   // the continuation stands in
        QVERIFY(pdfBytes > 1000);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test. The moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
