// The spreadsheet link on the test workbook: range names, text ranges, the statuses of the
// member calls, a write that keeps every other part of the workbook (shared formulas too), and
// the workbooks it must not replace or may not unpack whole.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <pugixml.hpp>
#include <zlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "bounded.h"
#include "tavrxl2.h"

namespace {
// A folder of its own for each test, removed with everything in it.
struct Dir {
    std::string path;
    Dir() {
        char t[] = "/tmp/xltestXXXXXX";
        path = ::mkdtemp(t) ? t : "";
    }
    ~Dir() { std::filesystem::remove_all(path); }
};

struct Book {
    Dir dir;
    std::string path;
    intptr_t h = 0;
    Book() {
        path = dir.path + "/plan.xlsx";
        std::filesystem::copy_file("../e2e/data/ole_io.plan.xlsx.in", path);
        EXPECT_NE(XLXINIT(&h), 0);
        EXPECT_NE(XLXOPENFILE(&h, path.c_str()), 0);
    }
    ~Book() { XLXEXIT(&h); }
};

std::string bytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// export1 - values into one range of a workbook through a link of its own; the link's result.
int32_t export1(const std::string& book, const char* range, std::vector<double> v) {
    intptr_t h = 0;
    if (!XLXINIT(&h) || !XLXOPENFILE(&h, book.c_str())) {
        XLXEXIT(&h);
        return -1;
    }
    int32_t nr = 1, ends[] = {static_cast<int32_t>(std::string(range).size())};
    int32_t starts[] = {1, static_cast<int32_t>(v.size()) + 1}, found = 0, mism = 0, moved = 0;
    int32_t r = XLXEXPORT2(&h, &nr, range, ends, v.data(), starts, &found, &mism, &moved);
    XLXEXIT(&h);
    return r;
}

// A package made by the test: entries written deflated, or stored already deflated (raw) with
// their inflated size and CRC.
struct Raw {
    std::string data;
    uint64_t size = 0;
    uLong crc = 0;
};
bool package(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts,
             const std::vector<std::pair<std::string, const Raw*>>& raws = {}) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) return false;
    bool ok = true;
    zip_fileinfo zi{};
    for (const auto& p : parts)
        ok = ok && zipOpenNewFileInZip64(z, p.first.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0) == ZIP_OK &&
             zipWriteInFileInZip(z, p.second.data(), static_cast<unsigned>(p.second.size())) == ZIP_OK &&
             zipCloseFileInZip(z) == ZIP_OK;
    for (const auto& r : raws)
        ok = ok && zipOpenNewFileInZip2_64(z, r.first.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, 0) == ZIP_OK &&
             zipWriteInFileInZip(z, r.second->data.data(), static_cast<unsigned>(r.second->data.size())) == ZIP_OK &&
             zipCloseFileInZipRaw64(z, r.second->size, r.second->crc) == ZIP_OK;
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

// entry - one entry of a package as stored: its inflated size, date and (when small) content.
struct Entry {
    bool found = false;
    uint64_t size = 0;
    tm_unz date{};
    std::string text;
};
Entry entry(const std::string& path, const std::string& name) {
    Entry e;
    unzFile z = unzOpen64(path.c_str());
    if (!z) return e;
    unz_file_info64 info;
    if (unzLocateFile(z, name.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
        e.found = true;
        e.size = info.uncompressed_size;
        e.date = info.tmu_date;
        if (e.size < (1u << 20) && unzOpenCurrentFile(z) == UNZ_OK) {
            e.text.resize(static_cast<size_t>(e.size));
            if (e.size) unzReadCurrentFile(z, e.text.data(), static_cast<unsigned>(e.size));
            unzCloseCurrentFile(z);
        }
    }
    unzClose(z);
    return e;
}

const char* const WORKBOOK =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Plan" sheetId="1" r:id="rId1"/></sheets>)"
    R"(<definedNames><definedName name="Out">Plan!$F$1:$G$1</definedName></definedNames></workbook>)";
const char* const RELS =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/></Relationships>)";
const char* const EMPTYSHEET =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";

