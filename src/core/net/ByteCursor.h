#pragma once

#include <QByteArray>
#include <optional>

namespace tw {

// Reads the fields of a query reply in order: NUL-ended texts and little-endian numbers. Once a read
// runs past the end, it and every later read fail, so a cut reply is told from a whole one.
class ByteCursor {
public:
    ByteCursor(const QByteArray& bytes, qsizetype at);

    std::optional<QByteArray> text();
    std::optional<int> byte();
    std::optional<qint16> int16();
    std::optional<qint32> int32();
    std::optional<float> float32();
    // Passes over `count` bytes; fails like a read when they are not all there.
    bool skip(qsizetype count);

    // True while no read has run past the end.
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_bytes.size(); }

private:
    // The next `count` bytes, or nothing when they are not all there.
    std::optional<QByteArray> take(qsizetype count);

    const QByteArray& m_bytes;
    qsizetype m_at;
    bool m_ok = true;
};

} // namespace tw
