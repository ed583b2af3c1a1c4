// Database link over unixODBC. Table and column names from a model are matched against the
// data source's catalogue and sent as quoted identifiers; values travel as bound parameters, so
// nothing a model writes becomes SQL text. The password is passed to the driver only.
// Writes are gathered and carried out by ODBCCOMMIT in one transaction, whole rows at a time.
#include "tavrdb2.h"
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// One column of a write waiting for ODBCCOMMIT: numbers or texts, one per row.
struct PENDCOL {
    std::string name;   // catalogue spelling
    bool number = false;
    std::vector<double> values;
    std::vector<std::string> texts;
};

// The columns waiting to be written to one table.
struct PENDING {
    std::string table;
    size_t rows = 0;
    std::vector<PENDCOL> cols;
};

struct DBLINK {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    std::string dbms;    // the DBMS name the driver reports
    std::string quote;   // identifier quote character
    std::vector<PENDING> pending;
};

// Thrown inside the link with the text for the caller's message.
struct DBFAIL {
    std::string text;
};

// Milliseconds that the driver waits for a locked database (at the connection and at each
// statement) before it reports the lock as a failure, where the data source names no wait.
constexpr int LOCKWAIT_MS = 3000;

// plain - a value that stands in a connection string as it is: no separator, brace or equals
// sign, no control character, no blank at either end; empty only when allowed.
bool plain(const std::string& v, bool empty) {
    if (v.empty()) return empty;
    if (v.front() == ' ' || v.back() == ' ' || v.find_first_of(";{}=") != std::string::npos) return false;
    return std::none_of(v.begin(), v.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

// setmsg - a text into the 132-character blank-padded message field.
void setmsg(char* msg, const std::string& text) {
    if (!msg) return;
    std::memset(msg, ' ', DBMSGW);
    std::memcpy(msg, text.data(), std::min<size_t>(text.size(), DBMSGW));
}

// diag - the driver's first diagnostic text of a handle.
std::string diag(SQLSMALLINT type, SQLHANDLE h) {
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len)))
        return "ODBC call failed";
    return reinterpret_cast<char*>(text);
}

DBLINK* link(intptr_t* handle) { return handle && *handle ? reinterpret_cast<DBLINK*>(*handle) : nullptr; }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A statement handle freed on every way out.
struct STMT {
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit STMT(DBLINK& l) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, l.dbc, &h))) throw DBFAIL{diag(SQL_HANDLE_DBC, l.dbc)};
    }
    ~STMT() { if (h != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h); }
    void check(SQLRETURN r) const {
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) throw DBFAIL{diag(SQL_HANDLE_STMT, h)};
    }
    // fetch - the next row; false after the last one, a failure (a lock, say) thrown.
    bool fetch() const {
        const SQLRETURN r = SQLFetch(h);
        check(r);
        return r != SQL_NO_DATA;
    }
};

// text - column c of the current row as text; false when it is NULL.
bool text(const STMT& s, SQLUSMALLINT c, std::string& out) {
    out.clear();
    char buf[256];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN r = SQLGetData(s.h, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        if (r == SQL_NO_DATA) break;
        s.check(r);
        if (ind == SQL_NULL_DATA) return false;
        if (r == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))) {
            out.append(buf, sizeof buf - 1);
            continue;
        }
        out.append(buf, static_cast<size_t>(ind));
        break;
    }
    return true;
}

// names - the NUL-separated list ended by an empty name.
std::vector<std::string> names(const char* list) {
    std::vector<std::string> v;
    if (!list) return v;
    while (*list) {
        v.emplace_back(list);
        list += v.back().size() + 1;
    }
    return v;
}

// ident - a catalogue name as a quoted identifier.
std::string ident(const DBLINK& l, const std::string& name) {
    if (l.quote.empty() || l.quote == " ") return name;
    std::string q = l.quote;
    for (char c : name) {
        q += c;
        if (std::string(1, c) == l.quote) q += c;
    }
    return q + l.quote;
}