// repeated - a part deflated as the package stores it: head, then count copies of block, then
// tail. Each piece is deflated alone and ended by a full flush, which leaves no reference to
// earlier data, so that the copies of the block follow each other as one stream; the tail ends
// it.
Raw repeated(const std::string& head, const std::string& block, uint64_t count, const std::string& tail) {
    auto deflated = [](const std::string& in, int flush) {
        std::vector<unsigned char> out(deflateBound(nullptr, static_cast<uLong>(in.size())) + 64);
        z_stream s{};
        deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        s.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(in.data()));
        s.avail_in = static_cast<uInt>(in.size());
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        deflate(&s, flush);
        std::string text(reinterpret_cast<char*>(out.data()), out.size() - s.avail_out);
        deflateEnd(&s);
        return text;
    };
    auto crc = [](const std::string& t) {
        return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(t.data()), static_cast<uInt>(t.size()));
    };
    const std::string piece = deflated(block, Z_FULL_FLUSH);
    const uLong blockCrc = crc(block);
    Raw x;
    x.data = deflated(head, Z_FULL_FLUSH);
    x.crc = crc(head);
    for (uint64_t k = 0; k < count; ++k) {
        x.data += piece;
        x.crc = crc32_combine(x.crc, blockCrc, static_cast<z_off_t>(block.size()));
    }
    x.data += deflated(tail, Z_FINISH);
    x.crc = crc32_combine(x.crc, crc(tail), static_cast<z_off_t>(tail.size()));
    x.size = head.size() + count * block.size() + tail.size();
    return x;
}

// zeros - 1 GiB of zero bytes, deflated (about a megabyte).
const Raw& zeros() {
    static const Raw r = repeated("", std::string(1 << 20, '\0'), 1024, "");
    return r;
}

// sheetwith - a sheet whose data is cells, the XML of <row> elements.
std::string sheetwith(const std::string& cells) {
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + cells +
           "</sheetData></worksheet>";
}

// members - XLXGETSETMEMBERS of a range of at most 8 cells: the status, and the link's reason
// or the texts, each cut after its trailing blanks and ended by '|'.
std::pair<int32_t, std::string> members(const std::string& book, const char* range) {
    intptr_t h = 0;
    std::vector<char> buf(8 * 32);
    int32_t cap = 8, w = 32, count = 0, st = -1;
    if (!XLXINIT(&h) || !XLXOPENFILE(&h, book.c_str())) return {-1, ""};
    XLXGETSETMEMBERS(&h, range, buf.data(), &cap, &w, &count, &st);
    std::string out = xlreason(&h);
    for (int32_t k = 0; st == 0 && k < count; ++k) {
        std::string t(buf.data() + 32 * k, 32);
        out += t.substr(0, t.find_last_not_of(' ') + 1) + "|";
    }
    XLXEXIT(&h);
    return {st, out};
}
}  // namespace

TEST(SpreadsheetLink, NamesAndTextRanges) {
    Book b;
    char buf[16];
    int32_t size = sizeof buf, count = 0;
    ASSERT_NE(XLXGETNAMES2(&b.h, buf, &size, &count), 0);
    EXPECT_EQ(count, 10);
    std::vector<char> big(static_cast<size_t>(size) + 1);
    int32_t room = size + 1;
    ASSERT_NE(XLXGETNAMES2(&b.h, big.data(), &room, &count), 0);
    EXPECT_EQ(std::string(big.data()), "CAP");
    const char* text = nullptr;
    int32_t zero = 0;
    ASSERT_NE(XLXREADTEXTRANGE(&b.h, "Sheet1!A1:B2", &zero, &text), 0);
    EXPECT_EQ(std::string(text), "Lyon 10\nnantes 25\n");
    char active[512];
    ASSERT_NE(XLXGETNAMEOFACTIVEWORKBOOK(&b.h, active), 0);
    EXPECT_EQ(std::string(active), b.path);
}

