// Test helper: declares sets, members and conditions the way the SETS section does.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "testhost.h"
#include "set_tuples.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "model/modcod.h"
#include "model/names.h"
#include "compiler/reset.h"
#include "model/settab.h"
#include "compiler/tables_use.h"
#include "model/operands.h"

// Builds a bare model for set tests. CLRMOD clears it, then fixed-size blocks are given to index
// sets, children, condition code, attribute owners and derived members. Capacities are recorded
// wherever the model has a field for them.
struct SetsModel {
    testhost::Engine e;
    TVRTYPE& c;
    int32_t* wa;
    SetsModel() : c(*e.ctx), wa(e.wa) {
        int32_t err = 0;
        CLRMOD(wa, c, err);
        setblk(ELINT, 256, wa, c, c.HNDXST); c.NDXCAP = 256;
        setblk(ELINT, 256, wa, c, c.HKCHLD); c.KCHCAP = 256;
        setblk(ELINT, 1024, wa, c, c.HCNDCD); c.CNDCAP = 1024;
        setblk(ELINT, 64, wa, c, c.HIDOWN);
        setblk(ELINT, 256, wa, c, c.HNDRVL); c.NDRCAP = 256;
    }
    void put(int32_t h, int32_t i, int32_t v) { iput(wa, c, h, i, v); }
    // The new set's number is NSETS after its name is added. A primitive parent (dimension 0) adds
    // itself as an index set, while a derived parent copies its own index sets; every parent is
    // also listed as a child.
    int32_t declare(const std::string& name, const std::vector<int32_t>& parents,
                    const std::vector<std::string>& atts, const std::vector<int32_t>& cond) {
        int32_t err = 0;
        ADDNAM(wa, c, ksname(c), name.data(), static_cast<int32_t>(name.size()), err);
        int32_t s = c.NSETS;
        int32_t lx = LXSTUB(wa, c, s);
        for (int32_t p : parents) {
            int32_t d = setdim(wa, c, p);
            if (d == 0) put(c.HNDXST, ++c.NNDXST, p);
            else for (int32_t k = 0; k < d; ++k) put(c.HNDXST, ++c.NNDXST, NDXSTB(wa, c, LXSTUB(wa, c, p) + k));
            put(c.HKCHLD, ++c.NKCHLD, p);
        }
        (void)lx;
        // Each start table at s + 1 marks where set s's index sets, children, attributes and
        // condition words end, so they must be written after the appends.
        put(c.HLXSTU, s + 1, c.NNDXST + 1);
        put(c.HKCHST, s + 1, c.NKCHLD + 1);
        for (auto& a : atts) {
            ADDNAM(wa, c, kaname(c), a.data(), static_cast<int32_t>(a.size()), err);
            put(c.HIDOWN, c.NATTR, s);
        }
        put(c.HLASTU, s + 1, c.NATTR + 1);
        for (int32_t w : cond) put(c.HCNDCD, ++c.NCNDCD, w);
        put(c.HCNDST, s + 1, c.NCNDCD + 1);
        // A newly declared set has no members or generated entries yet.
        put(c.HKSMBL, s, -1); put(c.HKSGEN, s, 0);
        put(c.HINXNT, s, 0); put(c.HNNTRY, s, 0); put(c.HINANT, s, 0);
        return s;
    }
    // A primitive set has no parents or condition. INXNT keeps the name number of its first member
    // and NNTRY keeps the member count.
    int32_t prim(const std::string& name, const std::vector<std::string>& members,
                 const std::vector<std::string>& atts = {}) {
        int32_t s = declare(name, {}, atts, {});
        int32_t err = 0;
        for (auto& m : members) {
            ADDNAM(wa, c, kpname(c), m.data(), static_cast<int32_t>(m.size()), err);
            if (INXNTR(wa, c, s) == 0) put(c.HINXNT, s, c.NKPNAM);
        }
        put(c.HNNTRY, s, static_cast<int32_t>(members.size()));
        return s;
    }
    std::vector<int32_t> tuples(int32_t s) { return set_tuples(wa, c, s); }
};

// Condition code builders.
inline std::vector<int32_t> pushn(double v) {
    // The double's 8 bytes follow PUSHN as two words, in memory order.
    int32_t w[2]; std::memcpy(w, &v, 8);
    return {PUSHN, w[0], w[1]};
}
inline std::vector<int32_t> cat(std::initializer_list<std::vector<int32_t>> parts) {
    // Joins the code pieces in the order given.
    std::vector<int32_t> r;
    for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}
