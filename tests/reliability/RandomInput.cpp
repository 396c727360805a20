/*
 * Draws all test input from one mt19937_64 engine, seeded once from TARNWICK_FUZZ_SEED or a fixed
 * fallback, so the same seed gives the same sequence again. text, bytes and mutated all draw
 * through number, and mutated also calls text, so they share one stream and the order of calls
 * decides every result.
 */
#include "RandomInput.h"

#include <QtGlobal>
#include <array>

namespace tw::test {

namespace {

// An unset or non-numeric variable leaves ok false and gives the fixed seed; "0" parses and gives
// seed 0.
quint64 seedFromEnvironment() {
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("TARNWICK_FUZZ_SEED").toULongLong(&ok);
    return ok ? seed : 0x7a3c'2024'0501ULL;
}

// Characters with a meaning to some reader, and letters beyond ASCII of every UTF-8 length.
const std::array<char32_t, 21> awkward{U',',  U'"', U' ',  U' ',   U'\t',  U'\r',   U'\n',
                                       U'\0', U'/', U'\\', U'-',   U'0',   U'1',    U'9',
                                       U'.',  U'e', U'*',  0x00fc, 0x65e5, 0x1f600, 0xfeff};

} // namespace

// m_seed is declared before m_engine, so it is set first and the engine can be built from it.
RandomInput::RandomInput()
    : m_seed(seedFromEnvironment())
    , m_engine(m_seed) {}

// Both bounds are included, and lowest must not exceed highest.
int RandomInput::number(int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(m_engine);
}

// Draws 1 to 100, so chance(0) is never true, chance(100) always, and chance(30) holds for 30 of
// the 100 values.
bool RandomInput::chance(int percent) {
    return number(1, 100) <= percent;
}

// The length counts code points, so one awkward pick such as 0x1f600 adds two UTF-16 units and
// size() can be larger than maxLength.
QString RandomInput::text(int maxLength) {
    QString result;
    const int length = number(0, maxLength);
    for (int i = 0; i < length; ++i) {
        if (chance(50))
            result += QString::fromUcs4(&awkward[std::size_t(number(0, int(awkward.size()) - 1))], 1);
        else
            result += QChar(char16_t(number(0x20, 0x7e)));
    }
    return result;
}

QByteArray RandomInput::bytes(int maxLength) {
    QByteArray result;
    const int length = number(0, maxLength);
    for (int i = 0; i < length; ++i) {
        // Kinds 0 to 4 (half) give a byte above 0x7F, kind 5 one of CR, LF, comma or quote, and
        // kinds 6 to 9 any ASCII byte, NUL included.
        const int kind = number(0, 9);
        if (kind < 5)
            result += char(number(0x80, 0xff));
        else if (kind == 5)
            result += "\r\n,\""[number(0, 3)];
        else
            result += char(number(0x00, 0x7f));
    }
    return result;
}

QByteArray RandomInput::mutated(const QByteArray& seed) {
    QByteArray bytes = seed;
    // At least one edit always happens. On an empty array at is 0, which every case below can use.
    const int edits = number(1, 8);
    for (int i = 0; i < edits; ++i) {
        const int at = bytes.isEmpty() ? 0 : number(0, int(bytes.size()) - 1);
        switch (number(0, 5)) {
        case 0: // flip one byte to anything
            if (!bytes.isEmpty())
                bytes[at] = char(number(0, 255));
            break;
        case 1: // insert a piece of awkward text
            bytes.insert(at, text(6).toUtf8());
            break;
        case 2: // delete a stretch
            bytes.remove(at, number(0, 16));
            break;
        case 3: // copy a stretch somewhere else
            // The insert position may equal size(), which appends the copied stretch.
            bytes.insert(number(0, int(bytes.size())), bytes.mid(at, number(0, 64)));
            break;
        case 4: // cut the end off
            bytes.truncate(at);
            break;
        default: // raw bytes that are not UTF-8
            bytes.insert(at, QByteArray(number(1, 4), char(number(0x80, 0xff))));
            break;
        }
    }
    return bytes;
}

// Zero, negative or unparsable values give fallback.
int fuzzRounds(int fallback) {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("TARNWICK_FUZZ_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : fallback;
}

} // namespace tw::test