TEST(SpreadsheetLink, MemberStatuses) {
    Book b;
    int32_t cap = 0, w = 32, count = 0, st = -1;
    struct Case { const char* range; int32_t cap, status, count; };
    for (const Case& c : {Case{"CITIES", 2, 2, 3}, Case{"CITIES", 3, 0, 3}, Case{"nosuch", 3, 1, 0},
                          Case{"GAP", 3, 6, 0}, Case{"Nosheet!A1:A2", 3, 1, 0}, Case{"Sheet1!A1:ZZZZ2", 3, 1, 0}}) {
        std::vector<char> buf(static_cast<size_t>(c.cap) * 32);
        cap = c.cap;
        XLXGETSETMEMBERS(&b.h, c.range, buf.data(), &cap, &w, &count, &st);
        EXPECT_EQ(st, c.status) << c.range;
        EXPECT_EQ(count, c.count) << c.range;
    }
}

TEST(SpreadsheetLink, WriteKeepsTheRestAndReadsBack) {
    {
        Book b;
        const char texts[] = "A                               B                               ";
        int32_t n = 2, w = 32, size = 0, st = -1;
        XLXPUTSETMEMBERS(&b.h, "Sheet1!M2:M3", texts, &n, &w, &size, &st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(size, 2);
        double v[] = {1.5, 2};
        int32_t nr = 1, ends[] = {3}, starts[] = {1, 3}, found = 0, mism = 0, moved = 0;
        ASSERT_NE(XLXEXPORT2(&b.h, &nr, "CAP", ends, v, starts, &found, &mism, &moved), 0);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(mism, 1);
        EXPECT_EQ(moved, 2);
        intptr_t h2 = 0;
        XLXINIT(&h2);
        ASSERT_NE(XLXOPENFILE(&h2, b.path.c_str()), 0);
        const char* text = nullptr;
        int32_t zero = 0;
        ASSERT_NE(XLXREADTEXTRANGE(&h2, "Sheet1!A1:C3", &zero, &text), 0);
        EXPECT_EQ(std::string(text), "Lyon 10 1.5\nnantes 25 2\nParis 30 50\n");
        ASSERT_NE(XLXREADTEXTRANGE(&h2, "Sheet1!M2:M3", &zero, &text), 0);
        EXPECT_EQ(std::string(text), "A\nB\n");
        XLXEXIT(&h2);
        XLXEXIT(&h2);   // a released link is left alone
    }
}

// A workbook that cannot be written (here: the file-size limit stops the new copy) reports a
// link failure, and the original file is left as it was, with no temporary file beside it.
TEST(SpreadsheetLink, FailedWriteKeepsTheOriginal) {
    Book b;
    const std::string before = bytes(b.path);
    ASSERT_FALSE(before.empty());
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldsig = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const char texts[] = "A                               ";
    int32_t n = 1, w = 32, size = 0, st = -1;
    XLXPUTSETMEMBERS(&b.h, "Sheet1!M2", texts, &n, &w, &size, &st);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldsig);
    EXPECT_EQ(st, 4);
    EXPECT_EQ(bytes(b.path), before);
    for (const auto& e : std::filesystem::directory_iterator(b.dir.path)) EXPECT_EQ(e.path().string(), b.path);
}


