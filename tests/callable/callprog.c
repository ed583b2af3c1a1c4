/* callprog - a calling program of the callable library that keeps its contract, or breaks it
   the way its arguments ask. The command lines are the lines of its standard input; the engine
   writes on the standard output; this program's own lines go there too, message texts
   (SIGERROR) to the standard error.

     callprog lines HOW...       one session for each HOW, which says how each line is handed over:
                                 exact    its bytes, *length set to their number (the contract)
                                 cstring  copied as a C string, *length left as the engine set it
                                 LENGTH   copied as a C string, *length set to LENGTH
     callprog tols               the parameter hand-over into arrays of 2, of 100 and of none
     callprog noinit             TAVRO on a zeroed record that INIT has not prepared
     callprog reenter            at the line "! again" the call-back calls the engine, on its own
                                 record and on a second one
     callprog threads N VALUE    two threads, each with its own record, run the lines N times; every
                                 run must hand VALUE to @POINTER(1) */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tavrfd80.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GUARD_OFF(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define GUARD_ON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define GUARD_OFF(p, n) ((void)(p), (void)(n))
#define GUARD_ON(p, n) ((void)(p), (void)(n))
#endif

enum { MAXLINES = 400, LINELEN = 256 };
static char script[MAXLINES][LINELEN];
static int nlines = 0;
static const char* how = "exact";   /* how lines are handed over */
static long forced = 0;             /* the length set by "lines LENGTH" */
static int repeats = 1;             /* times the script runs in one session */
static double wanted = 0;           /* the value each run of "threads" must hand over */
static TVRTYPE* second = NULL;      /* "reenter": the second record */
static __thread TVRTYPE* first = NULL;   /* the record of this thread's session */

/* What one session has seen; one per thread. */
struct session {
    int next;      /* the script line handed over next (over all repeats) */
    int good;      /* runs whose @POINTER(1) value was the wanted one */
    int bad;       /* runs whose value was another */
    int messages;  /* numbered messages */
};
static __thread struct session* me = NULL;

static void read_script(void) {
    while (nlines < MAXLINES && fgets(script[nlines], LINELEN, stdin)) {
        script[nlines][strcspn(script[nlines], "\r\n")] = '\0';
        ++nlines;
    }
}

/* The second record's parameters from inside a call-back of the first's session. */
static void call_engine_again(void) {
    int32_t type[100], iv[100], idf[100], il[100], iu[100];
    float fv[100], fd[100], fl[100], fu[100];
    int32_t count = 100;
    RETTOLS(first, &count, type, fv, fd, fl, fu, iv, idf, il, iu);
    printf("callprog: its own record: %d parameters\n", (int)count);
    count = 100;
    RETTOLS(second, &count, type, fv, fd, fl, fu, iv, idf, il, iu);
    printf("callprog: a second record: %d parameters\n", (int)count);
    fflush(stdout);
}

int GETCALLINPUT(const int32_t* hostwd, char* line, int32_t one, int32_t* length) {
    const int total = nlines * repeats;
    const char* l = me->next < total ? script[me->next++ % nlines] : "QUIT";
    size_t n = strlen(l);
    (void)hostwd; (void)one;
    if (second && strcmp(l, "! again") == 0) call_engine_again();
    if (strcmp(how, "exact") == 0) {
        if (n > (size_t)*length) n = (size_t)*length;
        memcpy(line, l, n);
        *length = (int32_t)n;
    } else {
        strcpy(line, l);   /* the caller's fault: a C string, whatever the room */
        if (strcmp(how, "cstring") != 0) *length = (int32_t)forced;
    }
    return 1;
}
int SIGERROR(const int32_t* hostwd, const int32_t* msgno, const char* text, int32_t one) {
    (void)hostwd; (void)one;
    ++me->messages;
    fflush(stdout);
    fprintf(stderr, "message %d:\n%s", (int)*msgno, text);
    return 1;
}
int WINDOZ(void) { return 1; }
int STSGNC(const int32_t* hostwd, const int32_t* item, const int32_t* value, int32_t* interrupt) {
    (void)hostwd; (void)item; (void)value;
    *interrupt = 0;
    return 1;
}
int NWATSUPC(const int32_t* hostwd, int32_t* slvint, double* slvreal) {
    (void)hostwd; (void)slvreal;
    slvint[5] = 0;
    return 1;
}
int WATSUPGEN(const int32_t* hostwd, int32_t* slvint, double* slvreal) {
    return NWATSUPC(hostwd, slvint, slvreal);
}
int GETPTRVALS(const int32_t* hostwd, const int32_t* ptrno, const int32_t* count, double* dest) {
    (void)hostwd; (void)ptrno; (void)count; (void)dest;
    return 1;
}
int PUTPTRVALS(const int32_t* hostwd, const int32_t* ptrno, const int32_t* count, const double* src) {
    (void)hostwd;
    if (*ptrno != 1 || *count != 1) return 1;
    if (src[0] == wanted) ++me->good;
    else ++me->bad;
    return 0;
}

/* A session: a new record, INIT unless told not to, TAVRO. TAVRO's result. */
static int session(struct session* s, int init) {
    TVRTYPE* ctx = calloc(1, (size_t)SIZEOFTVRTYPE());
    int32_t code = 888;
    int32_t ok;
    if (!ctx) return -1;
    me = s;
    if (init) INIT(ctx);
    first = ctx;
    ok = TAVRO(ctx, &code);
    free(ctx);
    return ok;
}

static void* thread_main(void* arg) {
    session((struct session*)arg, 1);
    return NULL;
}

/* The parameter hand-over into arrays of 2: each array is followed by a guard that the engine
   must leave as it was (under AddressSanitizer it may not even be touched). */
enum { ROOM = 2, GUARD = 98 };
static int tols(void) {
    TVRTYPE* ctx = calloc(1, (size_t)SIZEOFTVRTYPE());
    int32_t* ints[5];
    float* reals[4];
    int i, k, spoiled = 0;
    const int32_t asked[] = {2, 100, 0, -5};
    if (!ctx) return 1;
    INIT(ctx);
    for (i = 0; i < 5; ++i) ints[i] = malloc(sizeof(int32_t) * (ROOM + GUARD));
    for (i = 0; i < 4; ++i) reals[i] = malloc(sizeof(float) * (ROOM + GUARD));
    for (k = 0; k < 4; ++k) {
        int32_t count = asked[k];
        const int room = count > ROOM + GUARD ? ROOM + GUARD : (count > 0 ? count : 0);
        for (i = 0; i < 5; ++i) {
            memset(ints[i], 0x5a, sizeof(int32_t) * (ROOM + GUARD));
            GUARD_OFF(ints[i] + room, sizeof(int32_t) * (ROOM + GUARD - room));
        }
        for (i = 0; i < 4; ++i) {
            memset(reals[i], 0x5a, sizeof(float) * (ROOM + GUARD));
            GUARD_OFF(reals[i] + room, sizeof(float) * (ROOM + GUARD - room));
        }
        RETTOLS(ctx, &count, ints[0], reals[0], reals[1], reals[2], reals[3], ints[1], ints[2], ints[3],
                ints[4]);
        for (i = 0; i < 5; ++i) GUARD_ON(ints[i], sizeof(int32_t) * (ROOM + GUARD));
        for (i = 0; i < 4; ++i) GUARD_ON(reals[i], sizeof(float) * (ROOM + GUARD));
        for (i = 0; i < 5; ++i)
            for (int j = room; j < ROOM + GUARD; ++j) spoiled += ints[i][j] != 0x5a5a5a5a;
        for (i = 0; i < 4; ++i) {
            int32_t w;
            for (int j = room; j < ROOM + GUARD; ++j) {
                memcpy(&w, &reals[i][j], sizeof w);
                spoiled += w != 0x5a5a5a5a;
            }
        }
        printf("callprog: room %d: %d written, %d entries past the room changed", (int)asked[k], (int)count,
               spoiled);
        if (count >= 2)
            printf("; parameter 2: type %d, value %g, default %g", (int)ints[0][1], (double)reals[0][1],
                   (double)reals[1][1]);
        printf("\n");
        spoiled = 0;
    }
    for (i = 0; i < 5; ++i) free(ints[i]);
    for (i = 0; i < 4; ++i) free(reals[i]);
    free(ctx);
    fflush(stdout);
    return 0;
}

int main(int argc, char** argv) {
    struct session s = {0, 0, 0, 0};
    int ok = 1, i;
    if (argc < 2) return 2;
    read_script();
    if (strcmp(argv[1], "lines") == 0 && argc >= 3) {
        for (i = 2; i < argc; ++i) {
            struct session t = {0, 0, 0, 0};
            how = argv[i];
            if (strcmp(how, "exact") != 0 && strcmp(how, "cstring") != 0) forced = strtol(how, NULL, 10);
            ok = session(&t, 1);
            fflush(stdout);
            printf("callprog: TAVRO returned %d\n", ok);
        }
        return ok == 1 ? 0 : 1;
    }
    if (strcmp(argv[1], "tols") == 0) return tols();
    if (strcmp(argv[1], "noinit") == 0) {
        ok = session(&s, 0);
        printf("callprog: TAVRO returned %d; %d lines were asked for, %d messages given\n", ok, s.next,
               s.messages);
        return ok == 0 ? 0 : 1;
    }
    if (strcmp(argv[1], "reenter") == 0) {
        second = calloc(1, (size_t)SIZEOFTVRTYPE());
        if (!second) return 1;
        INIT(second);
        ok = session(&s, 1);
        fflush(stdout);
        printf("callprog: TAVRO returned %d\n", ok);
        free(second);
        return ok == 1 ? 0 : 1;
    }
    if (strcmp(argv[1], "threads") == 0 && argc == 4) {
        struct session t[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        pthread_t id[2];
        repeats = atoi(argv[2]);
        wanted = strtod(argv[3], NULL);
        for (i = 0; i < 2; ++i)
            if (pthread_create(&id[i], NULL, thread_main, &t[i]) != 0) return 1;
        for (i = 0; i < 2; ++i) pthread_join(id[i], NULL);
        fflush(stdout);
        for (i = 0; i < 2; ++i)
            printf("callprog: thread %d: %d of %d runs gave %g, %d another value, %d messages\n", i + 1, t[i].good,
                   repeats, wanted, t[i].bad, t[i].messages);
        return t[0].good == repeats && t[1].good == repeats && !t[0].bad && !t[1].bad ? 0 : 1;
    }
    return 2;
}
