#pragma once

#include <QString>
#include <cstdio>

namespace tw {

// What the command line's subcommands share: how they print and where they find their files.

// `text` and a line end on `stream`, UTF-8, flushed at once (the output may be a pipe read line by
// line, as systemd's journal reads it).
void printLine(std::FILE* stream, const QString& text);

// The launcher folder the programs use when none is given: the working folder or the program's
// folder when it holds Mods.txt, else the per-user config folder.
QString foundLauncherFolder();

// "PROGRAM: PROBLEM" and the usage, whose "%1" stand for the program's name, on standard error; the
// exit status of a usage error (2).
int usageError(const QString& programPath, const QString& problem, const QString& usage);

} // namespace tw
