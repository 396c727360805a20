/*
 * Writes one generation of the three torn-write files through the launcher's own writers, so tests
 * compare against bytes those writers really produce. saveGeneration fills the server.cfg fields,
 * then the mapcycle and motd line lists, all sized by repeatsOf, and writes the files in a fixed
 * order, stopping at the first failure.
 */
#include "TornWriteContents.h"

#include "core/editors/MapCycleFile.h"
#include "core/editors/MotdFile.h"
#include "core/servercfg/ServerCfgWriter.h"

namespace tw::test {

namespace {

// Generation 1 is many times longer than generation 0, so a torn file cannot pass for either.
int repeatsOf(int generation) {
    return generation == 0 ? 2 : 300;
}

FieldValues serverCfgValues(int generation) {
    FieldValues values;
    values.texts.insert(QStringLiteral("serverName"),
                        QStringLiteral("Generation %1, ").arg(generation).repeated(repeatsOf(generation)));
    // Every field moves with the generation, for example a time limit of 20 or 21 and friendly
    // fire of 0 or 1.
    values.texts.insert(QStringLiteral("timeLimit"), QString::number(20 + generation));
    values.numbers.insert(QStringLiteral("friendlyFire"), generation);
    return values;
}

QStringList numbered(const QString& stem, int generation) {
    QStringList lines;
    for (int i = 0; i < repeatsOf(generation); ++i)
        lines << stem.arg(generation).arg(i);
    return lines;
}

} // namespace

QStringList tornWriteFileNames() {
    return {QStringLiteral("server.cfg"), QStringLiteral("mapcycle.txt"), QStringLiteral("motd.txt")};
}

Outcome saveGeneration(const QString& folder, int generation) {
    const QString base = folder + QLatin1Char('/');
    // An Outcome that tests true is a failure, and returning it leaves the later files unwritten.
    if (Outcome failure = writeServerCfgFile(base + QStringLiteral("server.cfg"),
                                             renderServerCfg(serverCfgValues(generation))))
        return failure;
    if (Outcome failure = writeMapCycle(base + QStringLiteral("mapcycle.txt"),
                                        numbered(QStringLiteral("de_generation%1_%2"), generation)))
        return failure;
    return writeMotd(base + QStringLiteral("motd.txt"),
                     numbered(QStringLiteral("Generation %1, line %2: welcome, \"guest\""), generation),
                     QStringLiteral("http://tarnwick.example.org"));
}

} // namespace tw::test
