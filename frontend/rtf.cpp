// Rich-text writer and reader.
#include "rtf.h"
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace {

// The characters 0x80..0x9F of the ANSI code page; the rest of its upper half is Latin-1.
const char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80..0x9F are looked up in the table at b - 0x80; every other byte is taken as the same
// code point, so 0x41 stays U+0041 and 0xE9 stays U+00E9.
QChar ansiChar(int b) { return b >= 0x80 && b < 0xA0 ? QChar(kAnsiHigh[b - 0x80]) : QChar(b); }

// One run's formatting as the writer and reader see it.
struct RunFormat {
    QString face;          // empty: the document default
    // Font size in half points, as \fs counts it; 24 is 12 point, the size \plain leaves.
    int halfPoints = 24;
    // When true the run is written as \cf0 and colour is not looked at.
    bool autoColour = true;
    QColor colour;
    bool bold = false, italic = false, underline = false, strike = false;
};

// Each property comes from the fragment's own format when it sets it, otherwise from the
// document's default font, so every run has a full look. Example: no point size and a 10.5-point
// default font give halfPoints 21.
RunFormat fromCharFormat(const QTextCharFormat& f, const QFont& deflt) {
    RunFormat r;
    QStringList fam = f.fontFamilies().toStringList();
    r.face = !fam.isEmpty() && !fam.first().isEmpty() ? fam.first() : deflt.family();
    double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : deflt.pointSizeF();
    // A font sized in pixels reports -1 here; any non-positive size falls back to 10 point.
    if (pt <= 0) pt = 10;
    r.halfPoints = qRound(pt * 2);
    // Only an explicit brush that paints counts as a colour; a NoBrush foreground keeps the
    // automatic colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        r.autoColour = false;
        r.colour = f.foreground().color();
    }
    // Only weights at or above QFont::Bold count as bold, so DemiBold is written as not bold.
    r.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::Bold : deflt.bold();
    r.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : deflt.italic();
    r.underline = f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle)
                      ? f.fontUnderline() : deflt.underline();
    r.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : deflt.strikeOut();
    return r;
}

void escapeText(QByteArray& out, const QString& s) {
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') { out += '\\'; out += char(u); }
        else if (u == '\t') out += "\\tab ";
        else if (u == 0x2028) out += "\\line ";
        else if (u >= 0x20 && u < 0x7F) out += char(u);
        else if (u >= 0xA0 && u <= 0xFF) out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
        else if (u < 0x20) continue;      // other control characters are not text
        else out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
    }
}
}  // namespace