// A write into the master cell of a shared formula gives the other cells of its group their
// own formulas, moved as a spreadsheet program moves them (worked out by hand below); a group
// whose master is not written, styles and whitespace texts stay as they were.
TEST(SpreadsheetLink, SharedFormulasOutsideTheWrittenCellsStay) {
    Dir d;
    const std::string path = d.path + "/shared.xlsx";
    const std::string g1 =
        R"(SUM($B1:B$1)+LOG10(C1)+LEN("A1")+'My Sheet'!A1+Plan!B1+SUM(A:A)+SUM(1:1)+$A1*TRUE+XFD$1)";
    const std::string sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="B1"><v>1</v></c><c r="F1"><f t="shared" ref="F1:F3" si="0">B1*2</f><v>2</v></c>)"
        R"(<c r="G1"><f t="shared" ref="G1:H2" si="1">)" + g1 + R"(</f><v>0</v></c>)"
        R"(<c r="H1"><f t="shared" si="1"/><v>0</v></c><c r="J1"><f t="shared" ref="J1:J2" si="2">B1</f><v>1</v></c>)"
        R"(<c r="K1" t="inlineStr"><is><t xml:space="preserve">  </t></is></c></row>)"
        R"(<row r="2"><c r="F2" s="3"><f t="shared" si="0"/><v>0</v></c><c r="G2"><f t="shared" si="1"/><v>0</v></c>)"
        R"(<c r="H2"><f t="shared" si="1"/><v>0</v></c><c r="J2"><f t="shared" si="2"/><v>0</v></c></row>)"
        R"(<row r="3"><c r="F3"><f t="shared" si="0"/><v>0</v></c></row></sheetData></worksheet>)";
    ASSERT_TRUE(package(path, {{"xl/workbook.xml", WORKBOOK}, {"xl/_rels/workbook.xml.rels", RELS},
                               {"xl/worksheets/sheet1.xml", sheet}}));
    ASSERT_EQ(export1(path, "Out", {7, 8}), 1);
    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(entry(path, "xl/worksheets/sheet1.xml").text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    std::map<std::string, pugi::xml_node> cell;
    for (pugi::xml_node r : x.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : r.children("c")) cell[c.attribute("r").value()] = c;
    EXPECT_STREQ(cell["F1"].child_value("v"), "7");
    EXPECT_STREQ(cell["G1"].child_value("v"), "8");
    EXPECT_FALSE(cell["F1"].child("f"));
    EXPECT_FALSE(cell["G1"].child("f"));
    struct Own { const char* cell; std::string formula; };
    for (const Own& o : {Own{"F2", "B2*2"}, Own{"F3", "B3*2"},
                         Own{"H1", R"(SUM($B1:C$1)+LOG10(D1)+LEN("A1")+'My Sheet'!B1+Plan!C1+SUM(B:B)+SUM(1:1)+$A1*TRUE+#REF!)"},
                         Own{"G2", R"(SUM($B2:B$1)+LOG10(C2)+LEN("A1")+'My Sheet'!A2+Plan!B2+SUM(A:A)+SUM(2:2)+$A2*TRUE+XFD$1)"},
                         Own{"H2", R"(SUM($B2:C$1)+LOG10(D2)+LEN("A1")+'My Sheet'!B2+Plan!C2+SUM(B:B)+SUM(2:2)+$A2*TRUE+#REF!)"}}) {
        pugi::xml_node f = cell[o.cell].child("f");
        EXPECT_EQ(std::string(f.text().get()), o.formula) << o.cell;
        EXPECT_FALSE(f.attribute("t") || f.attribute("si") || f.attribute("ref")) << o.cell;
    }
    EXPECT_STREQ(cell["F2"].attribute("s").value(), "3");
    EXPECT_STREQ(cell["J1"].child("f").attribute("ref").value(), "J1:J2");
    EXPECT_STREQ(cell["J1"].child_value("f"), "B1");
    EXPECT_STREQ(cell["J2"].child("f").attribute("si").value(), "2");
    EXPECT_STREQ(cell["J2"].child("f").attribute("t").value(), "shared");
    EXPECT_EQ(std::string(cell["K1"].child("is").child_value("t")), "  ");
}

