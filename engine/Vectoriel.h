#pragma once

// The per-bin loops of a frame, compiled three times on x86-64: for AVX-512,
// for AVX2 and for the baseline processor, the version chosen once when the
// library loads. The engine is compiled without contraction into fused
// multiply-adds (-ffp-contract=off), so every version performs the same
// operations in the same order and computes the same bits; only the width of
// the vector registers differs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SORVELIN_VECTORIEL __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define SORVELIN_VECTORIEL
#endif
