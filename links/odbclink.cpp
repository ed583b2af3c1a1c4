// Database link over unixODBC. Table and column names from a model are matched against the
// data source's catalogue and sent as quoted identifiers; values travel as bound parameters, so
// nothing a model writes becomes SQL text. The password is passed to the driver only.
#include "tavrdb2.h"
#include <sql.h>
#include <sqlext.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

struct DBLINK {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    std::string dbms;    // the DBMS name the driver reports
    std::string quote;   // identifier quote character
};

// Thrown inside the link with the text for the caller's message.
struct DBFAIL {
    std::string text;
};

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

// resolve - finds the table and columns in the catalogue (names compared without regard to case).
TABREF resolve(DBLINK& l, const char* table, const char* cols) {
    TABREF t;
    std::string want = table ? table : "";
    {
        STMT s(l);
        s.check(SQLTables(s.h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
        std::string nm;
        while (SQL_SUCCEEDED(SQLFetch(s.h))) {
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
        while (SQL_SUCCEEDED(SQLFetch(s.h))) {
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

// rowkey - the driver's row id that keeps the rows in a stable order, or empty.
std::string rowkey(const DBLINK& l) {
    std::string d = upper(l.dbms);
    if (d.find("SQLITE") != std::string::npos) return "rowid";
    if (d.find("POSTGRES") != std::string::npos) return "ctid";
    return "";
}

// select - the columns of every record, in the table's stable order.
std::vector<std::vector<std::string>> select(DBLINK& l, const TABREF& t, std::vector<bool>& nulls) {
    std::string sql = "SELECT ";
    for (size_t k = 0; k < t.cols.size(); ++k) sql += (k ? ", " : "") + ident(l, t.cols[k]);
    sql += " FROM " + ident(l, t.table);
    std::string key = rowkey(l);
    sql += " ORDER BY " + (key.empty() ? ident(l, t.first) : key);
    STMT s(l);
    s.check(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
    std::vector<std::vector<std::string>> rows;
    nulls.clear();
    for (;;) {
        SQLRETURN r = SQLFetch(s.h);
        if (r == SQL_NO_DATA) break;
        s.check(r);
        rows.emplace_back(t.cols.size());
        for (size_t k = 0; k < t.cols.size(); ++k) {
            bool ok = text(s, static_cast<SQLUSMALLINT>(k + 1), rows.back()[k]);
            nulls.push_back(!ok);
        }
    }
    return rows;
}

// cellnum - a value cell as a number ("C" form); fails naming the table and column.
double cellnum(const TABREF& t, size_t k, const std::string& cell, bool null) {
    if (null) throw DBFAIL{"NULL value in table " + t.table + ", column " + t.cols[k]};
    const char* b = cell.data();
    const char* e = b + cell.size();
    while (b < e && std::isspace(static_cast<unsigned char>(*b))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
    if (b < e && *b == '+') ++b;
    double v = 0;
    auto res = std::from_chars(b, e, v);
    if (b == e || res.ec != std::errc() || res.ptr != e)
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
    }
}

// put - writes rows of cells (one bound parameter each): an empty table gets new rows; a table
// with exactly as many rows has them updated in its stable order; anything else is refused.
void put(DBLINK& l, const TABREF& t, size_t nrows, const std::function<void(SQLHSTMT, size_t, size_t)>& bind) {
    const size_t nc = t.cols.size();
    size_t have = 0;
    {
        std::string sql = "SELECT COUNT(*) FROM " + ident(l, t.table);
        STMT s(l);
        s.check(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
        std::string n;
        if (SQL_SUCCEEDED(SQLFetch(s.h)) && text(s, 1, n)) have = static_cast<size_t>(std::atoll(n.c_str()));
    }
    std::vector<std::string> keys;
    std::string sql;
    if (have == 0) {
        sql = "INSERT INTO " + ident(l, t.table) + " (";
        for (size_t k = 0; k < nc; ++k) sql += (k ? ", " : "") + ident(l, t.cols[k]);
        sql += ") VALUES (";
        for (size_t k = 0; k < nc; ++k) sql += k ? ", ?" : "?";
        sql += ")";
    } else if (have == nrows) {
        std::string key = rowkey(l);
        if (key.empty())
            throw DBFAIL{"Table " + t.table + " is not empty and its rows have no stable order for an update"};
        std::string q = "SELECT " + key + " FROM " + ident(l, t.table) + " ORDER BY " + key;
        STMT s(l);
        s.check(SQLExecDirect(s.h, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS));
        std::string v;
        while (SQL_SUCCEEDED(SQLFetch(s.h)) && text(s, 1, v)) keys.push_back(v);
        sql = "UPDATE " + ident(l, t.table) + " SET ";
        for (size_t k = 0; k < nc; ++k) sql += (k ? ", " : "") + ident(l, t.cols[k]) + " = ?";
        sql += " WHERE " + key + " = ?";
        if (key == "ctid") sql += "::tid";
    } else {
        throw DBFAIL{"Table " + t.table + " holds " + std::to_string(have) + " rows, not " + std::to_string(nrows)};
    }
    SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    try {
        STMT s(l);
        s.check(SQLPrepare(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
        for (size_t r = 0; r < nrows; ++r) {
            bind(s.h, r, nc);
            SQLLEN kl = SQL_NTS;
            if (!keys.empty())
                s.check(SQLBindParameter(s.h, static_cast<SQLUSMALLINT>(nc + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                         SQL_VARCHAR, 64, 0, keys[r].data(), 0, &kl));
            s.check(SQLExecute(s.h));
            SQLFreeStmt(s.h, SQL_CLOSE);
        }
    } catch (...) {
        SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK);
        SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        throw;
    }
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_COMMIT))) {
        std::string e = diag(SQL_HANDLE_DBC, l.dbc);
        SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK);
        SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        throw DBFAIL{e};
    }
    SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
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
    std::string d = dsn ? dsn : "", u = uid ? uid : "";
    auto arg = [](std::string& s) { return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data()); };
    std::string p = pwd ? pwd : "";
    SQLRETURN r = SQLConnect(l->dbc, arg(d), static_cast<SQLSMALLINT>(d.size()), arg(u),
                             static_cast<SQLSMALLINT>(u.size()), arg(p), static_cast<SQLSMALLINT>(p.size()));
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
        std::vector<double> cell(nc);
        put(l, t, static_cast<size_t>(*count) / nc, [&](SQLHSTMT h, size_t r, size_t n) {
            for (size_t k = 0; k < n; ++k) {
                cell[k] = values[r * n + k];
                SQLRETURN rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, SQL_C_DOUBLE,
                                                SQL_DOUBLE, 15, 0, &cell[k], 0, nullptr);
                if (!SQL_SUCCEEDED(rc)) throw DBFAIL{diag(SQL_HANDLE_STMT, h)};
            }
        });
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
        std::vector<std::string> cell(nc);
        std::vector<SQLLEN> len(nc);
        put(l, t, static_cast<size_t>(*count) / nc, [&](SQLHSTMT h, size_t r, size_t n) {
            for (size_t k = 0; k < n; ++k) {
                std::string s(texts + (r * n + k) * w, w);
                while (!s.empty() && s.back() == ' ') s.pop_back();
                cell[k] = s;
                len[k] = static_cast<SQLLEN>(s.size());
                SQLRETURN rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                                SQL_VARCHAR, w, 0, cell[k].data(), 0, &len[k]);
                if (!SQL_SUCCEEDED(rc)) throw DBFAIL{diag(SQL_HANDLE_STMT, h)};
            }
        });
        *written = *count;
    });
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