// A table of the catalogue and the columns a statement uses, in catalogue spelling.
struct TABREF {
    std::string table;
    std::vector<std::string> cols;
    std::string first;   // the table's first column
};

bool sqlite(const DBLINK& l) { return upper(l.dbms).find("SQLITE") != std::string::npos; }

// resolve - finds the table and columns in the catalogue (names compared without regard to case).
TABREF resolve(DBLINK& l, const char* table, const char* cols) {
    TABREF t;
    std::string want = table ? table : "";
    if (sqlite(l)) {
        // The SQLite driver's catalogue calls show a locked database as an empty one: a read of
        // its schema reports the lock with the driver's own text.
        std::string probe = "SELECT 1 FROM sqlite_master LIMIT 1";
        STMT s(l);
        s.check(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(probe.data()), SQL_NTS));
        s.fetch();
    }
    {
        STMT s(l);
        s.check(SQLTables(s.h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
        std::string nm;
        while (s.fetch()) {
            if (text(s, 3, nm) && upper(nm) == upper(want)) {
                std::string type;
                text(s, 4, type);
                type = upper(type);
                if (type == "TABLE" || type == "VIEW" || type.empty()) {
                    t.table = nm;
                    break;
                }
            }
        }
    }
    if (t.table.empty()) throw DBFAIL{"Table not found: " + want};
    std::vector<std::pair<int, std::string>> have;
    {
        STMT s(l);
        s.check(SQLColumns(s.h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.table.data()),
                           static_cast<SQLSMALLINT>(t.table.size()), nullptr, 0));
        std::string tab, col, pos;
        while (s.fetch()) {
            if (!text(s, 3, tab) || tab != t.table || !text(s, 4, col)) continue;
            text(s, 17, pos);
            have.emplace_back(pos.empty() ? static_cast<int>(have.size()) + 1 : std::atoi(pos.c_str()), col);
        }
    }
    std::sort(have.begin(), have.end());
    if (!have.empty()) t.first = have.front().second;
    for (const std::string& c : names(cols)) {
        auto it = std::find_if(have.begin(), have.end(), [&](const auto& h) { return upper(h.second) == upper(c); });
        if (it == have.end()) throw DBFAIL{"Column " + c + " not found in table " + t.table};
        t.cols.push_back(it->second);
    }
    if (t.cols.empty()) throw DBFAIL{"No columns named for table " + t.table};
    return t;
}

// The columns that keep a table's rows in a stable order: the driver's row id where the table
// has one, else the primary key, else (for reading only) the first column.
struct ROWKEY {
    std::vector<std::string> exprs;   // ready for SQL text
    bool unique = true;               // one row per key: rows can be updated by it
    bool tid = false;                 // a PostgreSQL ctid, compared as ::tid
};

