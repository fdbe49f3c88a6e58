/*
 * Turns a manifest's text into one entry per sensor line: comment cut, words split, the rest
 * handed to the argument parser. A line that cannot be used stays in the list with its error, so
 * that the caller can report it by number.
 */
#include "cli/batch.h"

#include <QProcess>

namespace cli {

std::vector<ManifestLine> ParseManifest(const QString& text, const QStringList& inherited) {
    std::vector<ManifestLine> lines;
    const QStringList rows = text.split('\n');
    for (int i = 0; i < rows.size(); ++i) {
        QString row = rows[i];
        if (const qsizetype hash = row.indexOf('#'); hash >= 0)
            row.truncate(hash);
        row = row.trimmed();
        if (row.isEmpty())
            continue;
        QStringList words = QProcess::splitCommand(row);
        ManifestLine line;
        // Blank and comment rows are counted too: a command below two comment rows has number 3.
        line.number = i + 1;
        line.port = words.takeFirst();
        line.text = words.join(' ');
        if (words.isEmpty()) {
            line.parsed.error = "a port without a command";
        } else {
            // The parser sees, for example, --json, then the line's words, then --port.
            line.parsed = ParseArguments(inherited + words + QStringList{"--port", line.port});
            if (line.parsed.invocation && line.parsed.invocation->command == Command::Batch)
                line.parsed = {std::nullopt, false, false, "batch cannot be nested"};
            else if (line.parsed.help || line.parsed.version)
                line.parsed = {std::nullopt, false, false, "--help and --version are no batch commands"};
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace cli
