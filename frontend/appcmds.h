// Helpers that the front end's commands share: file extensions, the engine's warnings before an
// export, the empty untitled model window (the option-field helpers are in options.h).
#pragma once
#include <QString>
#include <cstdint>

class CTextDoc;

QString GetFileExtensionLower(const QString& path);
void ReplacePathExtension(QString& path, const QString& extension);   // extension with its dot
void CheckSolutionForExport();
bool HasNonBlankText(const QString& text);
// The only window when it is an untitled, empty model window; else null.
CTextDoc* UntitledEmptyModelWindow();