// prepares - the statement compiles on this connection.
bool prepares(DBLINK& l, std::string sql) {
    STMT s(l);
    return SQL_SUCCEEDED(SQLPrepare(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
}

ROWKEY rowkey(DBLINK& l, TABREF t) {
    ROWKEY k;
    const std::string id = sqlite(l)                                          ? "rowid"
                           : upper(l.dbms).find("POSTGRES") != std::string::npos ? "ctid"
                                                                                 : "";
    // a SQLite table WITHOUT ROWID has none
    if (!id.empty() && prepares(l, "SELECT " + id + " FROM " + ident(l, t.table))) {
        k.exprs.push_back(id);
        k.tid = id == "ctid";
        return k;
    }
    std::vector<std::pair<int, std::string>> pk;
    {
        STMT s(l);
        if (SQL_SUCCEEDED(SQLPrimaryKeys(s.h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.table.data()),
                                         static_cast<SQLSMALLINT>(t.table.size())))) {
            std::string col, seq;
            while (s.fetch())
                if (text(s, 4, col) && text(s, 5, seq)) pk.emplace_back(std::atoi(seq.c_str()), col);
        }
    }
    std::sort(pk.begin(), pk.end());
    for (const auto& c : pk) k.exprs.push_back(ident(l, c.second));
    if (k.exprs.empty()) {
        k.exprs.push_back(ident(l, t.first));
        k.unique = false;
    }
    return k;
}

std::string orderby(const ROWKEY& k) {
    std::string o = " ORDER BY ";
    for (size_t i = 0; i < k.exprs.size(); ++i) o += (i ? ", " : "") + k.exprs[i];
    return o;
}

// select - the columns of every record, in the table's stable order.
std::vector<std::vector<std::string>> select(DBLINK& l, const TABREF& t, std::vector<bool>& nulls) {
    std::string sql = "SELECT ";
    for (size_t k = 0; k < t.cols.size(); ++k) sql += (k ? ", " : "") + ident(l, t.cols[k]);
    sql += " FROM " + ident(l, t.table) + orderby(rowkey(l, t));
    STMT s(l);
    s.check(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
    std::vector<std::vector<std::string>> rows;
    nulls.clear();
    while (s.fetch()) {
        rows.emplace_back(t.cols.size());
        for (size_t k = 0; k < t.cols.size(); ++k) {
            bool ok = text(s, static_cast<SQLUSMALLINT>(k + 1), rows.back()[k]);
            nulls.push_back(!ok);
        }
    }
    return rows;
}

// cellnum - a value cell as a finite number ("C" form); fails naming the table and column, as
// for a text that is no number, for a value beyond the doubles or an infinity that the column
// holds.
double cellnum(const TABREF& t, size_t k, const std::string& cell, bool null) {
    if (null) throw DBFAIL{"NULL value in table " + t.table + ", column " + t.cols[k]};
    const char* b = cell.data();
    const char* e = b + cell.size();
    while (b < e && std::isspace(static_cast<unsigned char>(*b))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
    if (b < e && *b == '+') ++b;
    double v = 0;
    auto res = std::from_chars(b, e, v);
    if (b == e || res.ec != std::errc() || res.ptr != e || !std::isfinite(v))
        throw DBFAIL{"Non-numeric value in table " + t.table + ", column " + t.cols[k] + ": " + cell.substr(0, 40)};
    return v;
}

// run - one link operation: failures become status 1 and the message.
template <class F>
void run(intptr_t* handle, int32_t* status, char* msg, F f) {
    if (status) *status = 0;
    setmsg(msg, "");
    DBLINK* l = link(handle);
    try {
        if (!l || !l->connected) throw DBFAIL{"No database connection."};
        f(*l);
    } catch (const DBFAIL& e) {
        if (status) *status = 1;
        setmsg(msg, e.text);
        if (l) l->pending.clear();   // a failed export writes nothing
    }
}

// queue - the columns of one put, kept for ODBCCOMMIT with the other columns of the same table.
void queue(DBLINK& l, const TABREF& t, size_t rows, std::vector<PENDCOL> cols) {
    auto it = std::find_if(l.pending.begin(), l.pending.end(), [&](const PENDING& p) { return p.table == t.table; });
    if (it == l.pending.end()) {
        l.pending.push_back(PENDING{t.table, rows, {}});
        it = l.pending.end() - 1;
    }
    if (it->rows != rows)
        throw DBFAIL{"Columns of " + std::to_string(it->rows) + " and " + std::to_string(rows) + " rows for table " +
                     t.table};
    for (PENDCOL& c : cols) {
        if (std::any_of(it->cols.begin(), it->cols.end(), [&](const PENDCOL& o) { return o.name == c.name; }))
            throw DBFAIL{"Column " + c.name + " written twice in table " + t.table};
        it->cols.push_back(std::move(c));
    }
}

// write - the rows of one table: an empty table gets whole new rows; a table with exactly as
// many rows has them updated in its stable order; anything else is refused.
void write(DBLINK& l, const PENDING& w) {
    TABREF t;
    t.table = w.table;
    for (const PENDCOL& c : w.cols) t.cols.push_back(c.name);
    size_t have = 0;
    {
        std::string sql = "SELECT COUNT(*) FROM " + ident(l, t.table);
        STMT s(l);
        s.check(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
        std::string n;
        if (s.fetch() && text(s, 1, n)) have = static_cast<size_t>(std::atoll(n.c_str()));
    }
    const size_t nc = w.cols.size();
    std::vector<std::vector<std::string>> keys;   // the key values of each row, in order
    std::string sql;
    if (have == 0) {
        sql = "INSERT INTO " + ident(l, t.table) + " (";
        for (size_t k = 0; k < nc; ++k) sql += (k ? ", " : "") + ident(l, t.cols[k]);
        sql += ") VALUES (";
        for (size_t k = 0; k < nc; ++k) sql += k ? ", ?" : "?";
        sql += ")";
    } else if (have == w.rows) {
        t.first = t.cols.front();
        ROWKEY key = rowkey(l, t);
        if (!key.unique)
            throw DBFAIL{"Table " + t.table + " is not empty and its rows have no stable order for an update"};
        std::string q = "SELECT ";
        for (size_t i = 0; i < key.exprs.size(); ++i) q += (i ? ", " : "") + key.exprs[i];
        q += " FROM " + ident(l, t.table) + orderby(key);
        STMT s(l);
        s.check(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS));
        while (s.fetch()) {
            keys.emplace_back(key.exprs.size());
            for (size_t i = 0; i < key.exprs.size(); ++i) text(s, static_cast<SQLUSMALLINT>(i + 1), keys.back()[i]);
        }
        sql = "UPDATE " + ident(l, t.table) + " SET ";
        for (size_t k = 0; k < nc; ++k) sql += (k ? ", " : "") + ident(l, t.cols[k]) + " = ?";
        for (size_t i = 0; i < key.exprs.size(); ++i)
            sql += (i ? " AND " : " WHERE ") + key.exprs[i] + " = ?" + (key.tid ? "::tid" : "");
    } else {
        throw DBFAIL{"Table " + t.table + " holds " + std::to_string(have) + " rows, not " + std::to_string(w.rows)};
    }
    STMT s(l);
    s.check(SQLPrepare(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
    std::vector<SQLLEN> len(nc);
    std::vector<SQLLEN> klen(keys.empty() ? 0 : keys.front().size());
    for (size_t r = 0; r < w.rows; ++r) {
        for (size_t k = 0; k < nc; ++k) {
            const PENDCOL& c = w.cols[k];
            const auto n = static_cast<SQLUSMALLINT>(k + 1);
            if (c.number) {
                s.check(SQLBindParameter(s.h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                         const_cast<double*>(&c.values[r]), 0, nullptr));
            } else {
                len[k] = static_cast<SQLLEN>(c.texts[r].size());
                s.check(SQLBindParameter(s.h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                         std::max<size_t>(c.texts[r].size(), 1), 0,
                                         const_cast<char*>(c.texts[r].data()), 0, &len[k]));
            }
        }
        for (size_t i = 0; i < klen.size(); ++i) {
            klen[i] = static_cast<SQLLEN>(keys[r][i].size());
            s.check(SQLBindParameter(s.h, static_cast<SQLUSMALLINT>(nc + 1 + i), SQL_PARAM_INPUT, SQL_C_CHAR,
                                     SQL_VARCHAR, std::max<size_t>(keys[r][i].size(), 1), 0, keys[r][i].data(), 0,
                                     &klen[i]));
        }
        s.check(SQLExecute(s.h));
        SQLFreeStmt(s.h, SQL_CLOSE);
    }
}

// autocommit - the connection's autocommit mode.
void autocommit(DBLINK& l, bool on) {
    SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

// commit - every waiting write in one transaction: all of it, or (rolled back) nothing.
void commit(DBLINK& l) {
    std::vector<PENDING> work;
    work.swap(l.pending);
    autocommit(l, false);
    try {
        for (const PENDING& w : work) write(l, w);
        if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_COMMIT))) throw DBFAIL{diag(SQL_HANDLE_DBC, l.dbc)};
    } catch (...) {
        SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK);
        autocommit(l, true);
        throw;
    }
    autocommit(l, true);
}

}  // namespace

extern "C" {

void ODBCINIT(intptr_t* handle) {
    if (!handle) return;
    *handle = 0;
    auto* l = new (std::nothrow) DBLINK;
    if (!l) return;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &l->env)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(l->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, l->env, &l->dbc))) {
        if (l->env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, l->env);
        delete l;
        return;
    }
    *handle = reinterpret_cast<intptr_t>(l);
}

