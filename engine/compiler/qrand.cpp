// Quasi-random numbers: blocks of complete grid samples, each dimension dealt out by strata.
#include "compiler/qrand.h"

namespace {
constexpr int64_t MODULUS = 2147483647;   // 2^31 - 1

// step - seed := (a x seed) mod (2^31 - 1), the non-negative residue.
int32_t step(int64_t a, int32_t seed) {
    int64_t r = (a * static_cast<int64_t>(seed)) % MODULUS;
    if (r < 0) r += MODULUS;
    return static_cast<int32_t>(r);
}
}  // namespace

// URAND2 - two multiplicative congruential steps (together the multiplier 742938285).
double URAND2(int32_t& seed) {
    seed = step(21309, seed);
    seed = step(34865, seed);
    return seed * 4.656612875e-10;
}

// QRANDS - the sampler: blocks that fit in what is left, each a grid of strata over the
// dimensions, every stratum combination holding one point of the block.
int32_t QRANDS(int32_t n, int32_t d, double* x, int32_t& seed, int32_t* k, double* u) {
    if (n < 1 || d < 1) return 0;
    int64_t remaining = n, done = 0;
    while (remaining > 0) {
        for (int32_t j = 0; j < d; ++j) k[j] = 1;
        int64_t b = 1;
        for (int32_t pass = 0; pass < 2 * d - 2; ++pass) {
            int32_t j = 0;
            for (; j < d; ++j) {
                int64_t grown = (k[j] + 1) * b / k[j];
                if (grown > remaining) break;
                ++k[j];
                b = grown;
            }
            if (j == 1) break;
        }
        if (d >= 2 && k[1] >= 3) {
            int64_t swapped = static_cast<int64_t>(k[0] + 2) * (k[1] - 1) * b / (static_cast<int64_t>(k[0]) * k[1]);
            if (swapped <= remaining && swapped > b) {
                k[0] += 2;
                --k[1];
                b = swapped;
            }
        }
        int64_t p = 1;
        for (int32_t j = 0; j < d; ++j) {
            int64_t r = b / (p * k[j]), g = b / k[j];
            for (int64_t i = 0; i < b; ++i) u[i] = (URAND2(seed) + static_cast<double>(i)) / static_cast<double>(b);
            int64_t t = 0;
            for (int64_t pass = 0; pass < r; ++pass) {
                for (int64_t grp = 0; grp < k[j]; ++grp) {
                    int64_t left = g - pass * p;
                    for (int64_t draw = 0; draw < p; ++draw) {
                        int64_t idx = static_cast<int64_t>(URAND2(seed) * static_cast<double>(left));
                        x[(done + t) * d + j] = u[grp * g + idx];
                        u[grp * g + idx] = u[grp * g + left - 1];
                        --left;
                        ++t;
                    }
                }
            }
            p *= k[j];
        }
        done += b;
        remaining -= b;
    }
    return 0;
}

// QRANDF - hands everything to the sampler.
int32_t QRANDF(int32_t n, int32_t d, double* x, int32_t& seed, int32_t* k, double* u) {
    return QRANDS(n, d, x, seed, k, u);
}
