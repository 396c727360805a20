#pragma once
// Seeded random input for the readers and the form. The seed and the number of rounds come from
// TARNWICK_FUZZ_SEED and TARNWICK_FUZZ_ROUNDS when set, so a failing run can be repeated exactly
// and the soak script can run longer.

#include <QByteArray>
#include <QString>
#include <random>

namespace tw::test {

class RandomInput {
public:
    RandomInput();
    quint64 seed() const { return m_seed; }

    int number(int lowest, int highest);
    bool chance(int percent);
    // A text of up to `maxLength` characters drawn mostly from what files and fields find hard:
    // commas, quotes, blanks, tabs, line breaks, NUL, slashes, letters beyond ASCII (as an operator
    // can type them: whole characters, never half of a surrogate pair).
    QString text(int maxLength);
    // Up to `maxLength` bytes of any value, half of them above 0x7F, with line breaks and commas
    // mixed in: text from an 8-bit editor, or no text at all.
    QByteArray bytes(int maxLength);
    // `seed` after a few random edits: bytes flipped, inserted, deleted, copied or cut off.
    QByteArray mutated(const QByteArray& seed);

private:
    quint64 m_seed;
    std::mt19937_64 m_engine;
};

// TARNWICK_FUZZ_ROUNDS when set, else `fallback`.
int fuzzRounds(int fallback);

} // namespace tw::test
