#pragma once

// Random dense systems with a known solution, the same on every machine: the
// linsolve tests solve them and bench/linsolve_bench.cpp times them.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace random_system {

struct System {
    int n = 0;
    std::vector<double> a;       // n x n, row by row, uniform in [-1, 1)
    std::vector<double> x_true;  // n values, uniform in [-1, 1)
    std::vector<double> b;       // A x_true, each rounded once from an extended-precision sum
};

// Uniform in [-1, 1) from the top 53 bits of a draw: the C++ standard fixes
// std::mt19937_64's output bit for bit, and leaves its distributions free.
inline double uniform(std::mt19937_64& engine) {
    return static_cast<double>(engine() >> 11) * 0x1p-52 - 1.0;
}

inline System make(int n, std::uint64_t seed) {
    System s;
    s.n = n;
    const std::size_t size = static_cast<std::size_t>(n);
    std::mt19937_64 engine(seed);
    s.a.resize(size * size);
    for (double& v : s.a) v = uniform(engine);
    s.x_true.resize(size);
    for (double& v : s.x_true) v = uniform(engine);
    s.b.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        long double sum = 0.0L;
        for (std::size_t j = 0; j < size; ++j) {
            sum += static_cast<long double>(s.a[i * size + j]) * s.x_true[j];
        }
        s.b[i] = static_cast<double>(sum);
    }
    return s;
}

// The augmented matrix [A | b] as linsolve reads it: one row a line, the
// numbers in %.17g (which reads back as the same doubles), blank-separated.
inline std::string text(const System& s) {
    const std::size_t size = static_cast<std::size_t>(s.n);
    std::string out;
    out.reserve(size * (size + 1) * 25);
    char number[32];
    const auto put = [&](double v, char after) {
        const auto result =
            std::to_chars(number, number + sizeof number, v, std::chars_format::general, 17);
        out.append(number, result.ptr);
        out += after;
    };
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t j = 0; j < size; ++j) put(s.a[i * size + j], ' ');
        put(s.b[i], '\n');
    }
    return out;
}

// ||b - A x||_inf / (||A||_inf ||x||_inf + ||b||_inf), evaluated in extended
// precision so that the figure is not the rounding of its own evaluation.
inline double backward_error(const System& s, const std::vector<double>& x) {
    const std::size_t size = static_cast<std::size_t>(s.n);
    long double residual = 0.0L, a_norm = 0.0L, x_norm = 0.0L, b_norm = 0.0L;
    for (std::size_t i = 0; i < size; ++i) {
        long double r = s.b[i];
        long double row = 0.0L;
        for (std::size_t j = 0; j < size; ++j) {
            r -= static_cast<long double>(s.a[i * size + j]) * x[j];
            row += std::fabs(static_cast<long double>(s.a[i * size + j]));
        }
        residual = std::max(residual, std::fabs(r));
        a_norm = std::max(a_norm, row);
        x_norm = std::max(x_norm, std::fabs(static_cast<long double>(x[i])));
        b_norm = std::max(b_norm, std::fabs(static_cast<long double>(s.b[i])));
    }
    return static_cast<double>(residual / (a_norm * x_norm + b_norm));
}

// ||x - x_true||_inf / ||x_true||_inf.
inline double forward_error(const System& s, const std::vector<double>& x) {
    double difference = 0.0, norm = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        difference = std::max(difference, std::fabs(x[i] - s.x_true[i]));
        norm = std::max(norm, std::fabs(s.x_true[i]));
    }
    return difference / norm;
}

}  // namespace random_system
