// Spreadsheet link over .xlsx packages: minizip reads and writes the package, pugixml the
// workbook, its shared strings and its sheets. A write updates the cells of the sheet XML,
// marks the workbook for a full recalculation on load, and rewrites the package into a
// temporary file beside the original that then replaces it.
#include "tavrxl2.h"
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <pugixml.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::string g_active;   // the workbook opened last: the active workbook of this process

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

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

struct BOOK {
    std::string path;
    std::vector<std::pair<std::string, std::string>> parts;   // package entries in order
    pugi::xml_document wb;
    std::vector<std::pair<std::string, std::string>> sheets;   // sheet name, part path
    std::vector<std::pair<std::string, std::string>> names;    // defined name, reference
    std::vector<std::string> sst;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> docs;   // sheets parsed, by part
    std::string* part(const std::string& name) {
        for (auto& p : parts)
            if (p.first == name) return &p.second;
        return nullptr;
    }
};

struct XLINK {
    std::unique_ptr<BOOK> book;
    std::string text;   // the last range text handed out
};

XLINK* linkof(intptr_t* h) { return h && *h ? reinterpret_cast<XLINK*>(*h) : nullptr; }

// unzipall - every entry of the package; false when it is no readable zip.
bool unzipall(const std::string& path, std::vector<std::pair<std::string, std::string>>& parts) {
    unzFile z = unzOpen64(path.c_str());
    if (!z) return false;
    bool ok = true;
    for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > (1u << 30) || unzOpenCurrentFile(z) != UNZ_OK) {
            ok = false;
            break;
        }
        std::string data(static_cast<size_t>(info.uncompressed_size), '\0');
        int n = data.empty() ? 0 : unzReadCurrentFile(z, data.data(), static_cast<unsigned>(data.size()));
        unzCloseCurrentFile(z);
        if (n != static_cast<int>(data.size())) {
            ok = false;
            break;
        }
        parts.emplace_back(name, std::move(data));
    }
    unzClose(z);
    return ok && !parts.empty();
}