// A workbook is replaced only where its user may write it: never one without write bits (also
// when root runs the link, which the permission check of the system would let through), nor
// one in a folder the user cannot write. The unprivileged cases run as nobody.
TEST(SpreadsheetLink, WorkbooksThatMayNotBeWrittenAreNotReplaced) {
    struct Case { mode_t dir, file; bool nobody; int32_t result; };
    for (const Case& c : {Case{0700, 0444, false, 0}, Case{0777, 0444, true, 0}, Case{0555, 0666, true, 0},
                          Case{0777, 0666, true, 1}}) {
        Dir d;
        const std::string path = d.path + "/plan.xlsx";
        std::filesystem::copy_file("../e2e/data/ole_io.plan.xlsx.in", path);
        ASSERT_EQ(::chmod(path.c_str(), c.file), 0);
        ASSERT_EQ(::chmod(d.path.c_str(), c.dir), 0);
        const std::string before = bytes(path);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (c.nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
            _exit(10 + export1(path, "SHIP", {1, 2, 3}));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::chmod(d.path.c_str(), 0700);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 10 + c.result) << std::oct << c.dir << " " << c.file;
        EXPECT_EQ(bytes(path) == before, c.result == 0) << std::oct << c.dir << " " << c.file;
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.file);
        for (const auto& e : std::filesystem::directory_iterator(d.path)) EXPECT_EQ(e.path().string(), path);
    }
}

// A workbook of a few megabytes holding four parts of 1 GiB of zeros: a write that needs none
// of them runs within bounded memory and keeps them in the new package as stored.
TEST(SpreadsheetLink, PartsNotNeededAreNotInflated) {
    Dir d;
    const std::string path = d.path + "/bomb.xlsx";
    const Raw& z = zeros();
    ASSERT_TRUE(package(path, {{"xl/workbook.xml", WORKBOOK}, {"xl/_rels/workbook.xml.rels", RELS},
                               {"xl/worksheets/sheet1.xml", EMPTYSHEET}},
                        {{"xl/media/z1.bin", &z}, {"xl/media/z2.bin", &z}, {"xl/media/z3.bin", &z}, {"xl/media/z4.bin", &z}}));
    EXPECT_LT(std::filesystem::file_size(path), 8u << 20);
    EXPECT_EQ(bounded([&] { return export1(path, "Out", {7, 8}) == 1; }, 768ull << 20), 0);
    for (const char* n : {"xl/media/z1.bin", "xl/media/z2.bin", "xl/media/z3.bin", "xl/media/z4.bin"})
        EXPECT_EQ(entry(path, n).size, 1ull << 30) << n;
    EXPECT_NE(entry(path, "xl/worksheets/sheet1.xml").text.find("<c r=\"G1\"><v>8</v></c>"), std::string::npos);
    EXPECT_LT(std::filesystem::file_size(path), 8u << 20);
}

// A part that a transfer needs but that unpacks past the link's limit refuses the transfer as a
// link failure, within the same memory; the workbook stays as it was.
TEST(SpreadsheetLink, NeededPartPastTheLimitIsRefused) {
    Dir d;
    const std::string path = d.path + "/bomb.xlsx";
    ASSERT_TRUE(package(path, {{"xl/workbook.xml", WORKBOOK}, {"xl/_rels/workbook.xml.rels", RELS}},
                        {{"xl/worksheets/sheet1.xml", &zeros()}}));
    const std::string before = bytes(path);
    EXPECT_EQ(bounded([&] { return export1(path, "Out", {7, 8}) == 0; }, 768ull << 20), 0);
    EXPECT_EQ(bounded([&] {
        intptr_t h = 0;
        std::vector<char> buf(64 * 32);
        int32_t cap = 64, w = 32, count = 0, st = -1;
        if (!XLXINIT(&h) || !XLXOPENFILE(&h, path.c_str())) return false;
        XLXGETSETMEMBERS(&h, "Out", buf.data(), &cap, &w, &count, &st);
        XLXEXIT(&h);
        return st == 4;
    }, 768ull << 20), 0);
    EXPECT_EQ(bytes(path), before);
}

