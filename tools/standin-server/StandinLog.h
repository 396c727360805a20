#pragma once
// Reads the start records the stand-in programs append to TARNWICK_STANDIN_LOG (format in
// standin_log.h). Plain C++, for tests of every layer.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::standin {

struct StartRecord {
    std::int64_t pid = 0;
    std::string workingDir;
    std::vector<std::string> argv; // argv[0] first
    // LD_LIBRARY_PATH and the TARNWICK_* variables the program was given, by name.
    std::map<std::string, std::string> environment;
};

namespace detail {
class Reader {
public:
    explicit Reader(std::string text)
        : m_text(std::move(text)) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    bool startsWith(const std::string& word) const { return m_text.compare(m_pos, word.size(), word) == 0; }
    void expect(const std::string& word) {
        if (m_text.compare(m_pos, word.size(), word) != 0)
            fail("expected \"" + word + "\"");
        m_pos += word.size();
    }
    std::int64_t number(char terminator) {
        std::int64_t value = 0;
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            value = value * 10 + (m_text[m_pos++] - '0');
        if (m_pos == start || m_pos >= m_text.size() || m_text[m_pos] != terminator)
            fail("expected a number");
        ++m_pos;
        return value;
    }
    std::string counted() {
        const auto length = static_cast<std::size_t>(number(':'));
        if (m_text.size() - m_pos < length + 1 || m_text[m_pos + length] != '\n')
            fail("text shorter than its count");
        std::string value = m_text.substr(m_pos, length);
        m_pos += length + 1;
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("stand-in log, byte " + std::to_string(m_pos) + ": " + what);
    }
    std::string m_text;
    std::size_t m_pos = 0;
};
} // namespace detail

// Every complete record of the file in the order written; none when the file does not exist.
// Throws std::runtime_error on a damaged file.
inline std::vector<StartRecord> readStartRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    detail::Reader reader(std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<StartRecord> records;
    while (!reader.atEnd()) {
        StartRecord r;
        reader.expect("record\npid ");
        r.pid = reader.number('\n');
        reader.expect("cwd ");
        r.workingDir = reader.counted();
        reader.expect("argc ");
        const auto argc = reader.number('\n');
        for (std::int64_t i = 0; i < argc; ++i) {
            reader.expect("arg ");
            r.argv.push_back(reader.counted());
        }
        while (reader.startsWith("env ")) {
            reader.expect("env ");
            const std::string variable = reader.counted();
            const auto equals = variable.find('=');
            r.environment[variable.substr(0, equals)] =
                equals == std::string::npos ? std::string() : variable.substr(equals + 1);
        }
        reader.expect("end\n");
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace tw::standin
