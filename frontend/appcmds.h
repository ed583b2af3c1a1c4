// Helpers that the front end's commands and dialogs share: the active child window, paths and
// files, name lists from the engine, file filters and line ends (the option-field helpers are
// in options.h).
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

class QComboBox;
class QWidget;
class CTextDoc;

// The view of the active MDI child, or null; notText 1 when it is no text window.
QWidget* GetActiveChildView(int32_t& notText);
// The document of that view when it is a text window, else null.
CTextDoc* GetActiveChildDocument(int32_t& notText);
void SetAppFont(QWidget* window);
bool FileExists(const QString& name);
bool AskYesNo(const QString& text);
void ShowLastSystemError();
QString GetFileExtensionLower(const QString& path);
void ReplacePathExtension(QString& path, const QString& extension);   // extension with its dot
void FillScalarNames(QComboBox* box);
void FillAttributeNames(QComboBox* box);
void FillRowNames(QComboBox* box);
void SelectFirstComboItem(QComboBox* box);
bool CopyStringList(QStringList& target, const QStringList& source);
void PlayWarningTone();
void CheckSolutionForExport();
bool HasNonBlankText(const QString& text);
// The only window when it is an untitled, empty model window; else null.
CTextDoc* UntitledEmptyModelWindow();