// The entries of a written workbook carry the date of the write.
TEST(SpreadsheetLink, EntriesCarryTheDateOfTheWrite) {
    Book b;
    auto today = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    };
    const int before = today();
    ASSERT_EQ(export1(b.path, "SHIP", {1, 2, 3}), 1);
    const int after = today();
    for (const char* n : {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "[Content_Types].xml"}) {
        const Entry e = entry(b.path, n);
        ASSERT_TRUE(e.found) << n;
        const int day = static_cast<int>(e.date.tm_year) * 10000 + (static_cast<int>(e.date.tm_mon) + 1) * 100 +
                        static_cast<int>(e.date.tm_mday);
        EXPECT_TRUE(day == before || day == after) << n << " " << day;
    }
}

namespace {
// rangetext - the text of a range, through a link of its own.
std::string rangetext(const std::string& book, const char* range) {
    intptr_t h = 0;
    const char* text = nullptr;
    int32_t zero = 0;
    std::string out = XLXINIT(&h) && XLXOPENFILE(&h, book.c_str()) && XLXREADTEXTRANGE(&h, range, &zero, &text)
                          ? text : "(unread)";
    XLXEXIT(&h);
    return out;
}
}  // namespace

// Two processes export to one workbook at once, each to ranges of its own, many times: every
// export lands, and the workbook ends with the last values of both.
TEST(SpreadsheetLink, TwoWritersTakeTurns) {
    Dir d;
    const std::string path = d.path + "/book.xlsx";
    std::filesystem::copy_file("../e2e/data/ole_io.plan.xlsx.in", path);
    constexpr int ROUNDS = 30;
    pid_t kids[2];
    const char* ranges[2] = {"Sheet1!E1:E3", "Sheet1!H1:H3"};
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        if (kids[k] == 0) {
            int failed = 0;
            for (int i = 1; i <= ROUNDS; ++i) {
                const double v = 100 * (k + 1) + i;
                failed += export1(path, ranges[k], {v, v, v}) != 1;
            }
            _exit(failed == 0 ? 0 : 1);
        }
        ASSERT_GT(kids[k], 0);
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(rangetext(path, ranges[0]), "130\n130\n130\n");
    EXPECT_EQ(rangetext(path, ranges[1]), "230\n230\n230\n");
    for (const auto& e : std::filesystem::directory_iterator(d.path)) EXPECT_EQ(e.path().string(), path);
}

// A writer waits while another holds the workbook, and writes once it is let go; one that is
// never let go fails as a link failure once its wait is over (shortened here), the workbook
// untouched. Reading never waits.
TEST(SpreadsheetLink, WriterWaitsForTheOtherWriter) {
    Dir d;
    const std::string path = d.path + "/book.xlsx";
    std::filesystem::copy_file("../e2e/data/ole_io.plan.xlsx.in", path);
    const int held = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::usleep(300000);
        ::close(held);   // the other writer is done
        _exit(0);
    }
    ::close(held);       // the child's descriptor holds the lock now
    EXPECT_EQ(rangetext(path, "Sheet1!A1:B1"), "Lyon 10\n");
    EXPECT_EQ(export1(path, "Sheet1!E1", {4}), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_EQ(rangetext(path, "Sheet1!E1"), "4\n");

    const int forever = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(forever, LOCK_EX), 0);
    const std::string before = bytes(path);
    struct Wait {
        int was = xlsx_lockwait;
        Wait() { xlsx_lockwait = 500; }
        ~Wait() { xlsx_lockwait = was; }
    } shortWait;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(export1(path, "Sheet1!E1", {5}), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(rangetext(path, "Sheet1!E1"), "4\n");
    ::close(forever);
    EXPECT_EQ(bytes(path), before);
}