// Works in two passes. The first resolves every fragment's format and builds the font and colour
// tables in first-seen order. The second writes the runs, emitting only the control words whose
// value differs from the previous run, with \par between blocks.
QByteArray WriteRtf(const QTextDocument& doc) {
    const QFont deflt = doc.defaultFont();
    // First pass: the tables.
    QStringList fonts;
    QList<QColor> colours;
    std::vector<std::vector<std::pair<QString, RunFormat>>> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        std::vector<std::pair<QString, RunFormat>> runs;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid()) continue;
            RunFormat r = fromCharFormat(fr.charFormat(), deflt);
            if (!fonts.contains(r.face)) fonts << r.face;
            if (!r.autoColour && !colours.contains(r.colour)) colours << r.colour;
            runs.emplace_back(fr.text(), r);
        }
        blocks.push_back(std::move(runs));
    }
    // An empty document has no fragments, yet \deff0 needs a font 0 in the table.
    if (fonts.isEmpty()) fonts << deflt.family();

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        // Table entry i is fonts[i], so fonts.indexOf gives the \f number used for the runs.
        out += "{\\f" + QByteArray::number(i) + "\\fnil ";
        escapeText(out, fonts[i]);
        out += ";}";
    }
    // The table opens with an empty entry, the automatic colour, so the colour at list index i is
    // written as \cf(i+1).
    out += "}\r\n{\\colortbl ;";
    for (const QColor& c : colours)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\r\n\\uc1\\pard\\plain";

    RunFormat cur;                  // what \plain leaves: font 0, 12 point, automatic colour
    cur.face = fonts.first();
    // The first run always writes \f, \fs and \cf, so its look does not rest on the reader's
    // defaults; bold, italic, underline and strike compare against the all-off state that \plain
    // leaves.
    bool first = true;
    for (size_t bi = 0; bi < blocks.size(); ++bi) {
        if (bi > 0) out += "\\par\r\n";
        for (auto& [text, r] : blocks[bi]) {
            QByteArray words;
            if (first || r.face != cur.face) words += "\\f" + QByteArray::number(fonts.indexOf(r.face));
            if (first || r.halfPoints != cur.halfPoints) words += "\\fs" + QByteArray::number(r.halfPoints);
            if (first || r.autoColour != cur.autoColour || (!r.autoColour && r.colour != cur.colour))
                words += "\\cf" + QByteArray::number(r.autoColour ? 0 : colours.indexOf(r.colour) + 1);
            if (r.bold != cur.bold) words += r.bold ? "\\b" : "\\b0";
            if (r.italic != cur.italic) words += r.italic ? "\\i" : "\\i0";
            if (r.underline != cur.underline) words += r.underline ? "\\ul" : "\\ulnone";
            if (r.strike != cur.strike) words += r.strike ? "\\strike" : "\\strike0";
            // The space ends the last control word, so text starting with a letter, digit or '-'
            // is not read as part of it.
            if (!words.isEmpty()) out += words + ' ';
            cur = r;
            first = false;
            escapeText(out, text);
        }
    }
    out += "\r\n}\r\n";
    return out;
}

namespace {

// The destination decides what characters mean. Text and Result add to the document, FontTable and
// FontEntry collect font names, ColourTable collects colours, and Object and Skip drop everything.
enum class Dest { Text, Skip, FontTable, FontEntry, ColourTable, Object, Result };

// Saved on each '{' and restored on the matching '}', so formatting and destinations end with
// their group.
struct State {
    Dest dest = Dest::Text;
    int font = -1;             // -1: the default font (\deff)
    int halfPoints = 24;
    // Index into the colour table; 0 is the automatic colour.
    int colour = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    int uc = 1;
    int objectDepth = 0;       // >0 inside an object group
};

// Parses the bytes in one pass. Characters gather in pending while their look stays the same. They
// go into the document at cursor as one run when the look changes, a group opens or closes, a
// paragraph ends or the input ends.
struct Reader {
    QByteArray in;
    int pos = 0;
    QTextCursor cursor;
    std::vector<State> stack;
    State st;
    QMap<int, QString> fonts;
    int defaultFont = 0;
    // The \f number of the font-table entry being read; -1 before the first.
    int fontEntry = -1;
    QString fontName;
    QList<QColor> colours;     // index 0 is the automatic colour
    int red = 0, green = 0, blue = 0;
    bool colourSet = false;
    // Characters of the current run not yet inserted, all in pendingState's look.
    QString pending;
    State pendingState;
    int skipFallback = 0;      // characters after \uN still to skip
    bool blockStarted = false; // the document's first block is in use
    int objects = 0;
    // Per object group: did its result produce text?
    struct Obj { int depth; bool text; };
    // One entry per open object. depth is the stack size when \object was read, so the object ends
    // when the stack drops below it.
    std::vector<Obj> objStack;

    Reader(const QByteArray& b, QTextDocument* d) : in(b), cursor(d) {}

