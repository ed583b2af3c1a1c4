// Rich text for the model document: a writer for what the editor holds (fonts, sizes,
// colours, bold, italic, underline, strike-out) and a reader for that subset and the common
// words around it. Unknown groups are skipped; an embedded object becomes its result text,
// or "[embedded object]" when it has none.
#pragma once
#include <QByteArray>

class QTextDocument;

QByteArray WriteRtf(const QTextDocument& doc);

// ReadRtf - replaces the document's text; false when the bytes are not rich text. objects :=
// the number of embedded objects (and pictures) that were replaced by text.
// complete := whether the text's outer group was closed (a text cut short is not).
bool ReadRtf(const QByteArray& rtf, QTextDocument* doc, int* objects, bool* complete = nullptr);