// Cells written among a sheet's rows and cells land in row and column order, rows and cells
// made where missing, the sheet's own cells kept (the sheet walked once, in order).
TEST(SpreadsheetLink, WrittenCellsKeepTheSheetsOrder) {
    Dir d;
    const std::string path = d.path + "/order.xlsx";
    const std::string sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="2" spans="1:4"><c r="A2"><v>9</v></c><c r="C2"><v>8</v></c><c r="E2"><v>7</v></c></row>)"
        R"(<row r="5"><c r="D5"><v>6</v></c></row></sheetData></worksheet>)";
    const std::string book = std::string(WORKBOOK).replace(std::string(WORKBOOK).find("$F$1:$G$1"), 9, "$B$1:$D$4");
    ASSERT_TRUE(package(path, {{"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", RELS},
                               {"xl/worksheets/sheet1.xml", sheet}}));
    ASSERT_EQ(export1(path, "Out", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 1);
    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(entry(path, "xl/worksheets/sheet1.xml").text.c_str()));
    std::string cells;
    for (pugi::xml_node r : x.child("worksheet").child("sheetData").children("row")) {
        cells += std::string(r.attribute("r").value()) + ":";
        for (pugi::xml_node c : r.children("c")) cells += std::string(" ") + c.attribute("r").value() + "=" + c.child_value("v");
        cells += r.attribute("spans") ? " spans\n" : "\n";
    }
    EXPECT_EQ(cells, "1: B1=1 C1=2 D1=3\n2: A2=9 B2=4 C2=5 D2=6 E2=7\n3: B3=7 C3=8 D3=9\n"
                     "4: B4=10 C4=11 D4=12\n5: D5=6\n");
}

// The caller's poll stops an export while its cells are written or while the workbook is saved:
// the export fails and the workbook stays as it was, with no temporary file beside it. Unstopped,
// the poll is asked at every 4096 cells, after each part of the package and in each part it
// copies as it is stored.
TEST(SpreadsheetLink, StoppedExportKeepsTheWorkbook) {
    Dir d;
    const std::string path = d.path + "/big.xlsx";
    const std::string book = std::string(WORKBOOK).replace(std::string(WORKBOOK).find("$F$1:$G$1"), 9, "$A$1:$A$10000");
    ASSERT_TRUE(package(path, {{"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", RELS},
                               {"xl/worksheets/sheet1.xml", EMPTYSHEET}}));
    const std::string before = bytes(path);
    struct Poll {
        int calls = 0, stopAt = 0;
        static int32_t ask(void* p) {
            Poll& q = *static_cast<Poll*>(p);
            return ++q.calls == q.stopAt;
        }
    };
    std::vector<double> v(10000, 1.5);
    auto run = [&](Poll& poll) {
        intptr_t h = 0;
        if (!XLXINIT(&h) || !XLXOPENFILE(&h, path.c_str())) return -1;
        XLXSTOP(&h, Poll::ask, &poll);
        int32_t nr = 1, ends[] = {3}, starts[] = {1, 10001}, found = 0, mism = 0, moved = 0;
        int32_t r = XLXEXPORT2(&h, &nr, "OUT", ends, v.data(), starts, &found, &mism, &moved);
        XLXEXIT(&h);
        return r;
    };
    // polls 1 and 2 among the cells, 3 after the workbook part, 4 in the copy of its
    // relationships and 5 after it, 6 after the sheet
    for (int at : {1, 3, 4, 6}) {
        SCOPED_TRACE(at);
        Poll p{0, at};
        EXPECT_EQ(run(p), 0);
        EXPECT_EQ(p.calls, at);
        EXPECT_EQ(bytes(path), before);
        for (const auto& e : std::filesystem::directory_iterator(d.path)) EXPECT_EQ(e.path().string(), path);
    }
    Poll never{0, -1};
    EXPECT_EQ(run(never), 1);
    EXPECT_EQ(never.calls, 6);
    EXPECT_EQ(rangetext(path, "Plan!A9999:A10000"), "1.5\n1.5\n");
}

