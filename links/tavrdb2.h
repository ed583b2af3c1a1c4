// Database link: the engine's access to ODBC data sources for @ODBC input and output.
// Texts are NUL-terminated; messages are 132 characters, blank-padded. Column lists are
// NUL-separated names ended by an empty name. Names are 32-character blank-padded fields.
#pragma once
#include <cstdint>

constexpr int32_t DBMSGW = 132;

extern "C" {
// ODBCINIT - a new link object in *handle (0 when it could not be made).
void ODBCINIT(intptr_t* handle);
// ODBCDSRC - connects the link to the data source named dsn (a DSN, never a connection string).
void ODBCDSRC(intptr_t* handle, const char* dsn, const char* uid, const char* pwd, int32_t* status,
              char* msg);
// ODBCGETS - the names of the listed columns, record after record; needed gives the total.
void ODBCGETS(intptr_t* handle, char* names, const int32_t* cap, const int32_t* width, const char* table,
              const char* cols, int32_t* delivered, int32_t* needed, int32_t* further, const char* e1,
              const char* e2, int32_t* status, char* msg);
// ODBCGETD - the values of the listed columns, record after record.
void ODBCGETD(intptr_t* handle, double* values, const int32_t* cap, const char* table, const char* cols,
              int32_t* delivered, int32_t* needed, int32_t* further, const char* e1, const char* e2,
              int32_t* status, char* msg);
// ODBCPUTD - values for the listed columns, row by row, kept until ODBCCOMMIT writes them.
void ODBCPUTD(intptr_t* handle, const double* values, const int32_t* count, const char* table,
              const char* cols, int32_t* reserved, int32_t* written, const char* e1, const char* e2,
              int32_t* status, char* msg);
// ODBCPUTS - the same for 32-character texts.
void ODBCPUTS(intptr_t* handle, const char* texts, const int32_t* count, const int32_t* width,
              const char* table, const char* cols, int32_t* reserved, int32_t* written, const char* e1,
              const char* e2, int32_t* status, char* msg);
// ODBCCOMMIT - writes what the puts since the connection (or the last commit) gave, in one
// transaction: an empty table gets whole rows (the columns of every put to it side by side), a
// table of as many rows has them updated in its stable order; anything else fails. A failure
// rolls everything back; a failed put, like ODBCEND, drops what was waiting.
void ODBCCOMMIT(intptr_t* handle, int32_t* status, char* msg);
// ODBCEND - closes the connection and frees the link object; a handle of 0 does nothing.
void ODBCEND(intptr_t* handle);
}
