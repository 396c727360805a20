// ReadOnlyFolder on Windows is not made: a folder that even an administrator cannot change needs
// access control lists, and Wine, which runs these tests, does not enforce them.
#include "TestSupport.h"

namespace tw::test {

ReadOnlyFolder::ReadOnlyFolder(const std::map<QString, QByteArray>&)
    : m_problem(
          QStringLiteral("no read-only folder on Windows: Wine does not enforce file access control lists")) {
}

ReadOnlyFolder::~ReadOnlyFolder() = default;

} // namespace tw::test
