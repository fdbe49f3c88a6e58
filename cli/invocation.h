// The command line of korva-cli (and of each line of a batch manifest): options before or after the
// command, checked here so that a command starts only with what it needs.
#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

enum class Command { Ports, Identify, Get, Put, Diff, Monitor, Record, Batch };

struct Invocation {
    Command command = Command::Identify;
    QStringList operands; // what follows the command, options taken out
    std::optional<QString> port;
    std::optional<int> baud;
    std::optional<QString> settingsFile;
    bool json = false;
    // get / put
    QString memory;     // "ram" or "eeprom" (--from for get, --to for put)
    QString outputFile; // get -o; empty: the parameter file goes to stdout
    bool dryRun = false;
    bool partial = false;
    bool noBackup = false; // put --to eeprom without the backup of what EEPROM held
    // monitor / record
    std::optional<long long> samples;
    std::optional<double> seconds;
    double increment = 0.0;
    bool force = false;
};

struct ParseResult {
    std::optional<Invocation> invocation;
    bool help = false;
    bool version = false;
    QString error;     // set when the line cannot be used
    bool json = false; // --json given, also when the line cannot be used: its error is then a JSON object too
};

// Parses `arguments` (without the program name).
ParseResult ParseArguments(const QStringList& arguments);

// The --help text: usage, commands, options, exit codes.
QString HelpText();

// The rates --baud takes.
bool IsSupportedBaud(int baud);

} // namespace cli