void ODBCDSRC(intptr_t* handle, const char* dsn, const char* uid, const char* pwd, int32_t* status, char* msg) {
    if (status) *status = 0;
    setmsg(msg, "");
    DBLINK* l = link(handle);
    if (!l) {
        if (status) *status = 1;
        setmsg(msg, "Could not initialize database object.");
        return;
    }
    if (l->connected) {
        SQLDisconnect(l->dbc);
        l->connected = false;
    }
    l->pending.clear();
    std::string d = dsn ? dsn : "", u = uid ? uid : "";
    auto arg = [](std::string& s) { return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data()); };
    std::string p = pwd ? pwd : "";
    SQLRETURN r;
    if (plain(d, false) && plain(u, true) && plain(p, true)) {
        // the same data source, user and password, with a bounded wait for a locked database
        // unless the data source sets a wait of its own
        char own[32] = {};
        SQLGetPrivateProfileString(d.c_str(), "Timeout", "", own, sizeof own, "odbc.ini");
        std::string c = "DSN=" + d;
        if (!own[0]) c += ";Timeout=" + std::to_string(LOCKWAIT_MS);
        if (!u.empty()) c += ";UID=" + u;
        if (!p.empty()) c += ";PWD=" + p;
        SQLSMALLINT n = 0;
        r = SQLDriverConnect(l->dbc, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), static_cast<SQLSMALLINT>(c.size()),
                             nullptr, 0, &n, SQL_DRIVER_NOPROMPT);
        std::fill(c.begin(), c.end(), '\0');
    } else {
        r = SQLConnect(l->dbc, arg(d), static_cast<SQLSMALLINT>(d.size()), arg(u), static_cast<SQLSMALLINT>(u.size()),
                       arg(p), static_cast<SQLSMALLINT>(p.size()));
    }
    std::fill(p.begin(), p.end(), '\0');
    if (!SQL_SUCCEEDED(r)) {
        if (status) *status = 1;
        setmsg(msg, diag(SQL_HANDLE_DBC, l->dbc));
        return;
    }
    l->connected = true;
    char buf[128] = {};
    SQLSMALLINT n = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(l->dbc, SQL_DBMS_NAME, buf, sizeof buf, &n))) l->dbms = buf;
    std::memset(buf, 0, sizeof buf);
    if (SQL_SUCCEEDED(SQLGetInfo(l->dbc, SQL_IDENTIFIER_QUOTE_CHAR, buf, sizeof buf, &n))) l->quote = buf;
    else l->quote = "\"";
}

