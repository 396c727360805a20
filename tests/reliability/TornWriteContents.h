#pragma once
// The files the torn-write helper saves: server.cfg, mapcycle.txt and motd.txt, each in two
// generations of different length, written with the launcher's own writers.

#include "core/files/ErrorControl.h"

#include <QStringList>

namespace tw::test {

QStringList tornWriteFileNames();

// Saves every file of `generation` (0 or 1) into `folder`, one after the other.
Outcome saveGeneration(const QString& folder, int generation);

} // namespace tw::test
