// Equality-variable matching and the block order of the matched equalities.
#include <gtest/gtest.h>
#include <vector>
#include "generator/stranl.h"

namespace {

using V = std::vector<int32_t>;

// A matching over equalities given as variable lists.
struct Matched { V match; int32_t count; };
// The equalities are laid out as 1-based lists: start gives each equality's offset into lists and
// len gives its length. For example, {{1},{1,2}} gives lists {1,1,2}, start {1,2} and len {1,2}.
// The zero sentinels are appended after m and ll are taken, so the counts exclude them.
Matched matchof(int32_t n, const std::vector<V>& eqs) {
    V lists, start, len;
    for (const V& e : eqs) {
        start.push_back(static_cast<int32_t>(lists.size()) + 1);
        len.push_back(static_cast<int32_t>(e.size()));
        lists.insert(lists.end(), e.begin(), e.end());
    }
    // cnt starts at -1 so the tests see that TRNREC set the count. par, look, mark and scan are
    // scratch arrays sized one past the count.
    int32_t m = static_cast<int32_t>(eqs.size()), ll = static_cast<int32_t>(lists.size()), cnt = -1;
    V match(n + 1), par(m + 1), look(m + 1), mark(n + 1), scan(m + 1);
    lists.push_back(0); start.push_back(0); len.push_back(0);
    TRNREC(n, m, lists.data(), ll, start.data(), len.data(), match.data(), cnt, par.data(), look.data(),
           mark.data(), scan.data());
    // match has n+1 slots. After the call, match[v-1] holds the equality that variable v is
    // matched to, or 0 if v is unmatched; cutting the vector to n lets it be compared with a
    // case's list.
    match.resize(n);
    return {match, cnt};
}

// A graph as edge lists per node.
struct Graph {
    // first[i] and last[i] form an inclusive 1-based range into edges. An empty list gives first =
    // last + 1; for example, {{2},{3},{}} gives first {1,2,3} and last {1,2,2}.
    V first, last, edges;
    explicit Graph(const std::vector<V>& adj) {
        for (const V& a : adj) {
            first.push_back(static_cast<int32_t>(edges.size()) + 1);
            edges.insert(edges.end(), a.begin(), a.end());
            last.push_back(static_cast<int32_t>(edges.size()));
        }
        edges.push_back(0);
    }
};

// Blocks as lists of nodes, from an order and its block starts.
std::vector<V> blocks(const V& order, const V& bstart, int32_t nb) {
    // Block b runs from its 1-based start to one before the next start, and the last block runs to
    // n. For example, order 1..6 with starts {1,2,5,6} gives {1},{2,3,4},{5},{6}. Starts past nb
    // are ignored.
    std::vector<V> out;
    int32_t n = static_cast<int32_t>(order.size());
    for (int32_t b = 0; b < nb; ++b) {
        int32_t s = bstart[b], e = b + 1 < nb ? bstart[b + 1] - 1 : n;
        out.emplace_back(order.begin() + s - 1, order.begin() + e);
    }
    return out;
}

// ne excludes the trailing sentinel edge. BLKTRI writes the order into ord and the block starts
// into stk, which is why stk is passed to blocks(). The optional outputs let a later BLKORD call
// start from this result.
std::vector<V> tarjan(const std::vector<V>& adj, V* order = nullptr, V* bst = nullptr, int32_t* nbo = nullptr) {
    Graph g(adj);
    int32_t n = static_cast<int32_t>(adj.size()), ne = static_cast<int32_t>(g.edges.size()) - 1, nb = 0;
    V ord(n), vis(n), stk(n), low(n), par(n);
    BLKTRI(n, ne, g.first.data(), g.last.data(), g.edges.data(), ord.data(), vis.data(), stk.data(), low.data(),
           par.data(), nb);
    if (order) { *order = ord; *bst = stk; *nbo = nb; }
    return blocks(ord, stk, nb);
}

}  // namespace

// In "augmenting path two deep", equality 3 can only take x1. Equality 1 must give x1 up for x2,
// and equality 2 must give x2 up for x3, giving {3,1,2}. In "three equalities in x only", one
// equality gets x and the other two stay unmatched.
TEST(Matching, Examples) {
    struct Case { const char* what; int32_t n; std::vector<V> eqs; V match; int32_t count; };
    const Case cases[] = {
        {"x=1 then x+y=3", 2, {{1}, {1, 2}}, {1, 2}, 2},
        {"x+y=3 then x=1", 2, {{1, 2}, {1}}, {2, 1}, 2},
        {"three equalities in x only", 1, {{1}, {1}, {1}}, {1}, 1},
        {"no equalities", 3, {}, {0, 0, 0}, 0},
        {"augmenting path two deep", 3, {{1, 2}, {2, 3}, {1}}, {3, 1, 2}, 3},
        {"a variable left over", 3, {{2}, {2, 3}}, {0, 1, 2}, 2},
    };
    for (const Case& k : cases) {
        Matched r = matchof(k.n, k.eqs);
        EXPECT_EQ(r.count, k.count) << k.what;
        EXPECT_EQ(r.match, k.match) << k.what;
    }
}