void ODBCGETS(intptr_t* handle, char* out, const int32_t* cap, const int32_t* width, const char* table,
              const char* cols, int32_t* delivered, int32_t* needed, int32_t* further, const char*, const char*,
              int32_t* status, char* msg) {
    *delivered = 0;
    *needed = 0;
    if (further) *further = 0;
    run(handle, status, msg, [&](DBLINK& l) {
        TABREF t = resolve(l, table, cols);
        std::vector<bool> nulls;
        auto rows = select(l, t, nulls);
        const int32_t w = *width;
        *needed = static_cast<int32_t>(rows.size() * t.cols.size());
        int32_t k = 0;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < t.cols.size(); ++c, ++k) {
                if (nulls[static_cast<size_t>(k)]) throw DBFAIL{"NULL name in table " + t.table + ", column " + t.cols[c]};
                if (rows[r][c].size() > static_cast<size_t>(w))
                    throw DBFAIL{"Name longer than " + std::to_string(w) + " characters in table " + t.table +
                                 ", column " + t.cols[c] + ": " + rows[r][c].substr(0, 40)};
                if (k >= *cap) continue;
                char* p = out + static_cast<size_t>(k) * w;
                std::memset(p, ' ', static_cast<size_t>(w));
                std::memcpy(p, rows[r][c].data(), std::min<size_t>(rows[r][c].size(), static_cast<size_t>(w)));
            }
        *delivered = std::min(*needed, *cap);
    });
}

