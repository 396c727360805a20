/*
 * Finds one control below a root object by its object name and meta-type, and ends the program
 * when a lookup fails. findControl keeps only the named children that the given meta-object
 * accepts and returns the single match. Otherwise it fills `problem`, and the header's control
 * template hands that text to failControlLookup.
 */
#include "Controls.h"

#include <QMetaObject>
#include <cstdlib>

namespace tw::test {

QObject* findControl(QObject& root, const char* objectName, const QMetaObject& type, QString& problem) {
    const QString name = QString::fromLatin1(objectName);
    const QList<QObject*> named = root.findChildren<QObject*>(name);
    QList<QObject*> matching;
    // QMetaObject::cast accepts the type and its subclasses, so same-named objects of unrelated
    // types never count as matches.
    for (QObject* object : named)
        if (type.cast(object))
            matching << object;
    if (matching.size() == 1) {
        problem.clear();
        return matching.first();
    }
    const QString where = QString::fromLatin1(root.metaObject()->className());
    const QString wanted = QString::fromLatin1(type.className());
    // There are three cases: several matches, a name held only by other types (only the first
    // one's class is reported), or no such name at all.
    if (matching.size() > 1)
        problem = QStringLiteral("%1 has %2 objects of type %3 named \"%4\"")
                      .arg(where)
                      .arg(matching.size())
                      .arg(wanted, name);
    else if (!named.isEmpty())
        problem =
            QStringLiteral("\"%1\" in %2 is a %3, not a %4")
                .arg(name, where, QString::fromLatin1(named.first()->metaObject()->className()), wanted);
    else
        problem = QStringLiteral("%1 has no %2 named \"%3\"").arg(where, wanted, name);
    return nullptr;
}

void failControlLookup(const QString& problem) {
    qFatal("control lookup: %s", qPrintable(problem));
    std::abort(); // not reached: a fatal message ends the program
}

} // namespace tw::test
