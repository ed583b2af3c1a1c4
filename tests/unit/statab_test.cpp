// Parser tables: the token table and the transitions, checked against the grammar written out
// state by state (F is the run of the function tokens "@ABS(" .. "@USER(" and any added since,
// each entering 7), and against the tables as they were written by hand.
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "compiler/statab.h"
#include "statab_reference.inc"

namespace {

// Each line holds a state number, a tab, then that state's entries in table order as token→next
// state. F expands to every token that fnrun accepts, each going to 7. A none row is empty, and
// rows beginning "as state" are copied by parse from the row they name.
const char* const GRAMMAR = R"(
1	MAX=→5, MIN=→5, END→15, DATA:→25, INIT:→25, SETS:→35, TITLE→33, !1→3, !2→3, +→2, -→2, #NOT#→2, @FOR(→19, @SUM(→8, )→18, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @GIN(→7, @BND(→7, @BIN(→7, @FREE(→7, @WARN(→61, @SIZE(→24, @MAX(→8, @MIN(→8, ;→1, [→21
2	!1→3, !2→3, @SUM(→8, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, @MAX(→8, @MIN(→8, +→2, -→2, #NOT#→2, &→57
3	+→4, -→4, *→4, /→4, ^→4, #EQ#→4, #NE#→4, #LE#→4, #GE#→4, #LT#→4, #GT#→4, #AND#→4, #OR#→4, (→16, <=→6, <→6, =→6, >=→6, >→6, )→18, ,→17, ;→1, :→14
4	!1→3, !2→3, @SUM(→8, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, @MAX(→8, @MIN(→8, +→2, -→2, #NOT#→2, &→57
5	!1→3, !2→3, @SUM(→8, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, @MAX(→8, @MIN(→8, #NOT#→2, +→2, -→2
6	!1→3, !2→3, (→7, @SUM(→8, F, @INDEX(→80, @IN(→59, @IF(→7, @SIZE(→24, @MAX(→8, @MIN(→8, #NOT#→2, +→2, -→2
7	!1→3, !2→3, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, @MAX(→8, @MIN(→8, #NOT#→2, +→2, -→2, @SUM(→8, &→57
8	!2→9
9	(→10, :→14, |→20
10	!2→11
11	,→12, )→13
12	!2→11
13	:→14, |→20
14	MAX=→5, MIN=→5, !1→3, !2→3, @FOR(→19, @SUM(→8, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @GIN(→7, @BND(→7, @BIN(→7, @FREE(→7, @WARN(→61, @SIZE(→24, @MAX(→8, @MIN(→8, #NOT#→2, +→2, -→2, [→21, &→57
15	none
16	!1→3, !2→3, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, @MAX(→8, @MIN(→8, @SUM(→8, &→57
17	!1→3, !2→3, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, @MAX(→8, @MIN(→8, @SUM(→8, #NOT#→2, +→2, -→2, &→57
18	+→4, -→4, *→4, /→4, ^→4, #EQ#→4, #NE#→4, #LE#→4, #GE#→4, #LT#→4, #GT#→4, #AND#→4, #OR#→4, <=→6, <→6, =→6, >=→6, >→6, ;→1, ,→17, )→18, :→14
19	!2→9
20	!1→3, !2→3, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, @MAX(→8, @MIN(→8, @SUM(→8, #NOT#→2, +→2, -→2, &→57
21	!2→22
22	]→23
23	MAX=→5, MIN=→5, !1→3, !2→3, +→2, -→2, #NOT#→2, @SUM(→8, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @GIN(→7, @BND(→7, @BIN(→7, @WARN(→61, @FREE(→7, @SIZE(→24, @MAX(→8, @MIN(→8, ;→1
24	)→18
25	ENDDATA→27, ENDINIT→27, !2→26, @WKX(→63, @OLE(→63, @ODBC(→63, @TEXT(→63, @POINTER(→63
26	=→28, ,→76, !2→26
27	as state 1 without SETS: and TITLE, in this order: MAX=→5, MIN=→5, END→15, DATA:→25, INIT:→25, !1→3, !2→3, #NOT#→2, +→2, -→2, @FOR(→19, @SUM(→8, )→18, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @GIN(→7, @BND(→7, @BIN(→7, @FREE(→7, @WARN(→61, @SIZE(→24, @MAX(→8, @MIN(→8, ;→1, [→21
28	+→58, -→58, !1→30, !2→85, @IMPORT(→72, @WKX(→72, @OLE(→72, @ODBC(→72, @TEXT(→72, @POINTER(→72, @QRAND(→89, ?→31, ,→32
29	:→1, !3→33
30	,→32, +→58, -→58, /→33, !1→30, !2→85, ;→34, ?→31
31	,→32, ?→31, !1→30, ;→34
32	+→58, -→58, !1→30, !2→85, ?→31, ,→32, ;→34
33	;→1, !3→60
34	ENDDATA→27, ENDINIT→27, !2→26, @WKX(→63, @OLE(→63, @ODBC(→63, @TEXT(→63, @POINTER(→63
35	ENDSETS→55, !2→36
36	(→37, /→45, :→41, ;→44
37	!2→38
38	,→39, )→40
39	!2→38
40	:→41, ;→44, ENDSETS→55, /→49, |→56
41	!2→42, ;→44
42	,→43, ;→44, ENDSETS→55
43	!2→42
44	ENDSETS→55, !2→36
45	!2→46, @ODBC(→62, @OLE(→62
46	,→47, /→52, !2→46, ..→87
47	!2→46
48	;→1
49	!2→50, @ODBC(→62, @OLE(→62
50	,→51, /→52, !2→50
51	!2→50
52	:→41, ;→44
53	;→34
54	/→52
55	as state 27, with @INDEX( before @IN( and @IF(
56	!1→3, !2→3, #NOT#→2, +→2, -→2, @SUM(→8, @MAX(→8, @MIN(→8, (→7, F, @IN(→59, @IF(→7, @INDEX(→80, @SIZE(→24, ;→1, &→57
57	+→4, -→4, *→4, /→4, ^→4, #EQ#→4, #NE#→4, #LE#→4, #GE#→4, #LT#→4, #GT#→4, #AND#→4, #OR#→4, ;→1, ,→17, )→18, :→14
58	+→58, -→58, !1→30
59	,→17
60	;→1
61	,→17
62	)→75, !3→73
63	)→66, !3→64
64	,→65, )→66
65	!3→64
66	=→68
67	ENDDATA→27, ENDINIT→27, !2→26, @OLE(→63, @ODBC(→63, @TEXT(→63, @WKX(→63, @POINTER(→63
68	!2→69, @DUAL(→71, @RANGEU(→71, @RANGED(→71, @STATUS();→79, !4→86
69	,→70, ;→67, !2→69, )→78, @DUAL(→71, @RANGEU(→71, @RANGED(→71, !4→86
70	!2→69, @DUAL(→71, @RANGEU(→71, @RANGED(→71, !4→86
71	!2→69
72	)→75, !3→73
73	,→74, )→75
74	!3→73
75	;→34, /→52
76	!2→26
77	;→34
78	!2→69, ,→70, ;→67, @DUAL(→71, @RANGEU(→71, @RANGED(→71, !4→86
79	as state 67
80	!2→81
81	)→84, ,→82
82	!2→83
83	)→84
84	as state 18
85	,→32, !1→30, !2→85, ;→34, ?→31, +→58, -→58, ..→96
86	,→70, !4→86, !2→69, ;→67, @DUAL(→71, @RANGEU(→71, @RANGED(→71
87	!2→88
88	/→52
89	)→90, !5→91, !2→92
90	;→34
91	)→90
92	)→90
93	;→34
94	;→95
95	ENDDATA→27, ENDINIT→27, !2→26, @WKX(→63, @OLE(→63, @ODBC(→63, @TEXT(→63, @POINTER(→63
96	!2→97
97	;→95
98	;→95
)";

// TOKBEG holds 1-based starts into TOKTXT, so token t runs from TOKBEG[t] up to the start of token
// t+1. The entry TOKBEG[NTOKEN+1] closes the last token.
std::string toktext(int32_t t) { return std::string(TOKTXT + TOKBEG[t] - 1, TOKTXT + TOKBEG[t + 1] - 1); }

using Row = std::vector<std::pair<int32_t, int32_t>>;

// parse - the written lists, with F and "as state" rows expanded.
std::map<int32_t, Row> parse() {
    // Maps token text to token number, for turning the written entries into numbers.
    std::map<std::string, int32_t> num;
    for (int32_t t = 1; t <= NTOKEN; ++t) num[toktext(t)] = t;
    std::map<int32_t, std::string> body;
    std::istringstream in(GRAMMAR);
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        // The raw string's leading empty line has no tab and is skipped.
        if (tab == std::string::npos) continue;
        body[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    std::map<int32_t, Row> rows;
    auto list = [&](std::string b) {
        Row r;
        if (b == "none") return r;
        // State 27 names its source row but writes its list out after this 16-character phrase, so
        // only the list is parsed.
        auto io = b.find(" in this order: ");
        if (io != std::string::npos) b = b.substr(io + 16);
        size_t p = 0;
        while (p <= b.size()) {
            size_t q = b.find(", ", p + 1);   // an item may itself be ","
            std::string item = b.substr(p, q == std::string::npos ? std::string::npos : q - p);
            // F expands in token-number order, so the table must hold the function tokens in that
            // order at that place.
            if (item == "F") {
                for (int32_t t = 1; t <= NTOKEN; ++t)
                    if (fnrun(t)) r.emplace_back(t, 7);
            } else {
                // rfind takes the last arrow. The number starts past the arrow's own byte length,
                // which is more than one byte in a UTF-8 source.
                auto arrow = item.rfind("→");
                std::string tok = item.substr(0, arrow);
                // An unknown token text fails here; the num lookup that follows would then insert
                // it with number 0.
                EXPECT_TRUE(num.count(tok)) << tok;
                r.emplace_back(num[tok], std::stoi(item.substr(arrow + std::string("→").size())));
            }
            if (q == std::string::npos) break;
            p = q + 2;
        }
        return r;
    };
    for (auto& [s, b] : body)
        if (b.rfind("as state", 0) != 0 || b.find("in this order") != std::string::npos) rows[s] = list(b);
    rows[79] = rows[67];
    rows[84] = rows[18];
    // State 55 is state 27 with @INDEX( (token 80) taken out and put back just before @IN( (token
    // 68). This turns 27's order @IN(, @IF(, @INDEX( into @INDEX(, @IN(, @IF(.
    Row r55 = rows[27];   // @INDEX( moved before @IN( and @IF(
    for (size_t k = 0; k < r55.size(); ++k)
        if (r55[k].first == 80) { auto e = r55[k]; r55.erase(r55.begin() + k); 
            // The search runs on the shortened row, and both loops stop after the first move.
            for (size_t j = 0; j < r55.size(); ++j) if (r55[j].first == 68) { r55.insert(r55.begin() + j, e); break; }
            break; }
    rows[55] = r55;
    return rows;
}

// TOKBEG starts at 1 and closes at NTOKCH+1, so the token texts together take NTOKCH characters.
// The sample texts pin down numbers relied on elsewhere, such as 80 for @INDEX( and 87 for 1...
TEST(Statab, TokenTable) {
    EXPECT_EQ(TOKBEG[1], 1);
    EXPECT_EQ(TOKBEG[NTOKEN + 1], NTOKCH + 1);
    const std::map<int32_t, std::string> some = {{1, "!1"}, {4, "#NOT#"}, {20, "END"}, {22, "<="}, {34, "@SIZE("},
        {40, "@ABS("}, {67, "@USER("}, {80, "@INDEX("}, {87, "1.."}, {91, "@STATUS();"}, {96, "!4"}, {97, ".."}, {98, "!5"}};
    for (auto& [t, s] : some) EXPECT_EQ(toktext(t), s) << t;
}

// State s's entries sit in TOKEN and NEXT at IBEG[s]+1 through IBEG[s+1]. With IBEG[1] = 1, the
// first entry is at index 2 and the last at NTRANS+1. Entries are compared position by position,
// so their order matters, not just the set.
TEST(Statab, TransitionsMatchTheWrittenGrammar) {
    auto rows = parse();
    ASSERT_EQ(rows.size(), static_cast<size_t>(NSTATE));
    int32_t total = 0;
    for (int32_t s = 1; s <= NSTATE; ++s) {
        const Row& r = rows[s];
        ASSERT_EQ(IBEG[s + 1] - IBEG[s], static_cast<int32_t>(r.size())) << "state " << s;
        for (size_t k = 0; k < r.size(); ++k) {
            EXPECT_EQ(TOKEN[IBEG[s] + 1 + k], r[k].first) << "state " << s << " entry " << k + 1;
            EXPECT_EQ(NEXT[IBEG[s] + 1 + k], r[k].second) << "state " << s << " entry " << k + 1;
        }
        total += static_cast<int32_t>(r.size());
    }
    EXPECT_EQ(total, NTRANS);
    EXPECT_EQ(IBEG[1], 1);
    EXPECT_EQ(IBEG[2], 1 + STCNT[1]);   // state 1: entries 2 to 58 (57 in the hand-written table)
    EXPECT_EQ(REF_STCNT[1], 57);
    EXPECT_EQ(IBEG[NSTATE + 1], NTRANS + 1);
}

// The tables written from grammar.txt are, number for number, the tables the parser had when
// they were written by hand: the token texts, their starts, the counts and every transition.
// Tokens added since (numbers above 98) and their transitions are left out of the comparison.
TEST(Statab, GeneratedTablesEqualTheHandWrittenOnes) {
    // The hand-written tables had 98 tokens and 98 states. Tokens may have been added since, but
    // the state count must match exactly.
    constexpr int32_t kTokens = 98, kStates = 98;
    ASSERT_GE(NTOKEN, kTokens);
    ASSERT_EQ(NSTATE, kStates);
    EXPECT_EQ(std::string(TOKTXT, TOKBEG[kTokens + 1] - 1), std::string(REF_TOKTXT));
    // t runs to 99 because TOKBEG[99] closes token 98.
    for (int32_t t = 1; t <= kTokens + 1; ++t) EXPECT_EQ(TOKBEG[t], REF_TOKBEG[t]) << "token " << t;
    // k walks every generated transition in STTRAN, 0-based and state after state. r walks
    // REF_STTRAN and moves only on kept entries, so a transition on a token above 98 is skipped
    // without shifting the comparison. Each state's kept count must equal REF_STCNT.
    int32_t k = 0, r = 0;
    for (int32_t s = 1; s <= NSTATE; ++s) {
        int32_t kept = 0;
        for (int32_t e = 0; e < STCNT[s]; ++e, ++k) {
            if (STTRAN[k].tok > kTokens) continue;
            ASSERT_LT(r, static_cast<int32_t>(std::size(REF_STTRAN)));
            EXPECT_EQ(STTRAN[k].tok, REF_STTRAN[r].tok) << "state " << s << " entry " << e + 1;
            EXPECT_EQ(STTRAN[k].next, REF_STTRAN[r].next) << "state " << s << " entry " << e + 1;
            ++kept;
            ++r;
        }
        EXPECT_EQ(kept, REF_STCNT[s]) << "state " << s;
    }
    // Both walks must end exactly at their tables' ends: k at NTRANS and r at REF_STTRAN's size.
    EXPECT_EQ(k, NTRANS);
    EXPECT_EQ(r, static_cast<int32_t>(std::size(REF_STTRAN)));
}

// The @function tokens' words and argument counts, as the compiler had them by hand: word =
// token + 11 for tokens 40 to 69 but @IN (68), and the counts of its table of calls.
TEST(Statab, FunctionTokensKeepTheirWordsAndCounts) {
    // Lists the argument counts other than 1, including the -1 entries. An unlisted function token
    // takes 1, and a token outside 40 to 69, or 68, gets opcode 0 and 0 arguments. For example,
    // token 46 gets word 57 with 2 arguments, and token 40 gets word 51 with 1.
    const std::map<int32_t, int32_t> two = {{46, 2}, {47, 2}, {51, 2}, {52, 2}, {53, 2}, {54, 2}, {56, 2},
        {57, 2}, {63, 2}, {50, 3}, {55, 3}, {58, 3}, {62, 4}, {64, -1}, {65, -1}, {67, -1}, {69, 3}};
    for (int32_t t = 1; t <= 98; ++t) {
        const bool fn = t >= 40 && t <= 69 && t != 68;
        EXPECT_EQ(fnopcode(t), fn ? t + 11 : 0) << "token " << t;
        EXPECT_EQ(fnargs(t), !fn ? 0 : two.count(t) ? two.at(t) : 1) << "token " << t;
    }
    // The named function tokens keep their numbers: TKABS and TKUSER match the @ABS( and @USER(
    // entries checked in TokenTable.
    EXPECT_EQ(TKABS, 40);
    EXPECT_EQ(TKSMAX, 64);
    EXPECT_EQ(TKUSER, 67);
    EXPECT_EQ(TKIF, 69);
}

TEST(Statab, NoStateAcceptsTokenOneDotDot) {
    // k covers the same index range, 2 to NTRANS+1, that IBEG gives the entries. Token 87 (1..)
    // must never be accepted, and every next state must be a real state.
    for (int32_t k = 2; k <= NTRANS + 1; ++k) {
        EXPECT_NE(TOKEN[k], 87);
        EXPECT_GE(NEXT[k], 1);
        EXPECT_LE(NEXT[k], NSTATE);
    }
}

}  // namespace
