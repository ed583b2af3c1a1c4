// The links as a module of their own: the database link (unixODBC) and the spreadsheet link
// (minizip, pugixml) with the libraries they pull in are loaded the first time a model uses a
// link, not with the engine on every run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tavrdb2.h"
#include "tavrxl2.h"

// The module's entry points. A module built from other headers shows another size and is
// refused.
struct LinkModule {
  size_t size;
  decltype(&ODBCINIT) odbcInit;
  decltype(&ODBCDSRC) odbcDsrc;
  decltype(&ODBCGETS) odbcGets;
  decltype(&ODBCGETD) odbcGetd;
  decltype(&ODBCPUTD) odbcPutd;
  decltype(&ODBCPUTS) odbcPuts;
  decltype(&ODBCCOMMIT) odbcCommit;
  decltype(&ODBCEND) odbcEnd;
  decltype(&XLXINIT) xlxInit;
  decltype(&XLXOPENFILE) xlxOpenFile;
  decltype(&XLXGETNAMEOFACTIVEWORKBOOK) xlxActive;
  decltype(&XLXGETNAMES2) xlxNames;
  decltype(&XLXREADTEXTRANGE) xlxReadText;
  decltype(&XLXGETSETMEMBERS) xlxGetMembers;
  decltype(&XLXPUTSETMEMBERS) xlxPutMembers;
  decltype(&XLXRANGEREAD) xlxRangeRead;
  decltype(&XLXEXPORT2) xlxExport;
  decltype(&XLXSTOP) xlxStop;
  decltype(&XLXEXIT) xlxExit;
  decltype(&XLXDROP) xlxDrop;
  decltype(&XLXREASON) xlxReason;
};

// The module's one exported symbol: its table of entry points.
extern "C" const LinkModule* tavroLinkModule();

// The module's file name, looked for beside the engine library that loads it.
constexpr const char* LINK_MODULE_FILE = "libtavro_links.so";
