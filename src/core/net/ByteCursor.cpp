/*
 * Hands out the fields of a reply by moving one offset through a byte array that is held by
 * reference, so the array must outlive the cursor. Every fixed-size read goes through take. The
 * first read that falls short clears m_ok, and every later read then fails too.
 */
#include "core/net/ByteCursor.h"

#include <QtEndian>
#include <cstring>

namespace tw {

ByteCursor::ByteCursor(const QByteArray& bytes, qsizetype at)
    : m_bytes(bytes)
    , m_at(at) {}

std::optional<QByteArray> ByteCursor::take(qsizetype count) {
    // A negative count fails like a read past the end and also clears m_ok.
    if (!m_ok || count < 0 || m_at + count > m_bytes.size()) {
        m_ok = false;
        return std::nullopt;
    }
    QByteArray field = m_bytes.mid(m_at, count);
    m_at += count;
    return field;
}

std::optional<QByteArray> ByteCursor::text() {
    // With no NUL left, the text fails even when bytes remain. The NUL is consumed but not
    // returned: "ab\0" read from 0 gives "ab" and leaves the offset at 3.
    const qsizetype end = m_ok ? m_bytes.indexOf('\0', m_at) : -1;
    if (end < 0) {
        m_ok = false;
        return std::nullopt;
    }
    QByteArray field = m_bytes.mid(m_at, end - m_at);
    m_at = end + 1;
    return field;
}

std::optional<int> ByteCursor::byte() {
    const std::optional<QByteArray> field = take(1);
    if (!field)
        return std::nullopt;
    return static_cast<unsigned char>(field->at(0));
}

std::optional<qint16> ByteCursor::int16() {
    const std::optional<QByteArray> field = take(2);
    if (!field)
        return std::nullopt;
    return qFromLittleEndian<qint16>(field->constData());
}

std::optional<qint32> ByteCursor::int32() {
    const std::optional<QByteArray> field = take(4);
    if (!field)
        return std::nullopt;
    return qFromLittleEndian<qint32>(field->constData());
}

std::optional<float> ByteCursor::float32() {
    const std::optional<qint32> bits = int32();
    if (!bits)
        return std::nullopt;
    float value = 0;
    // The int32's bits are copied into the float unchanged, so the value is the float stored
    // little-endian in the reply.
    std::memcpy(&value, &*bits, sizeof value);
    return value;
}

bool ByteCursor::skip(qsizetype count) {
    return take(count).has_value();
}

} // namespace tw
