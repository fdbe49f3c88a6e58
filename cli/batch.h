// A batch manifest: one line per command, its port and then the command with its arguments as on the command
// line; "#" starts a comment. A port may have several lines: they run in turn.
#pragma once
#include "cli/invocation.h"

#include <QString>

#include <vector>

namespace cli {

struct ManifestLine {
    int number = 0; // line number in the manifest, from 1
    QString port;
    QString text; // the command and its arguments as written
    ParseResult parsed;
};

// The lines of `text` that name a sensor; each parsed with `inherited` (the batch's own options, such as
// --json or --baud) in front of its own arguments, so that a line may override them.
std::vector<ManifestLine> ParseManifest(const QString& text, const QStringList& inherited);

} // namespace cli
