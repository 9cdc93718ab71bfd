#pragma once

// Reading typed values from a fuzzer's bytes. Every read succeeds: past the
// end of the input the values are zero, so one input always maps to one run.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzInput {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
};

inline bool fuzz_empty(const FuzzInput& in) { return in.used >= in.size; }

inline std::uint8_t fuzz_byte(FuzzInput& in) { return fuzz_empty(in) ? 0 : in.data[in.used++]; }

// The next n bytes (fewer at the end) into dest, the rest of dest zeroed.
inline void fuzz_bytes(FuzzInput& in, void* dest, std::size_t n) {
    if (n == 0) return;
    std::memset(dest, 0, n);
    const std::size_t take = in.size - in.used < n ? in.size - in.used : n;
    if (take > 0) std::memcpy(dest, in.data + in.used, take);
    in.used += take;
}

inline std::int32_t fuzz_int32(FuzzInput& in) {
    std::uint32_t bits = 0;
    fuzz_bytes(in, &bits, sizeof bits);
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Any double: the eight bytes as they come, so NaNs, infinities and
// subnormals turn up as often as ordinary values.
inline double fuzz_double(FuzzInput& in) {
    std::uint64_t bits = 0;
    fuzz_bytes(in, &bits, sizeof bits);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An int in [low, low + span), span from 1 to 256.
inline int fuzz_small(FuzzInput& in, int low, int span) { return low + fuzz_byte(in) % span; }

// A coordinate: mostly near a small canvas (-8 to 39), sometimes any int,
// sometimes an extreme value.
inline int fuzz_coordinate(FuzzInput& in) {
    const std::uint8_t kind = fuzz_byte(in);
    if (kind < 160) return fuzz_small(in, -8, 48);
    if (kind < 224) return fuzz_int32(in);
    constexpr std::int32_t kExtremes[] = {INT32_MIN, INT32_MIN + 1, -65536,        -32768,
                                          -32767,    32767,         32768,         65535,
                                          65536,     1 << 30,       INT32_MAX - 1, INT32_MAX};
    return kExtremes[fuzz_byte(in) % (sizeof kExtremes / sizeof kExtremes[0])];
}

// Any double, or one of the values that break arithmetic, or a plain small one.
inline double fuzz_any_double(FuzzInput& in) {
    const std::uint8_t kind = fuzz_byte(in);
    if (kind < 96) return fuzz_double(in);
    if (kind < 192) return static_cast<double>(fuzz_int32(in)) / 256.0;
    constexpr double kSpecial[] = {
        0.0,   -0.0,   1.0,    -1.0,    1e300,           -1e300,           1e-310,
        2.5e9, -2.5e9, 7500.0, -7500.0, __builtin_inf(), -__builtin_inf(), __builtin_nan("")};
    return kSpecial[fuzz_byte(in) % (sizeof kSpecial / sizeof kSpecial[0])];
}

// A brush half-size: mostly -2 to 4, sometimes any int (a huge brush may only
// cost the pixels it can reach in the buffer).
inline int fuzz_pen_size(FuzzInput& in) {
    if (fuzz_byte(in) < 224) return fuzz_small(in, -2, 7);
    return fuzz_int32(in);
}
