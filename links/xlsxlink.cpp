// Spreadsheet link over .xlsx packages: minizip reads and writes the package, pugixml the
// workbook and the sheets that a write changes. A read takes a sheet and its shared strings as
// a stream of XML, keeping only the cells of its range and the strings they name, so that its
// memory follows the cells used, not the size of the part. Only the parts that a transfer needs
// are inflated, and no more than INFLATECAP bytes of them per workbook. A write updates the
// cells of the sheet XML, marks the workbook for a full recalculation on load, and rewrites the
// package into a temporary file that then replaces the workbook (filerepl.h): the parts it did
// not change are copied as they are stored, without inflating them.
#include "tavrxl2.h"
#include "filerepl.h"
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <pugixml.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::string g_active;   // the workbook opened last: the active workbook of this process

// The most a workbook's parts may take when inflated: a package whose needed parts hold more
// (a "zip bomb" of a few megabytes can unpack to gigabytes) is refused.
constexpr uint64_t INFLATECAP = 256ull << 20;

// XML as read and written: whitespace-only texts and the declaration are kept as they were.
constexpr unsigned XMLPARSE = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// same - names of sheets and defined names match without regard to case.
bool same(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// A rectangular area of one sheet, 1-based.
struct AREA {
    std::string sheet;
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    int64_t cells() const { return static_cast<int64_t>(r2 - r1 + 1) * (c2 - c1 + 1); }
};

// cellref - "A1" or "$A$1" into row and column; false when it is not one.
bool cellref(const std::string& s, int32_t& r, int32_t& c) {
    size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    c = 0;
    size_t l0 = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) && c < 20000)
        c = c * 26 + (std::toupper(static_cast<unsigned char>(s[i++])) - 'A' + 1);
    if (i == l0 || i - l0 > 3) return false;
    if (i < s.size() && s[i] == '$') ++i;
    r = 0;
    size_t d0 = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && r < 2000000) r = r * 10 + (s[i++] - '0');
    return i == s.size() && i > d0 && r >= 1 && c >= 1 && c <= 16384 && r <= 1048576;
}

