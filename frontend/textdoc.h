// CTextDoc, CTextView and CChildFrame - the text windows: model windows, reports, data and
// script files, and the command window. The document reads and writes the two file formats
// (the model document and plain text) and hands a model window's text to the engine; the
// view is the model editor (colouring, bracket matching, its own undo, the command window).
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <climits>
#include <functional>
#include <memory>
#include <cstdint>

class CTextDoc;
class CTextView;
class QPrinter;
class CChildFrame;
class CMainFrame;

// The stamp at the start of every model document's stream (bytes EC 8B 01 00).
constexpr int32_t DocumentStamp = 101356;

// The file-dialog filter pieces, each ending in "|".
extern const char* const FileFilters[7];
// KindFilterIndex - the filter a window kind offers first when saved; -1 for graphs and pictures.
int32_t KindFilterIndex(int32_t kind);
// BuildFileFilter - the kind's own filter, then the others in order except skip (-1: none), then "|".
QString BuildFileFilter(int32_t kind, int32_t skip);
// GetDocKindOfPath - the window kind of a path by its extension (any case).
int32_t GetDocKindOfPath(const QString& path);
// GetFileBaseName - the file name without directory and extension.
QString GetFileBaseName(const QString& path);
// NormaliseTextLineEnds - every line end (CR CR LF, CR LF, LF, CR) becomes CR LF.
void NormaliseTextLineEnds(QByteArray& text);
// FreeTitleNumber - 1 when no other child window has the title, else the least n from 2 that
// makes "title (n)" no other child's; NumberedTitle writes it.
int32_t FreeTitleNumber(const QString& title, const QWidget* self);
QString NumberedTitle(const QString& title, int32_t number);
// FollowTitle - a report or graph window titled after a model window: retitle(base, number)
// gives it the model's base title and a number (1 for none) and returns its title, now and
// whenever the model window is given another name; the number makes the title no other's.
void FollowTitle(QObject* follower, CTextDoc* source, const QWidget* frame,
                 const std::function<QString(const QString&, int32_t)>& retitle);

class CTextDoc : public QObject {
    Q_OBJECT
public:
    explicit CTextDoc(int32_t kind);
    int32_t kind() const { return kind_; }
    void setKind(int32_t k) { kind_ = k; UpdateTitle(); }
    QString baseTitle() const { return baseTitle_; }
    void setBaseTitle(const QString& t) { baseTitle_ = t; }
    QString path() const { return path_; }
    void setPath(const QString& p) { path_ = p; }
    QString title() const { return title_; }
    void UpdateTitle();
    bool IsModified() const;
    void SetModified(bool on);
    bool SaveModified();               // false when the user cancels the close
    CTextView* view() const { return view_; }
    CChildFrame* frame() const { return frame_; }
    void attach(CTextView* v, CChildFrame* f) { view_ = v; frame_ = f; }

    int32_t textChanged = 1;           // 1 while the engine does not hold this window's text
    const int32_t stamp = DocumentStamp;

    // file formats
    QByteArray SerializeStore() const;             // the model document's stream
    // SerializeLoad - a stream of either format into the editor; false when a model
    // document's stream is damaged.
    bool SerializeLoad(const QByteArray& stream, bool compound = false);
    static QByteArray StripLineNumbers(const QByteArray& text);
    static bool LooksBinary(const QByteArray& bytes);
    static bool AskOpenBinary(const QString& path);
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // ChangedOnDisk - the file at path is the one this document was read from or last saved
    // to, and another program has changed it since.
    bool ChangedOnDisk(const QString& path) const;
    bool SaveAsPlainText();
    void NormaliseLineEnds();
    int embeddedObjects() const { return objects_; }

    // commands
    bool DoSave();                     // Save
    bool DoSaveAs();                   // Save As
    QByteArray GetText() const;        // the whole text, plain, CR LF line ends
    bool IsViewEmpty() const;
    bool CanRun() const;
    void LoadIntoEngine();
    void ShowCapturedReport(int32_t kind, bool show);
    // ShowReport - a report window of the kind with the text, titled after this document.
    void ShowReport(int32_t kind, const QString& text);
    // FollowTitleOf - this report (or graph) is titled after the model window, and follows it
    // when that window is saved under another name; numbered when its title is another's too.
    void FollowTitleOf(CTextDoc* source);
    CTextDoc* source() const { return source_; }
    bool closed() const { return closed_; }     // its window closed; the object goes soon
    void MarkClosed() { closed_ = true; }
    int32_t titleNumber() const { return number_; }
signals:
    void baseTitleChanged();           // the window was given another name (Save As)
private:
    int32_t kind_;
    QString baseTitle_, path_, title_;
    QPointer<CTextDoc> source_;        // the model window a report was made for
    int32_t number_ = 1;               // above 1: " (n)" tells windows of one title apart
    bool closed_ = false;
    CTextView* view_ = nullptr;
    CChildFrame* frame_ = nullptr;
    int objects_ = 0;                  // embedded objects replaced by text on load
    bool objectsWarned_ = false;
    // What the file held when it was last read or written here: its path, size, time and a
    // digest of its bytes.
    struct DiskCopy {
        QString path;
        qint64 size = -1;
        QDateTime time;
        QByteArray digest;
    } disk_;
    void RememberDisk(const QString& path, const QByteArray& bytes);
    bool SaveOverChanged(const QString& path) const;
};

