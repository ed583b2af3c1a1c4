// The database link on an SQLite data source that another connection holds locked: the link
// waits the time the data source sets, then fails with the driver's text; once the lock is gone
// it reads.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "tavrdb2.h"

namespace {
namespace fs = std::filesystem;

// The lock wait of the data source "lockdb", far below the link's own.
constexpr int LOCKWAIT_MS = 200;

// A data source "lockdb" of its own (a private odbc.ini) and a second connection to it.
struct LockedSource {
    fs::path dir;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    LockedSource() {
        dir = fs::temp_directory_path() / ("odbclink" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "odbc.ini") << "[lockdb]\nDriver=SQLite3\nDatabase=" << (dir / "lock.db").string()
                                       << "\nTimeout=" << LOCKWAIT_MS << "\n";
        ::setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)"lockdb", SQL_NTS, nullptr, 0, nullptr, 0)));
        exec("CREATE TABLE T(A REAL)");
        exec("INSERT INTO T VALUES (4.5)");
    }
    ~LockedSource() {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        fs::remove_all(dir);
    }
    bool exec(const char* sql) {
        SQLHSTMT s = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
        const bool ok = SQL_SUCCEEDED(SQLExecDirect(s, (SQLCHAR*)sql, SQL_NTS));
        SQLFreeHandle(SQL_HANDLE_STMT, s);
        return ok;
    }
};

std::string text(const char* msg) {
    std::string t(msg, DBMSGW);
    return t.substr(0, t.find_last_not_of(' ') + 1);
}
}  // namespace

TEST(DatabaseLink, LockedDatabaseFailsAfterABoundedWait) {
    LockedSource src;
    ASSERT_TRUE(src.exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(src.exec("SELECT * FROM T"));
    intptr_t h = 0;
    ODBCINIT(&h);
    ASSERT_NE(h, 0);
    int32_t st = -1, got = 0, need = 0, further = 0, cap = 4;
    char msg[DBMSGW];
    double v[4] = {};
    const auto start = std::chrono::steady_clock::now();
    {
#if defined(__SANITIZE_ADDRESS__)
        // The SQLite driver keeps a few blocks of a statement that failed on a locked database
        // (its own, freed by nothing we can call); they are not the link's.
        __lsan::ScopedDisabler driver;
#endif
        ODBCDSRC(&h, "lockdb", "", "", &st, msg);
        if (st == 0) ODBCGETD(&h, v, &cap, "T", "A\0", &got, &need, &further, "", "", &st, msg);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(st, 1);
    EXPECT_NE(text(msg).find("locked"), std::string::npos) << text(msg);
    // the data source's own wait, not the link's 3 s nor the driver's 100 s
    EXPECT_LT(waited.count(), 2500);

    ASSERT_TRUE(src.exec("ROLLBACK"));
    ODBCGETD(&h, v, &cap, "T", "A\0", &got, &need, &further, "", "", &st, msg);
    EXPECT_EQ(st, 0) << text(msg);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(v[0], 4.5);
    ODBCEND(&h);
}