void ODBCGETD(intptr_t* handle, double* out, const int32_t* cap, const char* table, const char* cols,
              int32_t* delivered, int32_t* needed, int32_t* further, const char*, const char*, int32_t* status,
              char* msg) {
    *delivered = 0;
    *needed = 0;
    if (further) *further = 0;
    run(handle, status, msg, [&](DBLINK& l) {
        TABREF t = resolve(l, table, cols);
        std::vector<bool> nulls;
        auto rows = select(l, t, nulls);
        *needed = static_cast<int32_t>(rows.size() * t.cols.size());
        int32_t k = 0;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < t.cols.size(); ++c, ++k) {
                double v = cellnum(t, c, rows[r][c], nulls[static_cast<size_t>(k)]);
                if (k < *cap) out[k] = v;
            }
        *delivered = std::min(*needed, *cap);
    });
}

void ODBCPUTD(intptr_t* handle, const double* values, const int32_t* count, const char* table, const char* cols,
              int32_t* reserved, int32_t* written, const char*, const char*, int32_t* status, char* msg) {
    *written = 0;
    if (reserved) *reserved = 0;
    run(handle, status, msg, [&](DBLINK& l) {
        TABREF t = resolve(l, table, cols);
        const size_t nc = t.cols.size();
        if (*count < 0 || static_cast<size_t>(*count) % nc != 0)
            throw DBFAIL{"Values do not fill the columns of table " + t.table};
        const size_t rows = static_cast<size_t>(*count) / nc;
        std::vector<PENDCOL> pc(nc);
        for (size_t k = 0; k < nc; ++k) {
            pc[k].name = t.cols[k];
            pc[k].number = true;
            for (size_t r = 0; r < rows; ++r) pc[k].values.push_back(values[r * nc + k]);
        }
        queue(l, t, rows, std::move(pc));
        *written = *count;
    });
}

void ODBCPUTS(intptr_t* handle, const char* texts, const int32_t* count, const int32_t* width, const char* table,
              const char* cols, int32_t* reserved, int32_t* written, const char*, const char*, int32_t* status,
              char* msg) {
    *written = 0;
    if (reserved) *reserved = 0;
    run(handle, status, msg, [&](DBLINK& l) {
        TABREF t = resolve(l, table, cols);
        const size_t nc = t.cols.size();
        const size_t w = static_cast<size_t>(*width);
        if (*count < 0 || static_cast<size_t>(*count) % nc != 0)
            throw DBFAIL{"Texts do not fill the columns of table " + t.table};
        const size_t rows = static_cast<size_t>(*count) / nc;
        std::vector<PENDCOL> pc(nc);
        for (size_t k = 0; k < nc; ++k) {
            pc[k].name = t.cols[k];
            for (size_t r = 0; r < rows; ++r) {
                std::string s(texts + (r * nc + k) * w, w);
                while (!s.empty() && s.back() == ' ') s.pop_back();
                pc[k].texts.push_back(std::move(s));
            }
        }
        queue(l, t, rows, std::move(pc));
        *written = *count;
    });
}

void ODBCCOMMIT(intptr_t* handle, int32_t* status, char* msg) {
    run(handle, status, msg, commit);
}

void ODBCEND(intptr_t* handle) {
    DBLINK* l = link(handle);
    if (!l) return;
    if (l->connected) SQLDisconnect(l->dbc);
    if (l->dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, l->dbc);
    if (l->env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, l->env);
    delete l;
    *handle = 0;
}

}  // extern "C"
