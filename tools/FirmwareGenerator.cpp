/*
 * Builds a pseudo-random byte image of a requested size from a seed, mixing runs that look like
 * instruction words, address tables, short texts and constant fill. generateFirmware draws a chunk
 * kind from the generator, and each emitter takes further draws and writes through Emitter, which
 * drops bytes once the size is reached. The same seed and size always give the same bytes. An
 * image made from the same seed but with a smaller size is a prefix of the larger one.
 */
#include "tools/FirmwareGenerator.h"

#include <cstdint>

namespace {

// splitmix64 spreads small seeds (0, 1, 2, ...) over the whole state space.
std::uint64_t splitmix64(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class XorShift64Star {
public:
    explicit XorShift64Star(std::uint64_t seed)
        : m_state(splitmix64(seed))
    {
        if (m_state == 0)
            m_state = 0x2545F4914F6CDD1Dull; // xorshift must not start at 0
    }

    std::uint32_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        // The output is the upper 32 bits of the multiplied state, not the state itself.
        return static_cast<std::uint32_t>((m_state * 0x2545F4914F6CDD1Dull) >> 32);
    }

    // Uniform enough for chunk sizes; n > 0.
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint64_t m_state;
};

// High bytes of common instructions of a 32-bit core, so code regions repeat like real code.
constexpr std::uint8_t kOpcodes[] = {0xE5, 0xE3, 0xE1, 0xEB, 0xE2, 0xE0, 0x1A, 0x0A,
                                     0xE8, 0xE9, 0xEA, 0xE4, 0x3A, 0x13, 0xE7, 0xE6};
constexpr const char* kWords[] = {"KX40T", "BOOT", "MAIN", "flash", "sector", "erase", "write",
                                  "USB", "MIDI", "clock", "mixer", "input", "output", "gain",
                                  "V2.00", "error", "ready", "update", "DSP", "codec"};

class Emitter {
public:
    Emitter(QByteArray& out, qint64 size)
        : m_out(out)
        , m_size(size)
    {
    }
    // put ignores bytes past the size, so an emitter may run over the end of its chunk and the
    // image still ends at exactly size bytes.
    bool full() const { return m_out.size() >= m_size; }
    void put(std::uint32_t byte)
    {
        if (!full())
            m_out.append(static_cast<char>(byte & 0xFF));
    }

private:
    QByteArray& m_out;
    qint64 m_size;
};

void emitCode(Emitter& e, XorShift64Star& rng)
{
    const std::uint32_t words = 4 + rng.below(60);
    for (std::uint32_t i = 0; i < words && !e.full(); ++i) {
        const std::uint32_t r = rng.next();
        e.put(r);                                 // immediate: any value
        e.put((r >> 8) & 0x0F);                   // register fields
        e.put(kOpcodes[(r >> 12) & 0x0F] & 0x9F); // addressing mode
        e.put(kOpcodes[(r >> 16) & 0x0F]);        // condition and opcode
    }
}

void emitTable(Emitter& e, XorShift64Star& rng)
{
    std::uint32_t value = 0x08000000u + (rng.next() & 0x000FFFFCu);
    // The stride is 4, 8, 16 or 32, and the mask above clears the low two bits, so every entry
    // stays a multiple of 4.
    const std::uint32_t stride = 4u << rng.below(4);
    const std::uint32_t entries = 4 + rng.below(28);
    for (std::uint32_t i = 0; i < entries && !e.full(); ++i, value += stride) {
        // Each entry is written low byte first.
        for (int shift = 0; shift < 32; shift += 8)
            e.put(value >> shift);
    }
}

void emitText(Emitter& e, XorShift64Star& rng)
{
    const std::uint32_t words = 1 + rng.below(5);
    for (std::uint32_t i = 0; i < words && !e.full(); ++i) {
        for (const char* c = kWords[rng.below(sizeof kWords / sizeof kWords[0])]; *c != '\0'; ++c)
            e.put(static_cast<std::uint8_t>(*c));
        // Words are separated by spaces, and the last one ends with a NUL.
        e.put(i + 1 < words ? ' ' : '\0');
    }
}

void emitFill(Emitter& e, XorShift64Star& rng)
{
    const std::uint32_t value = rng.below(2) != 0 ? 0xFF : 0x00;
    const std::uint32_t length = 8 + rng.below(120);
    for (std::uint32_t i = 0; i < length; ++i)
        e.put(value);
}

} // namespace

QByteArray generateFirmware(quint64 seed, qint64 size)
{
    QByteArray out;
    // A size of zero or less gives an empty array without drawing from the generator.
    if (size <= 0)
        return out;
    out.reserve(size);
    XorShift64Star rng(seed);
    Emitter e(out, size);
    while (!e.full()) {
        // Out of 100 draws, 62 pick code, 18 a table, 10 text and 10 fill.
        const std::uint32_t kind = rng.below(100);
        if (kind < 62)
            emitCode(e, rng);
        else if (kind < 80)
            emitTable(e, rng);
        else if (kind < 90)
            emitText(e, rng);
        else
            emitFill(e, rng);
    }
    return out;
}
