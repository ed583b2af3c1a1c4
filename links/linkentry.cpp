// linkentry.cpp - the link module's table of entry points.
#include "linkmodule.h"

// Exported with C linkage and default visibility so that the loader in linkload.cpp can find it by
// name with dlsym.
extern "C" __attribute__((visibility("default"))) const LinkModule* tavroLinkModule() {
  // Entries fill the fields in declaration order, so this list must follow LinkModule's layout;
  // the leading size lets the loader refuse a table built from other headers.
  static const LinkModule table{sizeof(LinkModule), ODBCINIT, ODBCDSRC, ODBCGETS, ODBCGETD,
                                ODBCPUTD, ODBCPUTS, ODBCCOMMIT, ODBCEND, XLXINIT, XLXOPENFILE,
                                XLXGETNAMEOFACTIVEWORKBOOK, XLXGETNAMES2, XLXREADTEXTRANGE,
                                XLXGETSETMEMBERS, XLXPUTSETMEMBERS, XLXRANGEREAD, XLXEXPORT2, XLXSTOP,
                                XLXEXIT, XLXDROP, XLXREASON};
  // The table is static, so the pointer stays valid for the life of the program.
  return &table;
}