// One step of the editor's own undo.
struct UndoRecord {
    QString text;                      // the text to put back
    int32_t start = 0;                 // where it goes
    int32_t end = 0;                   // end of the text that the edit produced
    int32_t typingEnd = -1;            // where typing must go on for the record to grow
    UndoRecord* next = nullptr;        // the older record
};

class CTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit CTextView(CTextDoc* doc);
    ~CTextView() override;
    CTextDoc* doc() const { return doc_; }
    bool linePending() const { return linePending_; }
    void GetCommandLine(char* buffer, int32_t* count);
    void AppendToCommandWindow(const QString& text, bool prompt = false);
    QString LastLine() const;

    static void GoToLine(QTextEdit* control, int32_t line);
    // ErrorColumn - the column (0-based) in the model line of the "^" that a message's text
    // puts under its copy of that line; -1 when the message shows no such mark.
    static int ErrorColumn(const QString& message, const QString& line);
    // ShowErrorAt - the caret to the error's line and column; the status window steps aside.
    void ShowErrorAt(int32_t line, int column);
    static void ApplyDefaultCharFormat(CTextView* control);
    static QTextCharFormat DefaultCharFormat();
    static void IdleColouring();       // the command loop's idle pass
    void UpdateSyntaxColoring();
    void RequestColoring();
    void MoveFrameToOrigin();
    void ColorRange(int32_t first, int32_t last);
    void RemoveColours();

    // commands
    void OnUndo();
    void OnRedo();
    void MarkSaved();
    void BackAtSaved();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnGoToLine();
    void OnMatchParenthesis();
    void OnSelectFont();
    void OnFilePrintPreview();
    void PrintText(QPrinter* printer) const;
    std::unique_ptr<QTextDocument> PrintableCopy(const QPaintDevice* device = nullptr) const;
    void OnPasteFunction(const QString& itemText);
    // ReplaceRanges - each range [start, end), in ascending order, becomes the text, as one
    // step of undo; the caret goes after the last one.
    void ReplaceRanges(const QList<QPair<int32_t, int32_t>>& ranges, const QString& text);
    bool CanUndo() const { return undoTop_ != nullptr; }
    bool CanRedo() const { return redoTop_ != nullptr; }
    int undoDepth() const;
    int redoDepth() const;
    int32_t colouredLength() const { return colouredLength_; }
    bool parenHighlighted() const { return parenHighlighted_ != 0; }
    void Deactivated();                // activation moved to another window
protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
private:
    bool isModelWindow() const;
    void onContentsChange(int position, int removed, int added);
    void pushRecord();
    void clearStacks();
    void typed(QKeyEvent* e);
    void backspaceOrDelete(QKeyEvent* e, bool backspace);
    bool pausedBefore(const QKeyEvent* e);
    void swapRecord(UndoRecord*& from, UndoRecord*& to);
    void colourIncrementally();
    void CheckParens();
    void RemoveParenHighlight();
    bool isBlack(int32_t pos) const;
    void setColourAt(int32_t pos, const QColor& c);
    int32_t textLength() const;

    CTextDoc* doc_;
    int32_t linePending_ = 0;
    int32_t insertMode_ = 1;
    int32_t needsColouring_ = 1;
    int32_t forceColouring_ = 0;
    QString pendingLine_;
    int32_t dirtyStart_ = INT_MAX, dirtyEnd_ = -INT_MAX;
    QTextEdit* editor_;
    UndoRecord* undoTop_ = nullptr;
    UndoRecord* redoTop_ = nullptr;
    int32_t colouredLength_ = 0;
    int32_t pasteLength_ = 0;
    uint8_t ownEdit_ = 0;
    uint8_t colouring_ = 0;
    int32_t parenHighlighted_ = 0;
    int32_t openParen_ = -1, closeParen_ = -1;
    bool active_ = false;
    qsizetype savedLength_ = -1;      // the saved text's length and hash: undo back to it is no change
    size_t savedHash_ = 0;
    int promptEnd_ = -1;              // the end of a prompt nothing has followed yet, else -1
    quint64 lastKeyTime_ = 0;         // the time of the last key that typed or deleted (0: none)
    QTimer wake_;                      // turns the command loop once the recolouring delay is over
};

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(CTextDoc* doc);
protected:
    void closeEvent(QCloseEvent* e) override;
private:
    CTextDoc* doc_;
    bool interruptAgreed_ = false;     // the user agreed to interrupt the command and close
};

// InstallDocumentCommands - the file and edit commands of the text windows on the main
// frame's menus (Open, Save, Save As, the Edit menu and Paste Function).
void InstallDocumentCommands(CMainFrame* frame);