std::string colname(int32_t c) {
    std::string s;
    for (; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

// numtext - a number as its shortest text ("1", not "1.0").
std::string numtext(double v) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// A cell's content as read.
struct CELL {
    bool empty = true, number = false;
    double x = 0;
    std::string text;
};

// A package entry: its name, its place in the package and its size when inflated.
struct ENTRY {
    std::string name;
    unz64_file_pos pos{};
    uint64_t size = 0;
};

struct BOOK {
    std::string path;
    unzFile zip = nullptr;                 // the package as opened; parts are read on demand
    std::vector<ENTRY> entries;            // in package order
    uint64_t inflated = 0;                 // bytes inflated so far
    pugi::xml_document wb;
    std::vector<std::pair<std::string, std::string>> sheets;   // sheet name, part path
    std::vector<std::pair<std::string, std::string>> names;    // defined name, reference
    std::map<std::string, std::unique_ptr<pugi::xml_document>> docs;   // sheets parsed, by part
    std::set<std::string> changed;         // parts whose XML a write changed
    ~BOOK() {
        if (zip) unzClose(zip);
    }
};

// The caller's poll that asks a long write to stop, asked every STOPSTEP cells and between the
// parts of the package; a write it stops leaves the workbook as it was.
constexpr int32_t STOPSTEP = 4096;
struct STOP {
    int32_t (*ask)(void*) = nullptr;
    void* data = nullptr;
    bool asked() const { return ask && ask(data) != 0; }
};

struct XLINK {
    std::unique_ptr<BOOK> book;
    std::string text;   // the last range text handed out
    STOP stop;
    std::string why;    // why the last call failed, where the link can tell
};

XLINK* linkof(intptr_t* h) { return h && *h ? reinterpret_cast<XLINK*>(*h) : nullptr; }

// entries - the package's directory; false when it is no readable zip.
bool entries(BOOK& b) {
    b.zip = unzOpen64(b.path.c_str());
    if (!b.zip) return false;
    for (int r = unzGoToFirstFile(b.zip); r == UNZ_OK; r = unzGoToNextFile(b.zip)) {
        char name[512];
        unz_file_info64 info;
        ENTRY e;
        if (unzGetCurrentFileInfo64(b.zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(b.zip, &e.pos) != UNZ_OK)
            return false;
        e.name = name;
        e.size = info.uncompressed_size;
        b.entries.push_back(e);
    }
    return !b.entries.empty();
}

// inflate - one part's content; false when it is missing, unreadable, or would take the
// workbook past INFLATECAP (the stored size is not trusted: reading stops at the cap).
bool inflate(BOOK& b, const std::string& name, std::string& out) {
    const ENTRY* e = nullptr;
    for (const ENTRY& x : b.entries)
        if (x.name == name) e = &x;
    if (!e || e->size > INFLATECAP - b.inflated || unzGoToFilePos64(b.zip, &e->pos) != UNZ_OK ||
        unzOpenCurrentFile(b.zip) != UNZ_OK)
        return false;
    out.clear();
    out.reserve(static_cast<size_t>(std::min(e->size, INFLATECAP - b.inflated)));
    char buf[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(b.zip, buf, sizeof buf)) > 0) {
        if (static_cast<uint64_t>(n) > INFLATECAP - b.inflated) break;
        b.inflated += static_cast<uint64_t>(n);
        out.append(buf, static_cast<size_t>(n));
    }
    const bool ok = n == 0 && unzCloseCurrentFile(b.zip) == UNZ_OK;   // the close checks the CRC
    if (!ok) unzCloseCurrentFile(b.zip);
    return ok;
}

// now - the current local time for the entries written.
zip_fileinfo now() {
    zip_fileinfo zi{};
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    zi.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
    zi.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
    zi.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
    zi.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
    zi.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
    zi.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
    return zi;
}

// putpart - a new content as a deflated entry.
bool putpart(zipFile z, const std::string& name, const std::string& data, const zip_fileinfo& zi) {
    return zipOpenNewFileInZip64(z, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, data.size() > 0xffffffffu) == ZIP_OK &&
           zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
           zipCloseFileInZip(z) == ZIP_OK;
}

// copypart - an entry of the package copied as it is stored, without inflating it; false also
// when stop asks it to end.
bool copypart(BOOK& b, zipFile z, const ENTRY& e, const zip_fileinfo& zi, const STOP& stop) {
    unz_file_info64 info;
    int method = 0, level = 0;
    if (unzGoToFilePos64(b.zip, &e.pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(b.zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile2(b.zip, &method, &level, 1) != UNZ_OK)
        return false;
    bool ok = zipOpenNewFileInZip2_64(z, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                                      info.uncompressed_size >= 0xffffffffu) == ZIP_OK;
    char buf[65536];
    int n = 0;
    while (ok && (n = unzReadCurrentFile(b.zip, buf, sizeof buf)) > 0)
        ok = zipWriteInFileInZip(z, buf, static_cast<unsigned>(n)) == ZIP_OK && !stop.asked();
    ok = ok && n == 0;
    unzCloseCurrentFile(b.zip);
    return zipCloseFileInZipRaw64(z, info.uncompressed_size, info.crc) == ZIP_OK && ok;
}

// parse - a part's XML; false when it cannot be inflated or read.
bool parse(BOOK& b, const std::string& name, pugi::xml_document& d) {
    std::string text;
    return inflate(b, name, text) && d.load_buffer(text.data(), text.size(), XMLPARSE);
}

// load - opens the package and reads its workbook and relationships.
std::unique_ptr<BOOK> load(const std::string& path) {
    auto b = std::make_unique<BOOK>();
    b->path = path;
    if (!entries(*b) || !parse(*b, "xl/workbook.xml", b->wb)) return nullptr;
    std::map<std::string, std::string> rel;
    pugi::xml_document d;
    if (parse(*b, "xl/_rels/workbook.xml.rels", d))
        for (pugi::xml_node n : d.child("Relationships").children("Relationship")) {
            std::string t = n.attribute("Target").value();
            rel[n.attribute("Id").value()] = t.rfind("/", 0) == 0 ? t.substr(1) : "xl/" + t;
        }
    pugi::xml_node root = b->wb.child("workbook");
    for (pugi::xml_node s : root.child("sheets").children("sheet"))
        b->sheets.emplace_back(s.attribute("name").value(), rel[s.attribute("r:id").value()]);
    for (pugi::xml_node n : root.child("definedNames").children("definedName"))
        b->names.emplace_back(n.attribute("name").value(), n.text().get());
    if (b->sheets.empty()) return nullptr;
    return b;
}

// area - a range name or A1 reference resolved: 0 found, 1 not found, 6 not contiguous.
int32_t area(BOOK& b, const std::string& range, AREA& a) {
    std::string ref = range;
    for (const auto& n : b.names)
        if (same(n.first, range)) {
            ref = n.second;
            break;
        }
    if (ref.find(',') != std::string::npos) return 6;
    size_t bang = ref.rfind('!');
    std::string cells = bang == std::string::npos ? ref : ref.substr(bang + 1);
    a.sheet = bang == std::string::npos ? b.sheets.front().first : ref.substr(0, bang);
    if (a.sheet.size() >= 2 && a.sheet.front() == '\'' && a.sheet.back() == '\'') {
        std::string s;
        for (size_t i = 1; i + 1 < a.sheet.size(); ++i) {
            s += a.sheet[i];
            if (a.sheet[i] == '\'' && a.sheet[i + 1] == '\'') ++i;
        }
        a.sheet = s;
    }
    size_t colon = cells.find(':');
    std::string c1 = cells.substr(0, colon), c2 = colon == std::string::npos ? c1 : cells.substr(colon + 1);
    if (!cellref(c1, a.r1, a.c1) || !cellref(c2, a.r2, a.c2)) return 1;
    if (a.r1 > a.r2) std::swap(a.r1, a.r2);
    if (a.c1 > a.c2) std::swap(a.c1, a.c2);
    for (const auto& s : b.sheets)
        if (same(s.first, a.sheet)) {
            a.sheet = s.first;
            return 0;
        }
    return 1;
}

// sheet - the parsed XML of a sheet (parsed once); nullptr when it cannot be read.
pugi::xml_document* sheet(BOOK& b, const std::string& name) {
    std::string path;
    for (const auto& s : b.sheets)
        if (s.first == name) path = s.second;
    auto it = b.docs.find(path);
    if (it != b.docs.end()) return it->second.get();
    auto d = std::make_unique<pugi::xml_document>();
    if (path.empty() || !parse(b, path, *d) || !d->child("worksheet").child("sheetData")) return nullptr;
    return (b.docs[path] = std::move(d)).get();
}

// ---- reading: parts as streams of XML ----

constexpr int64_t AREACAP = 10000000;   // the most cells one range may cover
constexpr size_t TEXTCAP = 1u << 20;     // the longest text of one cell or shared string
constexpr size_t DEPTHCAP = 1000;        // the deepest nesting of elements a part may have

// PARTIN - a part inflated piece by piece, its bytes counted against the workbook's INFLATECAP;
// why tells a failure.
class PARTIN {
public:
    PARTIN(BOOK& b, std::string& why) : b_(b), why_(why), buf_(1 << 16) {}
    ~PARTIN() {
        if (open_) unzCloseCurrentFile(b_.zip);
    }
    PARTIN(const PARTIN&) = delete;
    PARTIN& operator=(const PARTIN&) = delete;
    // start - the part opened for reading; false when the package has no such part.
    bool start(const std::string& name) {
        for (const ENTRY& e : b_.entries)
            if (e.name == name) {
                open_ = unzGoToFilePos64(b_.zip, &e.pos) == UNZ_OK && unzOpenCurrentFile(b_.zip) == UNZ_OK;
                if (!open_) fail("part " + name + " cannot be read");
                return open_;
            }
        return false;
    }
    // get - the next byte, or -1 at the end of the part or after a failure (bad()).
    int get() { return pos_ < len_ ? static_cast<unsigned char>(buf_[pos_++]) : refill(); }
    // skipto - past the next byte x: x, or -1 as get gives it.
    int skipto(char x) {
        for (;;) {
            if (pos_ < len_) {
                const char* at = static_cast<const char*>(std::memchr(buf_.data() + pos_, x, static_cast<size_t>(len_ - pos_)));
                if (at) {
                    pos_ = static_cast<int>(at - buf_.data()) + 1;
                    return static_cast<unsigned char>(x);
                }
                pos_ = len_;
            }
            const int c = refill();
            if (c == -1 || c == static_cast<unsigned char>(x)) return c;
        }
    }
    bool bad() const { return bad_; }
    void fail(const std::string& why) {
        if (!bad_) why_ = why;
        bad_ = true;
    }

private:
    int refill() {
        if (!open_ || bad_) return -1;
        const int n = unzReadCurrentFile(b_.zip, buf_.data(), static_cast<unsigned>(buf_.size()));
        if (n <= 0) {
            open_ = false;
            // the close checks the CRC of a part read to its end
            if (unzCloseCurrentFile(b_.zip) != UNZ_OK || n < 0) fail("the workbook is damaged");
            return -1;
        }
        if (static_cast<uint64_t>(n) > INFLATECAP - b_.inflated) {
            fail("the workbook's parts unpack to more than " + std::to_string(INFLATECAP >> 20) + " MiB");
            return -1;
        }
        b_.inflated += static_cast<uint64_t>(n);
        len_ = n;
        pos_ = 1;
        return static_cast<unsigned char>(buf_[0]);
    }
    BOOK& b_;
    std::string& why_;
    std::vector<char> buf_;
    int len_ = 0, pos_ = 0;
    bool open_ = false, bad_ = false;
};

// One attribute of a start tag, its value cut at VALUECAP (overlong then).
struct XATTR {
    std::string name, value;
    bool overlong = false;
};

// XMLSCAN - reads a part's XML, handing the handler each start tag with its attributes
// (start(name, attrs), false to stop), each end (end()) and, where the handler keeps text
// (keep()), the text between tags with its entities and character references decoded (text(s),
// false to stop). Comments, processing instructions, the declaration and a DOCTYPE are passed
// over; CDATA is text. Names and attribute values are cut short and only the first attributes
// of a tag are kept, so that memory stays with what the handler keeps.
template <class H>
class XMLSCAN {
public:
    XMLSCAN(PARTIN& in, H& h) : in_(in), h_(h) {}
    // run - the whole part; false when it is not well-formed, cannot be read (in.bad() and its
    // reason) or the handler stopped
    bool run() {
        int c = in_.get();
        while (c != -1) {
            if (c != '<') {
                if (!text(c)) return false;
                continue;
            }
            c = in_.get();
            const bool ok = c == '?' ? skipto("?>") : c == '!' ? special() : c == '/' ? endtag() : starttag(c);
            if (!ok) return false;
            c = in_.get();
        }
        if (in_.bad()) return false;
        return root_ && open_.empty() ? true : malformed();
    }

private:
    static constexpr size_t NAMECAP = 128, VALUECAP = 64, ATTRCAP = 16, PIECE = 4096;
    static bool space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool malformed() {
        in_.fail("its XML is malformed");
        return false;
    }
    // skipto - past the first occurrence of end
    bool skipto(const char* end) {
        const size_t n = std::strlen(end);
        std::string tail;
        for (int c = in_.get(); c != -1; c = in_.get()) {
            tail += static_cast<char>(c);
            if (tail.size() > n) tail.erase(0, 1);
            if (tail == end) return true;
        }
        return malformed();
    }
    // entity - after '&': the character it stands for, appended to out as UTF-8
    bool entity(std::string& out) {
        std::string e;
        int c = in_.get();
        while (c != ';' && c != -1 && e.size() < 12) e += static_cast<char>(c), c = in_.get();
        if (c != ';') return false;
        unsigned long u = 0;
        if (e == "lt") u = '<';
        else if (e == "gt") u = '>';
        else if (e == "amp") u = '&';
        else if (e == "quot") u = '"';
        else if (e == "apos") u = '\'';
        else if (e.size() > 1 && e[0] == '#') {
            const bool hex = e[1] == 'x';
            const char* first = e.data() + (hex ? 2 : 1);
            auto r = std::from_chars(first, e.data() + e.size(), u, hex ? 16 : 10);
            if (r.ec != std::errc() || r.ptr != e.data() + e.size() || first == r.ptr || u > 0x10FFFF) return false;
        } else {
            return false;
        }
        const int n = u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
        static const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
        out += static_cast<char>(n == 1 ? u : lead[n] | (u >> (6 * (n - 1))));
        for (int k = n - 2; k >= 0; --k) out += static_cast<char>(0x80 | ((u >> (6 * k)) & 0x3F));
        return true;
    }
    // flush - the text gathered so far to the handler
    bool flush() {
        const bool ok = piece_.empty() || h_.text(piece_);
        piece_.clear();
        return ok;
    }
    // text - from its first character c up to the next tag, which c is left at
    bool text(int& c) {
        if (!h_.keep()) {
            c = in_.skipto('<');
            return true;
        }
        for (; c != -1 && c != '<'; c = in_.get()) {
            if (c != '&') piece_ += static_cast<char>(c);
            else if (!entity(piece_)) return malformed();
            if (piece_.size() >= PIECE && !flush()) return false;
        }
        return flush();
    }
    // special - after "<!": a comment, CDATA, or a DOCTYPE with its bracketed part
    bool special() {
        int c = in_.get();
        if (c == '-') return in_.get() == '-' ? skipto("-->") : malformed();
        if (c != '[') {
            int depth = 0;
            for (; c != -1 && !(c == '>' && depth == 0); c = in_.get()) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            return c == -1 ? malformed() : true;
        }
        for (const char* k = "CDATA["; *k; ++k)
            if (in_.get() != *k) return malformed();
        const bool keep = h_.keep();
        size_t brackets = 0;   // the ']' seen in a row: two and a '>' end it
        for (c = in_.get(); !(c == '>' && brackets >= 2); c = in_.get()) {
            if (c == -1) return malformed();
            if (c == ']') {
                ++brackets;
                continue;
            }
            if (keep) piece_.append(brackets, ']'), piece_ += static_cast<char>(c);
            brackets = 0;
            if (keep && piece_.size() >= PIECE && !flush()) return false;
        }
        if (keep) piece_.append(brackets - 2, ']');
        return !keep || flush();
    }
    // endtag - after "</": the name must close the element open last
    bool endtag() {
        std::string name;
        int c = in_.get();
        for (; c != -1 && c != '>' && !space(c); c = in_.get())
            if (name.size() < NAMECAP) name += static_cast<char>(c);
        while (space(c)) c = in_.get();
        if (c != '>' || open_.empty() || open_.back() != name) return malformed();
        open_.pop_back();
        h_.end();
        return true;
    }
    // attribute - one attribute from its first character c; c is left after its closing quote
    bool attribute(int& c, XATTR& a) {
        for (; c != -1 && c != '=' && !space(c) && c != '>' && c != '/'; c = in_.get())
            if (a.name.size() < NAMECAP) a.name += static_cast<char>(c);
        while (space(c)) c = in_.get();
        if (c != '=') return malformed();
        do c = in_.get();
        while (space(c));
        if (c != '"' && c != '\'') return malformed();
        const int quote = c;
        for (c = in_.get(); c != quote; c = in_.get()) {
            if (c == -1 || c == '<') return malformed();
            if (a.value.size() > VALUECAP) a.overlong = true;
            else if (c != '&') a.value += static_cast<char>(c);
            else if (!entity(a.value)) return malformed();
        }
        a.overlong = a.overlong || a.value.size() > VALUECAP;
        if (a.overlong) a.value.clear();
        c = in_.get();
        return true;
    }
    // starttag - from the first character c of its name to its '>' or "/>"
    bool starttag(int c) {
        if (open_.empty() && root_) return malformed();   // a second root
        std::string name;
        for (; c != -1 && c != '>' && c != '/' && !space(c); c = in_.get())
            if (name.size() < NAMECAP) name += static_cast<char>(c);
        if (name.empty()) return malformed();
        std::vector<XATTR> attrs;
        for (;;) {
            while (space(c)) c = in_.get();
            if (c == '>' || c == '/' || c == -1) break;
            XATTR a;
            if (!attribute(c, a)) return false;
            if (attrs.size() < ATTRCAP) attrs.push_back(std::move(a));
        }
        const bool closed = c == '/';
        if (c == -1 || (closed && in_.get() != '>')) return malformed();
        root_ = true;
        if (!h_.start(name, attrs)) return false;
        if (closed) {
            h_.end();
        } else if (open_.size() >= DEPTHCAP) {
            in_.fail("its XML is nested too deep");
            return false;
        } else {
            open_.push_back(std::move(name));
        }
        return true;
    }

    PARTIN& in_;
    H& h_;
    std::vector<std::string> open_;   // the names of the elements open
    bool root_ = false;
    std::string piece_;               // kept text not yet handed over
};

// scanxml - XMLSCAN over a whole part.
template <class H>
bool scanxml(PARTIN& in, H& h) {
    return XMLSCAN<H>(in, h).run();
}

// attr - the value of a tag's attribute; empty when it has none or an overlong one.
std::string attr(const std::vector<XATTR>& attrs, const char* name) {
    for (const XATTR& a : attrs)
        if (a.name == name) return a.value;
    return {};
}

// RICHTEXT - the text of an inline string (<is>) or a shared string (<si>) being read: its first
// <t> when it has one, else the first <t> of each of its runs (<r>), one after another.
struct RICHTEXT {
    bool plain = false, inplain = false, inrun = false, runtext = false, inruntext = false;
    std::string t, runs;
    std::string value() const { return plain ? t : runs; }
    // start - an element at depth d below the string's own element; false when it is none of its
    void start(const std::string& name, int d) {
        if (d == 1 && name == "t" && !plain) plain = inplain = true;
        else if (d == 1 && name == "r") inrun = true, runtext = false;
        else if (d == 2 && inrun && name == "t" && !runtext) runtext = inruntext = true;
    }
    void end(int d) {
        if (d == 1) inplain = inrun = false;
        if (d == 2) inruntext = false;
    }
    // keep - text at depth d is part of the string
    bool keep(int d) const { return (d == 1 && inplain) || (d == 2 && inruntext); }
    bool text(const std::string& s, std::string& why) {
        std::string& to = inplain ? t : runs;
        if (to.size() + s.size() > TEXTCAP) {
            why = "a text longer than " + std::to_string(TEXTCAP >> 20) + " MiB";
            return false;
        }
        to += s;
        return true;
    }
};

// One cell read: its place in the area (row by row), its order in the sheet, and its content;
// sst is the shared string it names (the content comes later), or -1.
struct READCELL {
    int64_t place = 0, order = 0, sst = -1;
    CELL cell;
};

// SHEETREAD - the cells of one area, gathered from the sheet's XML: the <c> elements of the
// rows of its first <sheetData>, each by its r, its type t, its first <v> and its first <is>.
struct SHEETREAD {
    SHEETREAD(const AREA& area, PARTIN& part) : a(area), in(part) {}
    const AREA& a;
    PARTIN& in;
    std::vector<READCELL> cells;
    int depth = 0;
    bool root = false, datadone = false, indata = false, inrow = false, incell = false;
    bool inv = false, hasv = false, inis = false, hasis = false;
    std::string r, t, v;
    RICHTEXT is;
    int64_t order = 0;

    bool start(const std::string& name, const std::vector<XATTR>& attrs) {
        ++depth;
        if (depth == 1) root = name == "worksheet";
        else if (depth == 2 && root && name == "sheetData" && !datadone) indata = datadone = true;
        else if (depth == 3 && indata && name == "row") inrow = true;
        else if (depth == 4 && inrow && name == "c") {
            incell = true;
            r = attr(attrs, "r");
            t = attr(attrs, "t");
            v.clear();
            hasv = hasis = false;
            is = RICHTEXT{};
        } else if (depth == 5 && incell && name == "v" && !hasv) {
            inv = hasv = true;
        } else if (depth == 5 && incell && name == "is" && !hasis) {
            inis = hasis = true;
        } else if (depth > 5 && inis) {
            is.start(name, depth - 5);
        }
        return true;
    }
    void end() {
        if (inis && depth > 5) is.end(depth - 5);
        if (depth == 5) inv = inis = false;
        if (depth == 4 && incell) {
            incell = false;
            cell();
        }
        if (depth == 3) inrow = false;
        if (depth == 2) indata = false;
        --depth;
    }
    bool keep() const { return (depth == 5 && inv) || (inis && is.keep(depth - 5)); }
    bool text(const std::string& s) {
        std::string why;
        if (inv) {
            if (v.size() + s.size() > TEXTCAP) why = "a text longer than " + std::to_string(TEXTCAP >> 20) + " MiB";
            else v += s;
        } else {
            is.text(s, why);
        }
        if (why.empty()) return true;
        in.fail("cell " + r + " holds " + why);
        return false;
    }
    // cell - the cell just read, when it lies in the area and holds something
    void cell() {
        int32_t row = 0, col = 0;
        if (!cellref(r, row, col) || row < a.r1 || row > a.r2 || col < a.c1 || col > a.c2) return;
        READCELL c;
        c.place = static_cast<int64_t>(row - a.r1) * (a.c2 - a.c1 + 1) + (col - a.c1);
        c.order = order++;
        if (t == "s") {
            if (v.empty()) return;
            uint64_t i = 0;
            const char* b = v.data();
            auto res = std::from_chars(b, b + v.size(), i);
            if (res.ec != std::errc() || res.ptr != b + v.size() || i > INT32_MAX) {
                in.fail("cell " + r + " names shared string \"" + v.substr(0, 20) + "\", which is no index");
                return;
            }
            c.sst = static_cast<int64_t>(i);
            c.cell = CELL{false, false, 0, {}};
        } else if (t == "inlineStr") {
            c.cell = CELL{false, false, 0, is.value()};
        } else if (t == "str" || t == "e" || t == "b") {
            if (!hasv) return;
            c.cell = CELL{false, false, 0, v};
        } else if (!v.empty()) {
            double x = 0;
            auto res = std::from_chars(v.data(), v.data() + v.size(), x);
            c.cell = res.ec == std::errc() ? CELL{false, true, x, numtext(x)} : CELL{false, false, 0, v};
        } else {
            return;
        }
        cells.push_back(std::move(c));
    }
};

// SSTREAD - the shared strings that cells name (wanted, in rising order), from the shared
// strings' XML: the <si> elements of its <sst>; count is how many it has.
struct SSTREAD {
    explicit SSTREAD(const std::vector<int64_t>& w) : wanted(w) {}
    const std::vector<int64_t>& wanted;
    std::map<int64_t, std::string> texts;
    int64_t count = 0;
    int depth = 0;
    bool root = false, insi = false;
    RICHTEXT si;
    std::string why;

    bool start(const std::string& name, const std::vector<XATTR>&) {
        ++depth;
        if (depth == 1) root = name == "sst";
        else if (depth == 2 && root && name == "si") {
            insi = std::binary_search(wanted.begin(), wanted.end(), count);
            si = RICHTEXT{};
        } else if (depth > 2 && insi) {
            si.start(name, depth - 2);
        }
        return true;
    }
    void end() {
        if (insi && depth > 2) si.end(depth - 2);
        if (depth == 2 && root) {
            if (insi) texts[count] = si.value();
            insi = false;
            ++count;
        }
        --depth;
    }
    bool keep() const { return insi && si.keep(depth - 2); }
    bool text(const std::string& s) { return si.text(s, why); }
};

// sheetpart - the part of a sheet; empty when the workbook has no such sheet.
std::string sheetpart(const BOOK& b, const std::string& name) {
    for (const auto& s : b.sheets)
        if (s.first == name) return s.second;
    return {};
}

// readarea - the cells of an area that hold something, in their order in the area (each place
// once); false with why when the sheet or its shared strings cannot be read, or a cell names a
// shared string that the workbook does not have. Memory follows the cells of the area that the
// sheet holds, and the strings they name.
bool readarea(BOOK& b, const AREA& a, std::vector<READCELL>& out, std::string& why) {
    if (a.cells() > AREACAP) {
        why = "the range " + colname(a.c1) + std::to_string(a.r1) + ":" + colname(a.c2) + std::to_string(a.r2) +
              " has more than " + std::to_string(AREACAP) + " cells";
        return false;
    }
    const std::string part = sheetpart(b, a.sheet);
    PARTIN in(b, why);
    SHEETREAD sheet{a, in};
    if (part.empty() || !in.start(part)) {
        if (why.empty()) why = "sheet " + a.sheet + " cannot be found";
        return false;
    }
    if (!scanxml(in, sheet)) {
        why = "sheet " + a.sheet + ": " + why;
        return false;
    }
    if (!sheet.datadone) {
        why = "sheet " + a.sheet + " holds no cells";
        return false;
    }
    std::vector<int64_t> wanted;
    for (const READCELL& c : sheet.cells)
        if (c.sst >= 0) wanted.push_back(c.sst);
    if (!wanted.empty()) {
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        SSTREAD sst{wanted};
        PARTIN strings(b, why);
        if (strings.start("xl/sharedStrings.xml") && !scanxml(strings, sst)) {
            why = "the shared strings: " + (sst.why.empty() ? why : sst.why);
            return false;
        }
        if (strings.bad()) return false;
        for (READCELL& c : sheet.cells) {
            if (c.sst < 0) continue;
            auto it = sst.texts.find(c.sst);
            if (it == sst.texts.end()) {
                why = "cell " + colname(a.c1 + static_cast<int32_t>(c.place % (a.c2 - a.c1 + 1))) +
                      std::to_string(a.r1 + c.place / (a.c2 - a.c1 + 1)) + " of sheet " + a.sheet +
                      " names shared string " + std::to_string(c.sst) + ", but the workbook has " +
                      std::to_string(sst.count);
                return false;
            }
            c.cell.text = it->second;
        }
    }
    // a place written twice keeps what the sheet wrote last
    out = std::move(sheet.cells);
    std::sort(out.begin(), out.end(), [](const READCELL& x, const READCELL& y) {
        return x.place != y.place ? x.place < y.place : x.order < y.order;
    });
    size_t k = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (k > 0 && out[k - 1].place == out[i].place) out[k - 1] = std::move(out[i]);
        else if (k++ != i) out[k - 1] = std::move(out[i]);
    }
    out.resize(k);
    return true;
}

// eachcell - f(i, cell) for every place i of the area in order, an empty cell where the sheet
// holds none; f returns false to stop.
template <class F>
void eachcell(const AREA& a, const std::vector<READCELL>& cells, F f) {
    static const CELL empty;
    size_t k = 0;
    for (int64_t i = 0; i < a.cells(); ++i) {
        const bool here = k < cells.size() && cells[k].place == i;
        if (!f(i, here ? cells[k].cell : empty)) return;
        if (here) ++k;
    }
}

// rowat - the <row> of row r, made in row order when missing. from is the first row not yet
// passed: rows before r are passed, so that rows asked for in order are found in one walk.
pugi::xml_node rowat(pugi::xml_node data, pugi::xml_node& from, int32_t r) {
    while (from && from.attribute("r").as_int() < r) from = from.next_sibling("row");
    pugi::xml_node row = from;
    if (!from || from.attribute("r").as_int() != r) {
        row = from ? data.insert_child_before("row", from) : data.append_child("row");
        row.append_attribute("r") = r;
    }
    row.remove_attribute("spans");
    return row;
}

// cellat - the <c> element of column k in row r, made in column order when missing; from as in
// rowat, over the row's cells.
pugi::xml_node cellat(pugi::xml_node row, pugi::xml_node& from, int32_t r, int32_t k) {
    for (; from; from = from.next_sibling("c")) {
        int32_t cr = 0, ck = 0;
        cellref(from.attribute("r").value(), cr, ck);
        if (ck == k) return from;
        if (ck > k) break;
    }
    pugi::xml_node n = from ? row.insert_child_before("c", from) : row.append_child("c");
    n.append_attribute("r") = (colname(k) + std::to_string(r)).c_str();
    return n;
}

// setcell - a number or a text into a cell; its style stays, its formula goes.
void setcell(pugi::xml_node c, const CELL& v) {
    while (c.first_child()) c.remove_child(c.first_child());
    c.remove_attribute("t");
    if (v.number) {
        c.append_child("v").text() = numtext(v.x).c_str();
    } else {
        c.append_attribute("t") = "inlineStr";
        pugi::xml_node t = c.append_child("is").append_child("t");
        t.append_attribute("xml:space") = "preserve";
        t.text() = v.text.c_str();
    }
}

// shifted - a formula moved by dr rows and dc columns, as a spreadsheet program moves a copied
// formula: relative cell references (A1, A1:B2, A:B, 1:2) follow, those marked with $ stay;
// texts in quotes, quoted sheet names, bracketed parts and function names are left alone. A
// reference moved off the sheet becomes #REF!.
std::string shifted(const std::string& f, int32_t dr, int32_t dc) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$'; };
    // one part of a reference: $?COLUMN, $?ROW or $?COLUMN$?ROW; ok is cleared when it leaves
    // the sheet
    auto move = [&](const std::string& t, bool& ok) -> std::string {
        size_t i = 0;
        bool fc = false, fr = false;
        std::string col, row;
        if (i < t.size() && t[i] == '$') { fc = true; ++i; }
        while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) col += t[i++];
        if (i < t.size() && t[i] == '$' && !col.empty()) { fr = true; ++i; }
        else if (col.empty()) { fr = fc; fc = false; }
        row = t.substr(i);
        int32_t r = 0, c = 0;
        std::string out;
        if (!col.empty()) {
            cellref(col + "1", r, c);
            if (!fc) c += dc;
            if (c < 1 || c > 16384) ok = false;
            out += (fc ? "$" : "") + colname(c);
        }
        if (!row.empty()) {
            r = std::atoi(row.c_str());
            if (!fr) r += dr;
            if (r < 1 || r > 1048576) ok = false;
            out += (fr ? "$" : "") + std::to_string(r);
        }
        return out;
    };
    auto kind = [](const std::string& t) {   // 3 a cell, 1 a column, 2 a row, 0 none
        int32_t r = 0, c = 0;
        if (cellref(t, r, c)) return 3;
        size_t i = !t.empty() && t[0] == '$' ? 1 : 0;
        if (i >= t.size()) return 0;
        bool letters = true, digits = true;
        for (size_t k = i; k < t.size(); ++k) {
            letters = letters && std::isalpha(static_cast<unsigned char>(t[k]));
            digits = digits && std::isdigit(static_cast<unsigned char>(t[k]));
        }
        if (letters && t.size() - i <= 3 && cellref(t.substr(i) + "1", r, c)) return 1;
        if (digits && t.size() - i <= 7) return 2;
        return 0;
    };
    std::string out;
    size_t i = 0;
    while (i < f.size()) {
        const char ch = f[i];
        if (ch == '"' || ch == '\'' || ch == '[') {   // copied to its end
            size_t j = i + 1;
            for (int depth = 1; j < f.size(); ++j) {
                if (ch == '[') {
                    depth += f[j] == '[' ? 1 : f[j] == ']' ? -1 : 0;
                    if (depth == 0) break;
                } else if (f[j] == ch) {
                    if (j + 1 < f.size() && f[j + 1] == ch) ++j;   // a doubled quote
                    else break;
                }
            }
            out += f.substr(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (!word(ch)) {
            out += ch;
            ++i;
            continue;
        }
        size_t j = i;
        while (j < f.size() && word(f[j])) ++j;
        std::string t = f.substr(i, j - i);
        const char next = j < f.size() ? f[j] : '\0';
        int k = next == '(' || next == '!' ? 0 : kind(t);
        std::string t2;
        size_t end = j;
        if (k != 3 && k != 0) {   // a column or a row stands only in a range of its kind
            size_t e = j + 1;
            while (next == ':' && e < f.size() && word(f[e])) ++e;
            t2 = next == ':' ? f.substr(j + 1, e - j - 1) : std::string();
            if (t2.empty() || kind(t2) != k) k = 0;
            else end = e;
        }
        if (k == 0) {
            out += t;
        } else {
            bool ok = true;
            std::string m = move(t, ok);
            if (!t2.empty()) m += ":" + move(t2, ok);
            out += ok ? m : "#REF!";
        }
        i = end;
    }
    return out;
}

// ownformulas - before master cells of shared formulas are overwritten, every other cell of
// their groups gets its group's formula as its own, moved to the cell: one walk of the sheet.
void ownformulas(pugi::xml_node data, const std::vector<pugi::xml_node>& masters) {
    struct GROUP {
        pugi::xml_node master;
        std::string text;
        int32_t r0 = 0, c0 = 0;
    };
    std::map<std::string, GROUP> groups;   // by the formulas' shared index
    for (pugi::xml_node m : masters) {
        GROUP g{m, m.child("f").text().get()};
        if (cellref(m.attribute("r").value(), g.r0, g.c0)) groups[m.child("f").attribute("si").value()] = g;
    }
    if (groups.empty()) return;
    for (pugi::xml_node row : data.children("row"))
        for (pugi::xml_node c : row.children("c")) {
            pugi::xml_node f = c.child("f");
            int32_t r = 0, k = 0;
            if (!f || std::string(f.attribute("t").value()) != "shared") continue;
            auto g = groups.find(f.attribute("si").value());
            if (g == groups.end() || c == g->second.master || !cellref(c.attribute("r").value(), r, k)) continue;
            f.remove_attribute("t");
            f.remove_attribute("si");
            f.remove_attribute("ref");
            f.text() = shifted(g->second.text, r - g->second.r0, k - g->second.c0).c_str();
        }
}

// writearea - cells into an area row by row (at most its size), the sheet's rows and cells
// walked once, in order; the rest of the sheet stays as it was. False when the sheet cannot be
// read or stop asks the write to end.
bool writearea(BOOK& b, const AREA& a, const std::vector<CELL>& cells, const STOP& stop) {
    pugi::xml_document* d = sheet(b, a.sheet);
    if (!d) return false;
    pugi::xml_node data = d->child("worksheet").child("sheetData");
    const int32_t w = a.c2 - a.c1 + 1;
    size_t n = std::min<size_t>(cells.size(), static_cast<size_t>(a.cells()));
    std::vector<pugi::xml_node> targets, masters;
    pugi::xml_node nextrow = data.child("row");
    for (size_t i = 0; i < n; i += static_cast<size_t>(w)) {
        const int32_t r = a.r1 + static_cast<int32_t>(i / w);
        pugi::xml_node row = rowat(data, nextrow, r), nextcell = row.child("c");
        for (size_t k = i; k < std::min(n, i + static_cast<size_t>(w)); ++k) {
            pugi::xml_node c = cellat(row, nextcell, r, a.c1 + static_cast<int32_t>(k - i));
            pugi::xml_node f = c.child("f");
            if (f && std::string(f.attribute("t").value()) == "shared" && f.attribute("ref")) masters.push_back(c);
            targets.push_back(c);
            if (targets.size() % STOPSTEP == 0 && stop.asked()) return false;
        }
    }
    ownformulas(data, masters);
    for (size_t i = 0; i < n; ++i) setcell(targets[i], cells[i]);
    for (const auto& s : b.sheets)
        if (s.first == a.sheet) b.changed.insert(s.second);
    return true;
}

// save - the changed workbook written to a temporary file that then replaces the workbook (the
// target of a symbolic link; the link stays); false, the workbook as it was, when it cannot be
// or stop asks the write to end.
bool save(BOOK& b, const STOP& stop) {
    pugi::xml_node root = b.wb.child("workbook");
    pugi::xml_node calc = root.child("calcPr");
    if (!calc) {
        pugi::xml_node after = root.child("definedNames") ? root.child("definedNames") : root.child("sheets");
        calc = root.insert_child_after("calcPr", after);
    }
    if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
    calc.attribute("fullCalcOnLoad") = "1";
    auto dump = [](pugi::xml_document& d) {
        std::ostringstream os;
        d.save(os, "", pugi::format_raw);
        return os.str();
    };
    const std::string target = repl_target(b.path);
    std::string temp;
    const int fd = repl_begin(target, temp);
    if (fd < 0) return false;
    ::close(fd);
    zipFile z = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    bool ok = z != nullptr;
    const zip_fileinfo zi = now();
    for (size_t i = 0; ok && i < b.entries.size(); ++i) {
        const ENTRY& e = b.entries[i];
        if (e.name == "xl/workbook.xml") ok = putpart(z, e.name, dump(b.wb), zi);
        else if (b.changed.count(e.name)) ok = putpart(z, e.name, dump(*b.docs[e.name]), zi);
        else ok = copypart(b, z, e, zi, stop);
        ok = ok && !stop.asked();
    }
    if (z && zipClose(z, nullptr) != ZIP_OK) ok = false;
    if (!ok) {
        repl_abandon(temp);
        return false;
    }
    return repl_finish(temp, target);
}

// A writer's turn at its workbook: the writers' lock of the file, held until the turn ends.
struct TURN {
    int fd = -1;
    ~TURN() { repl_unlock(fd); }
};

// turn - a write begins: the workbook's lock, then the workbook read afresh under it, so that
// what another writer put there meanwhile stays; false when either fails (the wait for the
// lock ends when the caller's poll asks the write to stop).
bool turn(XLINK& l, TURN& t) {
    t.fd = repl_lock(repl_target(l.book->path), xlsx_lockwait, [&l] { return l.stop.asked(); });
    if (t.fd < 0) return false;
    std::unique_ptr<BOOK> b = load(l.book->path);
    if (!b) return false;
    l.book = std::move(b);
    return true;
}

// saved - after a write the link reads the workbook as it now is: its package afresh.
void saved(XLINK& l) { l.book = load(l.book->path); }

// guarded - f(), with the link's reason cleared first; a lack of memory anywhere in it makes
// the call fail (failed) with that reason.
template <class R, class F>
R guarded(XLINK* l, R failed, F f) {
    if (l) l->why.clear();
    try {
        return f();
    } catch (const std::bad_alloc&) {
        if (l) l->why = "not enough memory";
        return failed;
    }
}

}  // namespace

int xlsx_lockwait = 5000;

extern "C" {

int32_t XLXINIT(intptr_t* link) {
    if (!link) return 0;
    *link = reinterpret_cast<intptr_t>(new (std::nothrow) XLINK);
    return *link != 0;
}

int32_t XLXOPENFILE(intptr_t* link, const char* name) {
    XLINK* l = linkof(link);
    if (!l || !name || !*name || file_unfit(name)) return 0;   // a FIFO would never open
    return guarded(l, 0, [&] {
        l->book = load(name);
        if (!l->book) return 0;
        g_active = name;
        return 1;
    });
}

int32_t XLXGETNAMEOFACTIVEWORKBOOK(intptr_t* link, char* buffer) {
    if (!linkof(link) || g_active.empty() || !buffer) return 0;
    std::memcpy(buffer, g_active.c_str(), g_active.size() + 1);
    return 1;
}

int32_t XLXGETNAMES2(intptr_t* link, char* buffer, int32_t* size, int32_t* count) {
    XLINK* l = linkof(link);
    if (!l || !l->book) return 0;
    return guarded(l, 0, [&] {
        std::string all;
        int32_t n = 0;
        for (const auto& nm : l->book->names) {
            all += nm.first + '\0';
            ++n;
        }
        int32_t room = *size;
        *size = static_cast<int32_t>(all.size());
        *count = n;
        if (static_cast<int32_t>(all.size()) <= room) std::memcpy(buffer, all.data(), all.size());
        return 1;
    });
}

int32_t XLXREADTEXTRANGE(intptr_t* link, const char* range, int32_t*, const char** text) {
    XLINK* l = linkof(link);
    return guarded(l, 0, [&] {
        AREA a;
        std::vector<READCELL> cells;
        if (!l || !l->book || area(*l->book, range, a) != 0 || !readarea(*l->book, a, cells, l->why)) return 0;
        l->text.clear();
        const int64_t w = a.c2 - a.c1 + 1;
        eachcell(a, cells, [&](int64_t i, const CELL& c) {
            if (i % w) l->text += ' ';
            l->text += c.text;
            if ((i + 1) % w == 0) l->text += '\n';
            return true;
        });
        *text = l->text.c_str();
        return 1;
    });
}

void XLXGETSETMEMBERS(intptr_t* link, const char* range, char* texts, const int32_t* cap, const int32_t* width,
                      int32_t* count, int32_t* status) {
    *count = 0;
    XLINK* l = linkof(link);
    if (!l || !l->book) { *status = 4; return; }
    *status = guarded(l, 4, [&] {
        AREA a;
        if (int32_t st = area(*l->book, range, a); st != 0) return st;
        std::vector<READCELL> cells;
        if (!readarea(*l->book, a, cells, l->why)) return 4;
        *count = static_cast<int32_t>(a.cells());
        if (*count > *cap) return 2;
        const size_t w = static_cast<size_t>(*width);
        eachcell(a, cells, [&](int64_t i, const CELL& c) {
            char* p = texts + static_cast<size_t>(i) * w;
            std::memset(p, ' ', w);
            std::memcpy(p, c.text.data(), std::min(w, c.text.size()));
            return true;
        });
        return 0;
    });
}

void XLXPUTSETMEMBERS(intptr_t* link, const char* range, const char* texts, const int32_t* count,
                      const int32_t* width, int32_t* size, int32_t* status) {
    *size = 0;
    XLINK* l = linkof(link);
    *status = guarded(l, 4, [&] {
        TURN t;
        if (!l || !l->book || !turn(*l, t)) return 4;
        AREA a;
        if (int32_t st = area(*l->book, range, a); st != 0) return st;
        *size = static_cast<int32_t>(a.cells());
        std::vector<CELL> cells;
        for (int32_t i = 0; i < *count; ++i) {
            std::string s(texts + static_cast<size_t>(i) * *width, static_cast<size_t>(*width));
            while (!s.empty() && s.back() == ' ') s.pop_back();
            cells.push_back(CELL{false, false, 0, s});
        }
        if (!writearea(*l->book, a, cells, l->stop) || !save(*l->book, l->stop)) return 4;
        saved(*l);
        return 0;
    });
}

int32_t XLXRANGEREAD(intptr_t* link, const char* range, double* values, const int32_t* cap, int32_t* count,
                     int32_t* found, int32_t* more) {
    *count = 0;
    *found = 0;
    *more = 0;
    XLINK* l = linkof(link);
    if (!l || !l->book) return 0;
    return guarded(l, 0, [&] {
        AREA a;
        if (area(*l->book, range, a) != 0) return 1;
        *found = 1;
        std::vector<READCELL> cells;
        if (!readarea(*l->book, a, cells, l->why)) return 0;
        bool ok = true;
        eachcell(a, cells, [&](int64_t, const CELL& c) {
            double x = c.x;
            if (!c.empty && !c.number) {   // a number written as text
                const char* b = c.text.data();
                auto r = std::from_chars(b, b + c.text.size(), x);
                if (r.ec != std::errc() || r.ptr != b + c.text.size()) return ok = false;
            }
            if (*count >= *cap) {
                *more = 1;
                return false;
            }
            values[(*count)++] = x;
            return true;
        });
        return ok ? 1 : 0;
    });
}

int32_t XLXEXPORT2(intptr_t* link, const int32_t* nranges, const char* names, const int32_t* ends,
                   const double* values, const int32_t* starts, int32_t* found, int32_t* mismatches,
                   int32_t* transferred) {
    *found = *mismatches = *transferred = 0;
    XLINK* l = linkof(link);
    return guarded(l, 0, [&] {
        TURN t;
        if (!l || !l->book || !turn(*l, t)) return 0;
        bool wrote = false;
        for (int32_t i = 0; i < *nranges; ++i) {
            int32_t b = i == 0 ? 0 : ends[i - 1];
            std::string nm(names + b, static_cast<size_t>(ends[i] - b));
            AREA a;
            int32_t nv = starts[i + 1] - starts[i];
            if (area(*l->book, nm, a) != 0) {
                ++*mismatches;
                continue;
            }
            ++*found;
            if (a.cells() != nv) ++*mismatches;
            std::vector<CELL> cells;
            for (int32_t k = 0; k < nv; ++k) cells.push_back(CELL{false, true, values[starts[i] - 1 + k], {}});
            if (!writearea(*l->book, a, cells, l->stop)) return 0;
            *transferred += static_cast<int32_t>(std::min<int64_t>(nv, a.cells()));
            wrote = true;
        }
        if (wrote && !save(*l->book, l->stop)) {
            *transferred = 0;
            return 0;
        }
        if (wrote) saved(*l);
        return 1;
    });
}

int32_t XLXREASON(intptr_t* link, char* buffer, const int32_t* cap) {
    XLINK* l = linkof(link);
    if (!l || l->why.empty() || !buffer || !cap || *cap < 1) return 0;
    const size_t n = std::min(l->why.size(), static_cast<size_t>(*cap - 1));
    std::memcpy(buffer, l->why.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

void XLXSTOP(intptr_t* link, int32_t (*ask)(void*), void* data) {
    if (XLINK* l = linkof(link)) l->stop = STOP{ask, data};
}

void XLXEXIT(intptr_t* link) {
    if (!link || !*link) return;
    delete reinterpret_cast<XLINK*>(*link);
    *link = 0;
}

void XLXDROP() { repl_drop(); }

}  // extern "C"