// A workbook of 260 KB whose sheet unpacks to 255 MiB of blanks between its cells: its range
// is read as a stream, within a few megabytes, the blanks passed over.
TEST(SpreadsheetLink, SheetOfBlanksIsReadInLittleMemory) {
    Dir d;
    const std::string path = d.path + "/blanks.xlsx";
    const Raw sheet = repeated(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                               R"(<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="F1"><v>7</v></c>)",
                               std::string(1 << 20, ' '), 255, R"(<c r="G1" t="inlineStr"><is><t>east</t></is></c></row></sheetData></worksheet>)");
    ASSERT_TRUE(package(path, {{"xl/workbook.xml", WORKBOOK}, {"xl/_rels/workbook.xml.rels", RELS}},
                        {{"xl/worksheets/sheet1.xml", &sheet}}));
    EXPECT_LT(std::filesystem::file_size(path), 1u << 20);
    EXPECT_EQ(bounded([&] { return rangetext(path, "Out") == "7 east\n"; }, 32ull << 20), 0);
}

// A cell that names a shared string the workbook does not have is refused, the index named;
// one that names a string it has reads it.
TEST(SpreadsheetLink, SharedStringsOutOfRangeAreNamed) {
    Dir d;
    const std::string strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                                R"(<si><t>east</t></si><si><r><t>we</t></r><r><t>st</t></r></si></sst>)";
    struct Case { const char* index; bool sst; int32_t status; const char* text; };
    for (const Case& c : {Case{"1", true, 0, "7|west|"}, Case{"57", true, 4, "names shared string 57, but the workbook has 2"},
                          Case{"0", false, 4, "names shared string 0, but the workbook has 0"},
                          Case{"-1", true, 4, "names shared string \"-1\", which is no index"}}) {
        SCOPED_TRACE(c.index);
        const std::string path = d.path + "/s" + c.index + (c.sst ? "s" : "") + ".xlsx";
        std::vector<std::pair<std::string, std::string>> parts{
            {"xl/workbook.xml", WORKBOOK}, {"xl/_rels/workbook.xml.rels", RELS},
            {"xl/worksheets/sheet1.xml",
             sheetwith(std::string(R"(<row r="1"><c r="F1"><v>7</v></c><c r="G1" t="s"><v>)") + c.index + "</v></c></row>")}};
        if (c.sst) parts.push_back({"xl/sharedStrings.xml", strings});
        ASSERT_TRUE(package(path, parts));
        auto got = members(path, "Out");
        EXPECT_EQ(got.first, c.status);
        EXPECT_NE(got.second.find(c.text), std::string::npos) << got.second;
    }
}

// A read that has not the memory for the cells of its range fails with that reason: a sheet
// of a million cells of text in the range (one cell written over and over), read with 16 MiB to
// spare. (The sanitizer's allocator ends the process where memory runs out, rather than fail
// the call.)
TEST(SpreadsheetLink, LackOfMemoryIsTheReason) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not fail a call";
#endif
    Dir d;
    const std::string path = d.path + "/many.xlsx";
    std::string cells;
    for (int k = 0; k < 1000; ++k) cells += R"(<c r="F1" t="inlineStr"><is><t>)" + std::string(100, 'x') + "</t></is></c>";
    const Raw sheet = repeated(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                               R"(<sheetData><row r="1">)",
                               cells, 1000, "</row></sheetData></worksheet>");
    ASSERT_TRUE(package(path, {{"xl/workbook.xml", WORKBOOK}, {"xl/_rels/workbook.xml.rels", RELS}},
                        {{"xl/worksheets/sheet1.xml", &sheet}}));
    EXPECT_EQ(bounded([&] {
        auto got = members(path, "Out");
        return got.first == 4 && got.second == "not enough memory";
    }, 16ull << 20), 0);
}
