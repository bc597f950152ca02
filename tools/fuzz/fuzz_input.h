#pragma once
// A property check that stops the run (libFuzzer then keeps the input), and a
// plain reader of the input from the front, so that seeds are easy to write:
// fixed bytes first, then fields ended by a line break, then the rest.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define FUZZ_CHECK(cond)                                                                            \
    do {                                                                                            \
        if (!(cond)) {                                                                              \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                           \
        }                                                                                           \
    } while (0)

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    // The next byte, 0 once the input is used up.
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // The next eight bytes, little-endian (missing ones count as zero).
    std::uint64_t word() {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= std::uint64_t(byte()) << (8 * i);
        return value;
    }
    // Up to the next line break (dropped) or the end.
    std::string line() {
        std::string out;
        while (m_pos < m_size && m_data[m_pos] != '\n') out += char(m_data[m_pos++]);
        if (m_pos < m_size) ++m_pos;
        return out;
    }
    std::string rest() {
        std::string out(reinterpret_cast<const char *>(m_data) + m_pos, m_size - m_pos);
        m_pos = m_size;
        return out;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace fuzz
