// linkload.cpp - the links as the engine sees them: each call loads the link module on first use
// and goes on into it. Without the module no link object can be made, so a model's link fails
// with the message of a link that could not start; closing a link that was never made loads
// nothing.
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "linkmodule.h"
#include "modload.h"

namespace {

std::atomic<const LinkModule*> loaded{nullptr};   // the module's table, once it is loaded

// load - the module's table, from beside the library this code is part of; null when it cannot
// be loaded or was built from other headers.
const LinkModule* load() {
  void* h = openBeside(LINK_MODULE_FILE, reinterpret_cast<void*>(&load));
  if (!h) return nullptr;
  auto get = reinterpret_cast<const LinkModule* (*)()>(dlsym(h, "tavroLinkModule"));
  const LinkModule* t = get ? get() : nullptr;
  if (!t || t->size != sizeof(LinkModule)) return nullptr;
  loaded = t;
  return t;
}

const LinkModule* links() {
  static const LinkModule* const table = load();
  return table;
}

// noLink - the outcome of a database call without the module: what a call on a link that could
// not be made gives.
void noLink(int32_t* status, char* msg) {
  if (status) *status = 1;
  if (!msg) return;
  const char* text = "Could not initialize database object.";
  std::memset(msg, ' ', DBMSGW);
  std::memcpy(msg, text, std::min<size_t>(std::strlen(text), DBMSGW));
}

}  // namespace

extern "C" {

void ODBCINIT(intptr_t* handle) {
  if (const LinkModule* t = links()) t->odbcInit(handle);
  else if (handle) *handle = 0;
}

void ODBCDSRC(intptr_t* handle, const char* dsn, const char* uid, const char* pwd, int32_t* status,
              char* msg) {
  if (const LinkModule* t = links()) t->odbcDsrc(handle, dsn, uid, pwd, status, msg);
  else noLink(status, msg);
}

void ODBCGETS(intptr_t* handle, char* names, const int32_t* cap, const int32_t* width, const char* table,
              const char* cols, int32_t* delivered, int32_t* needed, int32_t* further, const char* e1,
              const char* e2, int32_t* status, char* msg) {
  if (const LinkModule* t = links())
    t->odbcGets(handle, names, cap, width, table, cols, delivered, needed, further, e1, e2, status, msg);
  else noLink(status, msg);
}

void ODBCGETD(intptr_t* handle, double* values, const int32_t* cap, const char* table, const char* cols,
              int32_t* delivered, int32_t* needed, int32_t* further, const char* e1, const char* e2,
              int32_t* status, char* msg) {
  if (const LinkModule* t = links())
    t->odbcGetd(handle, values, cap, table, cols, delivered, needed, further, e1, e2, status, msg);
  else noLink(status, msg);
}

void ODBCPUTD(intptr_t* handle, const double* values, const int32_t* count, const char* table,
              const char* cols, int32_t* reserved, int32_t* written, const char* e1, const char* e2,
              int32_t* status, char* msg) {
  if (const LinkModule* t = links())
    t->odbcPutd(handle, values, count, table, cols, reserved, written, e1, e2, status, msg);
  else noLink(status, msg);
}

void ODBCPUTS(intptr_t* handle, const char* texts, const int32_t* count, const int32_t* width,
              const char* table, const char* cols, int32_t* reserved, int32_t* written, const char* e1,
              const char* e2, int32_t* status, char* msg) {
  if (const LinkModule* t = links())
    t->odbcPuts(handle, texts, count, width, table, cols, reserved, written, e1, e2, status, msg);
  else noLink(status, msg);
}

void ODBCCOMMIT(intptr_t* handle, int32_t* status, char* msg) {
  if (const LinkModule* t = links()) t->odbcCommit(handle, status, msg);
  else noLink(status, msg);
}

void ODBCEND(intptr_t* handle) {
  if (!handle || !*handle) return;  // every model's generation closes a link it may not have
  if (const LinkModule* t = links()) t->odbcEnd(handle);
}

int32_t XLXINIT(intptr_t* link) {
  if (const LinkModule* t = links()) return t->xlxInit(link);
  if (link) *link = 0;
  return 0;
}

int32_t XLXOPENFILE(intptr_t* link, const char* name) {
  const LinkModule* t = links();
  return t ? t->xlxOpenFile(link, name) : 0;
}

int32_t XLXGETNAMEOFACTIVEWORKBOOK(intptr_t* link, char* buffer) {
  const LinkModule* t = links();
  return t ? t->xlxActive(link, buffer) : 0;
}

int32_t XLXGETNAMES2(intptr_t* link, char* buffer, int32_t* size, int32_t* count) {
  const LinkModule* t = links();
  return t ? t->xlxNames(link, buffer, size, count) : 0;
}

int32_t XLXREADTEXTRANGE(intptr_t* link, const char* range, int32_t* zero, const char** text) {
  const LinkModule* t = links();
  return t ? t->xlxReadText(link, range, zero, text) : 0;
}

void XLXGETSETMEMBERS(intptr_t* link, const char* range, char* texts, const int32_t* cap, const int32_t* width,
                      int32_t* count, int32_t* status) {
  if (const LinkModule* t = links()) t->xlxGetMembers(link, range, texts, cap, width, count, status);
  else if (status) *status = 4;
}

void XLXPUTSETMEMBERS(intptr_t* link, const char* range, const char* texts, const int32_t* count,
                      const int32_t* width, int32_t* size, int32_t* status) {
  if (const LinkModule* t = links()) t->xlxPutMembers(link, range, texts, count, width, size, status);
  else if (status) *status = 4;
}

int32_t XLXRANGEREAD(intptr_t* link, const char* range, double* values, const int32_t* cap, int32_t* count,
                     int32_t* found, int32_t* more) {
  const LinkModule* t = links();
  return t ? t->xlxRangeRead(link, range, values, cap, count, found, more) : 0;
}

int32_t XLXEXPORT2(intptr_t* link, const int32_t* nranges, const char* names, const int32_t* ends,
                   const double* values, const int32_t* starts, int32_t* found, int32_t* mismatches,
                   int32_t* transferred) {
  const LinkModule* t = links();
  return t ? t->xlxExport(link, nranges, names, ends, values, starts, found, mismatches, transferred) : 0;
}

int32_t XLXREASON(intptr_t* link, char* buffer, const int32_t* cap) {
  const LinkModule* t = links();
  return t ? t->xlxReason(link, buffer, cap) : 0;
}

void XLXSTOP(intptr_t* link, int32_t (*ask)(void*), void* data) {
  if (const LinkModule* t = links()) t->xlxStop(link, ask, data);
}

void XLXEXIT(intptr_t* link) {
  if (!link || !*link) return;
  if (const LinkModule* t = links()) t->xlxExit(link);
}

// Only a module already loaded has files to drop: nothing is loaded in a signal handler.
void XLXDROP() {
  if (const LinkModule* t = loaded.load()) t->xlxDrop();
}

}  // extern "C"