    // A font of -1 uses the \deff number, and a number missing from the table sets no family.
    // Colour 0, an index past the table, or a table entry without \red, \green or \blue (an
    // invalid QColor) sets no foreground.
    QTextCharFormat format(const State& s) const {
        QTextCharFormat f;
        const int fi = s.font < 0 ? defaultFont : s.font;
        const QString face = fonts.value(fi);
        if (!face.isEmpty()) f.setFontFamilies({face});
        f.setFontPointSize(s.halfPoints / 2.0);
        if (s.colour > 0 && s.colour < colours.size() && colours[s.colour].isValid())
            f.setForeground(colours[s.colour]);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        return f;
    }
    // Compares only what format() uses, so characters that differ just in dest, uc or objectDepth
    // stay in one run.
    static bool sameLook(const State& a, const State& b) {
        return a.font == b.font && a.halfPoints == b.halfPoints && a.colour == b.colour && a.bold == b.bold &&
               a.italic == b.italic && a.underline == b.underline && a.strike == b.strike;
    }
    void flush() {
        if (pending.isEmpty()) return;
        cursor.insertText(pending, format(pendingState));
        pending.clear();
    }
    bool inText() const { return st.dest == Dest::Text || st.dest == Dest::Result; }
    void put(QChar c) {
        if (skipFallback > 0) { --skipFallback; return; }
        switch (st.dest) {
        case Dest::FontEntry: case Dest::FontTable:
            if (c == QLatin1Char(';')) {
                if (fontEntry >= 0) fonts[fontEntry] = fontName.trimmed();
                fontName.clear();
            } else fontName += c;
            return;
        case Dest::ColourTable:
            if (c == QLatin1Char(';')) {
                colours << (colourSet ? QColor(red, green, blue) : QColor());
                red = green = blue = 0;
                colourSet = false;
            }
            return;
        case Dest::Text: case Dest::Result:
            break;
        default:
            return;
        }
        // Inside an object but outside its \result, characters are dropped.
        if (st.objectDepth > 0 && st.dest != Dest::Result) return;
        // Marks the innermost object as having shown text, so closing it writes no placeholder.
        if (!objStack.empty() && st.dest == Dest::Result) objStack.back().text = true;
        // A change of look ends the pending run before this character starts a new one.
        if (!pending.isEmpty() && !sameLook(pendingState, st)) flush();
        if (pending.isEmpty()) pendingState = st;
        pending += c;
    }
    // Writes the pending run into the old block before starting a new one; font and colour tables
    // and skipped groups ignore paragraph words.
    void paragraph() {
        if (!inText() || (st.objectDepth > 0 && st.dest != Dest::Result)) return;
        flush();
        cursor.insertBlock();
    }
    // starred is the \* read just before this word; it is cleared here so it applies to this word
    // only. Destination words change st.dest of the current group, which that group's '}' undoes.
    void control(const QByteArray& word, bool hasParam, int param, bool& starred) {
        const bool wasStarred = starred;
        starred = false;
        // Destinations.
        if (word == "fonttbl") { st.dest = Dest::FontTable; return; }
        if (word == "colortbl") { st.dest = Dest::ColourTable; return; }
        if (word == "object") {
            ++objects;
            st.objectDepth = 1;
            st.dest = Dest::Object;
            // The depth is the stack size now, after the push for the '{' that opened the object
            // group.
            objStack.push_back({int(stack.size()), false});
            return;
        }
        if (word == "result") {
            // \result only counts inside an object; elsewhere its group is skipped.
            if (st.objectDepth > 0) st.dest = Dest::Result;
            else st.dest = Dest::Skip;
            return;
        }
        // A picture inside a result is only skipped. Elsewhere it is counted, and outside any
        // object it is replaced at once by the placeholder.
        if (word == "pict") {
            if (st.dest == Dest::Result) { st.dest = Dest::Skip; return; }
            ++objects;
            st.dest = Dest::Skip;
            if (st.objectDepth == 0) {
                flush();
                pendingState = st;
                pending = QStringLiteral("[embedded object]");
                flush();
            }
            return;
        }
        // Groups whose content never becomes document text; matching any of them skips the whole
        // group.
        static const char* const kSkipped[] = {
            "stylesheet", "info", "header", "footer", "headerl", "headerr", "headerf", "footerl", "footerr",
            "footerf", "footnote", "annotation", "field", "fldinst", "xe", "tc", "bkmkstart", "bkmkend",
            "listtable", "listoverridetable", "rsidtbl", "generator", "pntext", "pntxtb", "pntxta",
            "filetbl", "revtbl", "latentstyles", "themedata", "colorschememapping", "datastore",
            "objdata", "objclass", "objname", "panose", "falt", "private", "nonshppict", "shp"};
        for (const char* s : kSkipped)
            if (word == s) { st.dest = Dest::Skip; return; }
        if (wasStarred) { st.dest = Dest::Skip; return; }   // an ignorable word we do not know
        if (st.dest == Dest::Skip) return;
        if (st.dest == Dest::FontTable || st.dest == Dest::FontEntry) {
            // \fN in the font table starts an entry; other words there, such as \fnil, are
            // ignored.
            if (word == "f" && hasParam) { fontEntry = param; fontName.clear(); st.dest = Dest::FontEntry; }
            return;
        }
        if (st.dest == Dest::ColourTable) {
            // Components clamp to 0..255 and mark the entry as given, so a later ';' stores a
            // valid colour.
            if (word == "red") { red = qBound(0, param, 255); colourSet = true; }
            else if (word == "green") { green = qBound(0, param, 255); colourSet = true; }
            else if (word == "blue") { blue = qBound(0, param, 255); colourSet = true; }
            return;
        }
        if (word == "deff" && hasParam) { defaultFont = param; return; }
        if (word == "par" || word == "line" || word == "sect" || word == "page") { paragraph(); return; }
        if (word == "tab") { put(QLatin1Char('\t')); return; }
        // Resets to the look WriteRtf assumes: the default font, 24 half points, automatic colour
        // and no styles.
        if (word == "plain") {
            st.font = -1; st.halfPoints = 24; st.colour = 0;
            st.bold = st.italic = st.underline = st.strike = false;
            return;
        }
        // A toggle word with no parameter or a non-zero one turns on; \b0 turns bold off.
        const bool on = !hasParam || param != 0;
        if (word == "f") st.font = hasParam ? param : -1;
        else if (word == "fs") st.halfPoints = hasParam && param > 0 ? param : 24;
        else if (word == "cf") st.colour = hasParam ? param : 0;
        else if (word == "b") st.bold = on;
        else if (word == "i") st.italic = on;
        else if (word == "ul") st.underline = on;
        else if (word == "ulnone") st.underline = false;
        else if (word == "strike") st.strike = on;
        else if (word == "uc") st.uc = hasParam && param >= 0 ? param : 1;
        else if (word == "u" && hasParam) {
            // A negative parameter is the signed form of a code unit, so -3 becomes 65533. The
            // next uc characters, raw or \'hh, are then skipped as its fallback.
            put(QChar(char16_t(param < 0 ? param + 65536 : param)));
            skipFallback = st.uc;
        }
        else if (word == "emdash") put(QChar(0x2014));
        else if (word == "endash") put(QChar(0x2013));
        else if (word == "lquote") put(QChar(0x2018));
        else if (word == "rquote") put(QChar(0x2019));
        else if (word == "ldblquote") put(QChar(0x201C));
        else if (word == "rdblquote") put(QChar(0x201D));
        else if (word == "bullet") put(QChar(0x2022));
        else if (word == "bin" && hasParam && param > 0) pos += qMin(param, int(in.size()) - pos);
    }
    // A font entry with no closing ';' is still stored when it has a name and its number is new.
    // The outer state then returns. If that drops the stack below the innermost object's depth,
    // the object is over, and without result text it leaves the placeholder in the outer group's
    // look.
    void closeGroup() {
        if (stack.empty()) return;
        const State inner = st;
        if (inner.dest == Dest::FontEntry && fontEntry >= 0 && !fontName.trimmed().isEmpty() && !fonts.contains(fontEntry))
            fonts[fontEntry] = fontName.trimmed();
        st = stack.back();
        stack.pop_back();
        if (!objStack.empty() && int(stack.size()) < objStack.back().depth) {
            // The object's group ends: without result text it shows as a placeholder.
            const bool hadText = objStack.back().text;
            objStack.pop_back();
            if (!hadText) {
                flush();
                pendingState = st;
                pending = QStringLiteral("[embedded object]");
                flush();
            }
        }
    }
    // run - reads the text; false when it ends before its outer group is closed.
    bool run() {
        bool starred = false;
        // Counts groups opened in this run. The '}' that brings it back to 0 closes the outer
        // group and stops reading, so bytes after it are ignored.
        int depth = 0;
        bool closed = false;
        while (pos < in.size()) {
            const char c = in[pos++];
            if (c == '{') {
                flush();
                stack.push_back(st);
                ++depth;
                // Inside an object, nested groups are counted too, so the count stays above 0
                // until the object's group closes.
                if (st.objectDepth > 0) ++st.objectDepth;
                continue;
            }
            if (c == '}') {
                flush();
                closeGroup();
                if (--depth <= 0) { closed = true; break; }
                continue;
            }
            // Raw line breaks are not text in RTF.
            if (c == '\r' || c == '\n') continue;
            if (c != '\\') {
                if (skipFallback > 0) { --skipFallback; continue; }
                put(ansiChar(static_cast<unsigned char>(c)));
                continue;
            }
            // A backslash at the very end of the input is dropped.
            if (pos >= in.size()) break;
            const char n = in[pos];
            if (n == '\\' || n == '{' || n == '}') { ++pos; put(QLatin1Char(n)); continue; }
            if (n == '*') { ++pos; starred = true; continue; }
            if (n == '\'') {
                ++pos;
                bool ok = false;
                const int v = in.mid(pos, 2).toInt(&ok, 16);
                pos += 2;
                if (ok) put(ansiChar(v));
                continue;
            }
            if (n == '~') { ++pos; put(QLatin1Char(' ')); continue; }
            if (n == '_') { ++pos; put(QLatin1Char('-')); continue; }
            // A backslash before a line break starts a paragraph.
            if (n == '\r' || n == '\n') { ++pos; paragraph(); continue; }
            // Any other control symbol is skipped.
            if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z'))) { ++pos; continue; }   // \- \: \| ...
            QByteArray word;
            while (pos < in.size() && ((in[pos] >= 'a' && in[pos] <= 'z') || (in[pos] >= 'A' && in[pos] <= 'Z')))
                word += in[pos++];
            bool hasParam = false, neg = false;
            long long value = 0;
            if (pos < in.size() && in[pos] == '-') { neg = true; ++pos; }
            while (pos < in.size() && in[pos] >= '0' && in[pos] <= '9') {
                hasParam = true;
                // Digits after value reaches 100000000 are read but not added, which keeps value
                // within int: \fs1234567890 gives 123456789.
                if (value < 100000000) value = value * 10 + (in[pos] - '0');
                ++pos;
            }
            // One space after a control word is its delimiter, not text.
            if (pos < in.size() && in[pos] == ' ') ++pos;
            control(word, hasParam, int(neg ? -value : value), starred);
        }
        // Text read before input that ends mid-group is still inserted.
        flush();
        return closed;
    }
};
}  // namespace

// Only after the bytes are found to start with "{\rtf", past leading spaces and line breaks, is
// the document cleared, so other input leaves it as it was. objects must not be null; complete may
// be.
bool ReadRtf(const QByteArray& rtf, QTextDocument* doc, int* objects, bool* complete) {
    *objects = 0;
    int start = 0;
    while (start < rtf.size() && (rtf[start] == ' ' || rtf[start] == '\r' || rtf[start] == '\n')) ++start;
    if (!rtf.mid(start, 5).startsWith("{\\rtf")) return false;
    doc->clear();
    // Without the leading whitespace, the reader's first byte is the '{' of the outer group.
    Reader r(start ? rtf.mid(start) : rtf, doc);
    const bool closed = r.run();
    if (complete) *complete = closed;
    *objects = r.objects;
    return true;
}