TEST(BlockOrder, StrongComponents) {
    // 1 needs 2, 2 needs 3: three blocks 3, 2, 1
    EXPECT_EQ(tarjan({{2}, {3}, {}}), (std::vector<V>{{3}, {2}, {1}}));
    // two nodes that need each other: one block, the node visited last first
    EXPECT_EQ(tarjan({{2}, {1}}), (std::vector<V>{{2, 1}}));
    // self edges (every matched row uses its own variable) change nothing
    EXPECT_EQ(tarjan({{1, 2}, {2}, {3, 1}}), (std::vector<V>{{2}, {1}, {3}}));
    // a cycle of three reached from a root outside it; a deep chain needs no recursion
    EXPECT_EQ(tarjan({{2}, {3}, {4}, {2}}), (std::vector<V>{{4, 3, 2}, {1}}));
    // Each node i needs node i+1 and the last needs nothing, so no two nodes share a block and the
    // result has 20000 blocks.
    std::vector<V> chain(20000);
    for (int32_t i = 0; i + 1 < 20000; ++i) chain[i] = {i + 2};
    EXPECT_EQ(tarjan(chain).size(), 20000u);
}

// Each case hands BLKORD a block order as BLKTRI would give it. bstart has room for n starts, with
// zeros past nb. sts, no and nbs are scratch; nb is expected to come back unchanged.
TEST(BlockOrder, OneNodeBlocksMoved) {
    struct Case { const char* what; std::vector<V> adj; V order, bstart; int32_t nb; std::vector<V> expect; };
    const Case cases[] = {
        {"independent single moves before the multi-node block", {{1}, {3}, {4}, {2}, {2}, {1}},
         {1, 2, 3, 4, 5, 6}, {1, 2, 5, 6, 0, 0}, 4, {{1}, {6}, {2, 3, 4}, {5}}},
        {"single needed by a later multi-node block joins its group", {{1}, {3}, {4}, {2}, {2}, {5, 7}, {6}},
         {1, 2, 3, 4, 5, 6, 7}, {1, 2, 5, 6, 0, 0, 0}, 4, {{1}, {2, 3, 4}, {5}, {6, 7}}},
        {"every block a single node", {{}, {1}, {2}}, {1, 2, 3}, {1, 2, 3}, 3, {{1}, {2}, {3}}},
        {"one two-node block, B = N - 1", {{2}, {1}, {1}}, {1, 2, 3}, {1, 3, 0}, 2, {{1, 2}, {3}}},
        {"the multi-node block last", {{}, {3}, {2}}, {1, 2, 3}, {1, 2, 0}, 2, {{1}, {2, 3}}},
    };
    // In the first case, node 6 needs only node 1, so it moves ahead of the block {2,3,4}. Node 5
    // needs that block and stays after it.
    for (const Case& k : cases) {
        Graph g(k.adj);
        int32_t n = static_cast<int32_t>(k.adj.size()), ne = 0, nb = k.nb;
        V ord = k.order, bs = k.bstart, sts(n), no(n), nbs(n);
        BLKORD(n, g.edges.data(), g.first.data(), ne, g.last.data(), nb, ord.data(), bs.data(), sts.data(),
               no.data(), nbs.data());
        EXPECT_EQ(nb, k.nb) << k.what;
        EXPECT_EQ(blocks(ord, bs, nb), k.expect) << k.what;
    }
    // BLKTRI then BLKORD: a three-row block after x = 1; two rows that need only x move before it
    V ord, bs;
    int32_t nb = 0;
    // Nodes 2, 3 and 4 need each other and form one block. Node 5 needs only node 1, and node 6
    // needs only node 5, so both move ahead of the block while keeping 5 before 6.
    std::vector<V> adj = {{1}, {2, 3, 1}, {3, 4}, {4, 2}, {5, 1}, {6, 5}};
    tarjan(adj, &ord, &bs, &nb);
    Graph g(adj);
    int32_t n = 6, ne = 0;
    V sts(n), no(n), nbs(n);
    BLKORD(n, g.edges.data(), g.first.data(), ne, g.last.data(), nb, ord.data(), bs.data(), sts.data(), no.data(),
           nbs.data());
    EXPECT_EQ(blocks(ord, bs, nb), (std::vector<V>{{1}, {5}, {6}, {4, 3, 2}}));
}
