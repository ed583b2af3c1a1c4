// CTextDoc, CTextView and CChildFrame - the text windows: model windows, reports, and the
// command window. The view is a plain editor here; the model editor grows on it.
#pragma once
#include <QMdiSubWindow>
#include <QObject>
#include <QString>
#include <QTextEdit>
#include <cstdint>

class CTextView;
class CChildFrame;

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
private:
    int32_t kind_;
    QString baseTitle_, path_, title_;
    CTextView* view_ = nullptr;
    CChildFrame* frame_ = nullptr;
};

class CTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit CTextView(CTextDoc* doc);
    CTextDoc* doc() const { return doc_; }
    bool linePending() const { return linePending_; }
    void GetCommandLine(char* buffer, int32_t* count);
    void AppendToCommandWindow(const QString& text);
    QString LastLine() const;
protected:
    void keyPressEvent(QKeyEvent* e) override;
private:
    CTextDoc* doc_;
    bool linePending_ = false;
    QString pendingLine_;
};

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(CTextDoc* doc);
protected:
    void closeEvent(QCloseEvent* e) override;
private:
    CTextDoc* doc_;
};