// zipall - the package written to path.
bool zipall(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) return false;
    bool ok = true;
    for (const auto& p : parts) {
        zip_fileinfo zi{};
        if (zipOpenNewFileInZip64(z, p.first.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, p.second.size() > 0xffffffffu) != ZIP_OK ||
            zipWriteInFileInZip(z, p.second.data(), static_cast<unsigned>(p.second.size())) != ZIP_OK ||
            zipCloseFileInZip(z) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    if (zipClose(z, nullptr) != ZIP_OK) ok = false;
    return ok;
}

std::string nodetext(pugi::xml_node n) {
    std::string s;
    if (pugi::xml_node t = n.child("t")) return t.text().get();
    for (pugi::xml_node r : n.children("r")) s += r.child("t").text().get();
    return s;
}

// load - reads the package and its workbook, relationships and shared strings.
std::unique_ptr<BOOK> load(const std::string& path) {
    auto b = std::make_unique<BOOK>();
    b->path = path;
    if (!unzipall(path, b->parts)) return nullptr;
    std::string* w = b->part("xl/workbook.xml");
    if (!w || !b->wb.load_buffer(w->data(), w->size())) return nullptr;
    std::map<std::string, std::string> rel;
    if (std::string* r = b->part("xl/_rels/workbook.xml.rels")) {
        pugi::xml_document d;
        if (d.load_buffer(r->data(), r->size()))
            for (pugi::xml_node n : d.child("Relationships").children("Relationship")) {
                std::string t = n.attribute("Target").value();
                rel[n.attribute("Id").value()] = t.rfind("/", 0) == 0 ? t.substr(1) : "xl/" + t;
            }
    }
    pugi::xml_node root = b->wb.child("workbook");
    for (pugi::xml_node s : root.child("sheets").children("sheet"))
        b->sheets.emplace_back(s.attribute("name").value(), rel[s.attribute("r:id").value()]);
    for (pugi::xml_node n : root.child("definedNames").children("definedName"))
        b->names.emplace_back(n.attribute("name").value(), n.text().get());
    if (std::string* s = b->part("xl/sharedStrings.xml")) {
        pugi::xml_document d;
        if (d.load_buffer(s->data(), s->size()))
            for (pugi::xml_node si : d.child("sst").children("si")) b->sst.push_back(nodetext(si));
    }
    if (b->sheets.empty()) return nullptr;
    return b;
}

// area - a range name or A1 reference resolved: 0 found, 1 not found, 6 not contiguous.
int32_t area(BOOK& b, const std::string& range, AREA& a) {
    std::string ref = range;
    for (const auto& n : b.names)
        if (upper(n.first) == upper(range)) {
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
        if (s.first == a.sheet) return 0;
    return 1;
}

// sheet - the parsed XML of a sheet (parsed once); nullptr when it cannot be read.
pugi::xml_document* sheet(BOOK& b, const std::string& name) {
    std::string path;
    for (const auto& s : b.sheets)
        if (s.first == name) path = s.second;
    auto it = b.docs.find(path);
    if (it != b.docs.end()) return it->second.get();
    std::string* p = b.part(path);
    auto d = std::make_unique<pugi::xml_document>();
    if (!p || !d->load_buffer(p->data(), p->size()) || !d->child("worksheet").child("sheetData")) return nullptr;
    return (b.docs[path] = std::move(d)).get();
}

// readarea - the cells of an area, row by row.
bool readarea(BOOK& b, const AREA& a, std::vector<CELL>& out) {
    pugi::xml_document* d = sheet(b, a.sheet);
    if (!d || a.cells() > 10000000) return false;
    const int32_t w = a.c2 - a.c1 + 1;
    out.assign(static_cast<size_t>(a.cells()), CELL{});
    for (pugi::xml_node row : d->child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
            int32_t r = 0, k = 0;
            if (!cellref(c.attribute("r").value(), r, k) || r < a.r1 || r > a.r2 || k < a.c1 || k > a.c2) continue;
            CELL& cell = out[static_cast<size_t>(r - a.r1) * w + (k - a.c1)];
            std::string t = c.attribute("t").value();
            std::string v = c.child("v").text().get();
            if (t == "s") {
                size_t i = static_cast<size_t>(std::atol(v.c_str()));
                if (!v.empty() && i < b.sst.size()) cell = CELL{false, false, 0, b.sst[i]};
            } else if (t == "inlineStr") {
                cell = CELL{false, false, 0, nodetext(c.child("is"))};
            } else if (t == "str" || t == "e" || t == "b") {
                if (c.child("v")) cell = CELL{false, false, 0, v};
            } else if (!v.empty()) {
                double x = 0;
                auto res = std::from_chars(v.data(), v.data() + v.size(), x);
                if (res.ec == std::errc()) cell = CELL{false, true, x, numtext(x)};
                else cell = CELL{false, false, 0, v};
            }
        }
    return true;
}

// cellnode - the <c> element of a cell, made in row and column order when missing.
pugi::xml_node cellnode(pugi::xml_node data, int32_t r, int32_t k) {
    pugi::xml_node row;
    for (pugi::xml_node n : data.children("row")) {
        int32_t nr = n.attribute("r").as_int();
        if (nr == r) { row = n; break; }
        if (nr > r) {
            row = data.insert_child_before("row", n);
            row.append_attribute("r") = r;
            break;
        }
    }
    if (!row) {
        row = data.append_child("row");
        row.append_attribute("r") = r;
    }
    row.remove_attribute("spans");
    std::string ref = colname(k) + std::to_string(r);
    for (pugi::xml_node c : row.children("c")) {
        int32_t cr = 0, ck = 0;
        cellref(c.attribute("r").value(), cr, ck);
        if (ck == k) return c;
        if (ck > k) {
            pugi::xml_node n = row.insert_child_before("c", c);
            n.append_attribute("r") = ref.c_str();
            return n;
        }
    }
    pugi::xml_node n = row.append_child("c");
    n.append_attribute("r") = ref.c_str();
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

// writearea - cells into an area row by row (at most its size); then the package is saved.
bool writearea(BOOK& b, const AREA& a, const std::vector<CELL>& cells) {
    pugi::xml_document* d = sheet(b, a.sheet);
    if (!d) return false;
    pugi::xml_node data = d->child("worksheet").child("sheetData");
    const int32_t w = a.c2 - a.c1 + 1;
    size_t n = std::min<size_t>(cells.size(), static_cast<size_t>(a.cells()));
    for (size_t i = 0; i < n; ++i)
        setcell(cellnode(data, a.r1 + static_cast<int32_t>(i / w), a.c1 + static_cast<int32_t>(i % w)), cells[i]);
    return true;
}

// save - the changed workbook written to a temporary file that replaces the original.
bool save(BOOK& b) {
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
    std::vector<std::pair<std::string, std::string>> parts = b.parts;
    for (auto& p : parts) {
        if (p.first == "xl/workbook.xml") p.second = dump(b.wb);
        auto it = b.docs.find(p.first);
        if (it != b.docs.end()) p.second = dump(*it->second);
    }
    std::string tmp = b.path + ".tmp" + std::to_string(getpid());
    if (!zipall(tmp, parts) || std::rename(tmp.c_str(), b.path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    b.parts = std::move(parts);
    return true;
}

}  // namespace

extern "C" {

int32_t XLXINIT(intptr_t* link) {
    if (!link) return 0;
    *link = reinterpret_cast<intptr_t>(new (std::nothrow) XLINK);
    return *link != 0;
}

int32_t XLXOPENFILE(intptr_t* link, const char* name) {
    XLINK* l = linkof(link);
    if (!l || !name || !*name) return 0;
    l->book = load(name);
    if (!l->book) return 0;
    g_active = name;
    return 1;
}

int32_t XLXGETNAMEOFACTIVEWORKBOOK(intptr_t* link, char* buffer) {
    if (!linkof(link) || g_active.empty() || !buffer) return 0;
    std::memcpy(buffer, g_active.c_str(), g_active.size() + 1);
    return 1;
}

int32_t XLXGETNAMES2(intptr_t* link, char* buffer, int32_t* size, int32_t* count) {
    XLINK* l = linkof(link);
    if (!l || !l->book) return 0;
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
}

int32_t XLXREADTEXTRANGE(intptr_t* link, const char* range, int32_t*, const char** text) {
    XLINK* l = linkof(link);
    AREA a;
    std::vector<CELL> cells;
    if (!l || !l->book || area(*l->book, range, a) != 0 || !readarea(*l->book, a, cells)) return 0;
    l->text.clear();
    const int32_t w = a.c2 - a.c1 + 1;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i % w) l->text += ' ';
        l->text += cells[i].text;
        if ((i + 1) % w == 0) l->text += '\n';
    }
    *text = l->text.c_str();
    return 1;
}

void XLXGETSETMEMBERS(intptr_t* link, const char* range, char* texts, const int32_t* cap, const int32_t* width,
                      int32_t* count, int32_t* status) {
    *count = 0;
    XLINK* l = linkof(link);
    if (!l || !l->book) { *status = 4; return; }
    AREA a;
    if ((*status = area(*l->book, range, a)) != 0) return;
    std::vector<CELL> cells;
    if (!readarea(*l->book, a, cells)) { *status = 4; return; }
    *count = static_cast<int32_t>(cells.size());
    if (*count > *cap) { *status = 2; return; }
    const size_t w = static_cast<size_t>(*width);
    for (size_t i = 0; i < cells.size(); ++i) {
        char* p = texts + i * w;
        std::memset(p, ' ', w);
        std::memcpy(p, cells[i].text.data(), std::min(w, cells[i].text.size()));
    }
}

void XLXPUTSETMEMBERS(intptr_t* link, const char* range, const char* texts, const int32_t* count,
                      const int32_t* width, int32_t* size, int32_t* status) {
    *size = 0;
    XLINK* l = linkof(link);
    if (!l || !l->book) { *status = 4; return; }
    AREA a;
    if ((*status = area(*l->book, range, a)) != 0) return;
    *size = static_cast<int32_t>(a.cells());
    std::vector<CELL> cells;
    for (int32_t i = 0; i < *count; ++i) {
        std::string s(texts + static_cast<size_t>(i) * *width, static_cast<size_t>(*width));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        cells.push_back(CELL{false, false, 0, s});
    }
    if (!writearea(*l->book, a, cells) || !save(*l->book)) *status = 4;
}

int32_t XLXRANGEREAD(intptr_t* link, const char* range, double* values, const int32_t* cap, int32_t* count,
                     int32_t* found, int32_t* more) {
    *count = 0;
    *found = 0;
    *more = 0;
    XLINK* l = linkof(link);
    if (!l || !l->book) return 0;
    AREA a;
    if (area(*l->book, range, a) != 0) return 1;
    *found = 1;
    std::vector<CELL> cells;
    if (!readarea(*l->book, a, cells)) return 0;
    for (const CELL& c : cells) {
        double x = 0;
        if (!c.empty && !c.number) {   // a number written as text
            const char* b = c.text.data();
            auto r = std::from_chars(b, b + c.text.size(), x);
            if (r.ec != std::errc() || r.ptr != b + c.text.size()) return 0;
        } else {
            x = c.x;
        }
        if (*count >= *cap) {
            *more = 1;
            return 1;
        }
        values[(*count)++] = x;
    }
    return 1;
}

int32_t XLXEXPORT2(intptr_t* link, const int32_t* nranges, const char* names, const int32_t* ends,
                   const double* values, const int32_t* starts, int32_t* found, int32_t* mismatches,
                   int32_t* transferred) {
    *found = *mismatches = *transferred = 0;
    XLINK* l = linkof(link);
    if (!l || !l->book) return 0;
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
        if (!writearea(*l->book, a, cells)) return 0;
        *transferred += static_cast<int32_t>(std::min<int64_t>(nv, a.cells()));
        wrote = true;
    }
    return !wrote || save(*l->book);
}

void XLXEXIT(intptr_t* link) {
    if (!link || !*link) return;
    delete reinterpret_cast<XLINK*>(*link);
    *link = 0;
}

}  // extern "C"
