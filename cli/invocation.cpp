/*
 * Turns an argument list into either a checked Invocation or a single error text, without touching
 * a file, a port or the terminal. ParseArguments lets QCommandLineParser split the words, finds
 * the command in a table, and has each option checked against that command before reading values.
 * Numbers are then converted and range-checked, and a switch tests the operand count and the
 * options a command can't do without. The first error found ends the work, and the invocation is
 * filled in only when none was found. HelpText is written by hand, apart from the parser's option
 * list.
 */
#include "cli/invocation.h"

#include <QCommandLineParser>

#include <array>
#include <cmath>

namespace cli {

namespace {

struct CommandName {
    const char* name;
    Command command;
};
// The array size is part of the type: a new command needs the 8 raised as well as a row here, a
// case in the switch of ParseArguments and, for options of its own, a test in Allows.
constexpr std::array<CommandName, 8> kCommands{{{"ports", Command::Ports},
                                                {"identify", Command::Identify},
                                                {"get", Command::Get},
                                                {"put", Command::Put},
                                                {"diff", Command::Diff},
                                                {"monitor", Command::Monitor},
                                                {"record", Command::Record},
                                                {"batch", Command::Batch}}};

// The comparison is exact and case-sensitive, so "Get" gives nullopt, which the caller reports as
// an unknown command.
std::optional<Command> CommandNamed(const QString& name) {
    for (const CommandName& c : kCommands)
        if (name == QLatin1String(c.name))
            return c.command;
    return std::nullopt;
}

// Which options a command takes beyond the common ones.
bool Allows(Command c, const QString& option) {
    // Names are compared in their long form; ParseArguments translates -o and -n before it asks.
    if (option == "from" || option == "output")
        return c == Command::Get;
    if (option == "to" || option == "dry-run" || option == "partial" || option == "no-backup")
        return c == Command::Put;
    if (option == "samples")
        return c == Command::Monitor || c == Command::Record;
    if (option == "seconds")
        return c == Command::Monitor;
    if (option == "increment" || option == "force")
        return c == Command::Record;
    // The common options end up here: port, baud, settings and json, and also the short names p
    // and b, which therefore need no translation. An option meant for one command only must get a
    // test above, or every command accepts it.
    return true;
}

// Reads the value of --from or --to without regard to case: "EEPROM" gives "eeprom". For another
// word it sets `error` and still returns the word in lower case, so the caller has to go by
// `error`, not by the result. Both arguments go into the message in one arg() call, so a "%1"
// typed by the user is not substituted again.
QString Memory(const QString& value, QString& error, const char* option) {
    const QString v = value.toLower();
    if (v != "ram" && v != "eeprom")
        error = QStringLiteral("--%1 takes ram or eeprom, not '%2'").arg(option, value);
    return v;
}

} // namespace

// The error for --baud and the help text spell out the same rates by hand, so a change here has to
// be made in those two texts as well.
bool IsSupportedBaud(int baud) {
    return baud == 9600 || baud == 19200 || baud == 38400 || baud == 57600 || baud == 115200;
}

// The order of the steps decides which error a line with several gets: syntax, then a missing or
// unknown command, options foreign to the command, option values, and last the operand count and
// required options. For example "put --baud 1" complains about the baud rate, not about the
// missing file.
ParseResult ParseArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // A single dash before a word means a long option, so "-json" equals "--json". It also means
    // that a short option can't have its value attached: "-n 5" works, while "-n5" is looked up as
    // an option named "n5" and refused.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "");
    const QCommandLineOption version("version", "");
    const QCommandLineOption port({"p", "port"}, "", "P");
    const QCommandLineOption baud({"b", "baud"}, "", "B");
    const QCommandLineOption settings("settings", "", "FILE");
    const QCommandLineOption json("json", "");
    const QCommandLineOption from("from", "", "MEMORY");
    const QCommandLineOption to("to", "", "MEMORY");
    const QCommandLineOption output({"o", "output"}, "", "FILE");
    const QCommandLineOption dryRun("dry-run", "");
    const QCommandLineOption partial("partial", "");
    const QCommandLineOption noBackup("no-backup", "");
    const QCommandLineOption samples({"n", "samples"}, "", "N");
    const QCommandLineOption seconds("seconds", "", "S");
    const QCommandLineOption increment("increment", "", "S");
    const QCommandLineOption force("force", "");
    parser.addOptions({help, version, port, baud, settings, json, from, to, output, dryRun, partial, noBackup,
                       samples, seconds, increment, force});

    ParseResult result;
    // The parser skips the first element as the program's name, so one is put in front. parse()
    // only reports failure, where process() would print and end the whole program.
    const bool parsed = parser.parse(QStringList{"korva-cli"} + arguments);
    // A line the parser refused still says whether its error is wanted as JSON.
    result.json = parsed ? parser.isSet(json) : arguments.contains("--json") || arguments.contains("-json");
    if (!parsed) {
        result.error = parser.errorText();
        return result;
    }
    // Help and version are answered before a command is looked for, so "korva-cli --help" works
    // alone and "get --help" doesn't ask for --from. With both given, help wins. An unknown option
    // on the same line has already failed above.
    if (parser.isSet(help)) {
        result.help = true;
        return result;
    }
    if (parser.isSet(version)) {
        result.version = true;
        return result;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        result.error = "no command given (try --help)";
        return result;
    }
    // takeFirst() shortens only this copy, leaving the operands in it. The parser's own list still
    // begins with the command's name, which the messages below take from there.
    const auto command = CommandNamed(positional.takeFirst());
    if (!command) {
        result.error =
            QStringLiteral("unknown command '%1' (try --help)").arg(parser.positionalArguments()[0]);
        return result;
    }
    // optionNames() gives the names as typed, so the short forms of command-specific options are
    // mapped for the check while the message keeps the user's form: "get -n 5" is tested as
    // "samples" and answered with "get takes no option -n".
    for (const QString& name : parser.optionNames()) {
        const QString longName = name == "o"   ? QStringLiteral("output")
                                 : name == "n" ? QStringLiteral("samples")
                                               : name;
        if (!Allows(*command, longName)) {
            result.error = QStringLiteral("%1 takes no option %2%3")
                               .arg(parser.positionalArguments()[0], name.size() == 1 ? "-" : "--", name);
            return result;
        }
    }

    Invocation inv;
    inv.command = *command;
    inv.operands = positional;
    inv.json = parser.isSet(json);
    // An alias: whatever is written to `error` from here on, also by Memory() and the operands
    // lambda, lands in the result. It is empty at this point, since each earlier error has
    // returned.
    QString& error = result.error;
    if (parser.isSet(port))
        inv.port = parser.value(port);
    if (parser.isSet(settings))
        inv.settingsFile = parser.value(settings);
    // Values are checked for whichever command was given. When an option is repeated, value()
    // returns the last one, so "-b 9600 -b 19200" means 19200.
    if (parser.isSet(baud)) {
        bool ok = false;
        const int b = parser.value(baud).toInt(&ok);
        if (!ok || !IsSupportedBaud(b)) {
            error = QStringLiteral("--baud takes 9600, 19200, 38400, 57600 or 115200, not '%1'")
                        .arg(parser.value(baud));
            return result;
        }
        inv.baud = b;
    }
    if (parser.isSet(samples)) {
        bool ok = false;
        const long long n = parser.value(samples).toLongLong(&ok);
        // Zero and negative counts are refused for both commands that take the option; the upper
        // limit applies to record alone and is tested in its case below.
        if (!ok || n < 1) {
            error =
                QStringLiteral("--samples takes a whole number from 1, not '%1'").arg(parser.value(samples));
            return result;
        }
        inv.samples = n;
    }
    if (parser.isSet(seconds)) {
        bool ok = false;
        const double s = parser.value(seconds).toDouble(&ok);
        if (!ok || !std::isfinite(s) || s <= 0.0) {
            error = QStringLiteral("--seconds takes a time above 0, not '%1'").arg(parser.value(seconds));
            return result;
        }
        inv.seconds = s;
    }
    if (parser.isSet(increment)) {
        bool ok = false;
        inv.increment = parser.value(increment).toDouble(&ok);
        // Both ends are allowed: 0 and 86400 pass, -1 and 86401 don't. The value is already stored
        // in `inv` when it is refused, which does no harm because `inv` is not handed out on this
        // return.
        if (!ok || !std::isfinite(inv.increment) || inv.increment < 0.0 || inv.increment > 86400.0) {
            error = QStringLiteral("--increment takes seconds from 0 to 86400, not '%1'")
                        .arg(parser.value(increment));
            return result;
        }
    }
    inv.dryRun = parser.isSet(dryRun);
    inv.partial = parser.isSet(partial);
    inv.noBackup = parser.isSet(noBackup);
    inv.force = parser.isSet(force);
    // value() is empty for an option not given, and empty is what the field uses for stdout, so no
    // isSet() test is needed.
    inv.outputFile = parser.value(output);

    // Compares the number of operands, the command's name not counted, and returns whether the
    // line is still free of errors. Cases with more to check stop on false, so that the usage text
    // isn't overwritten by a later message.
    const auto operands = [&](int n, const char* usage) {
        if (inv.operands.size() != n)
            error = QStringLiteral("usage: korva-cli %1").arg(usage);
        return error.isEmpty();
    };
    switch (inv.command) {
    case Command::Ports:
        operands(0, "ports");
        break;
    case Command::Identify:
        operands(0, "identify [--port P]");
        break;
    case Command::Get:
        if (!operands(0, "get --from ram|eeprom [-o FILE]"))
            break;
        if (!parser.isSet(from))
            error = "get needs --from ram or --from eeprom";
        else
            inv.memory = Memory(parser.value(from), error, "from");
        break;
    case Command::Put:
        if (!operands(1, "put FILE --to ram|eeprom [--dry-run] [--partial] [--no-backup]"))
            break;
        if (!parser.isSet(to))
            error = "put needs --to ram or --to eeprom";
        else
            inv.memory = Memory(parser.value(to), error, "to");
        break;
    case Command::Diff:
        // Only the count is checked: any word other than ram or eeprom passes here too.
        operands(2, "diff A B   (each a parameter file, ram or eeprom)");
        break;
    case Command::Monitor:
        operands(0, "monitor [--samples N] [--seconds S]");
        break;
    case Command::Record:
        if (!operands(1, "record FILE --samples N [--increment S] [--force]"))
            break;
        // The presence test has to come first, since the next condition dereferences the optional.
        // 65535 samples pass and 65536 are refused.
        if (!inv.samples)
            error = "record needs --samples N";
        else if (*inv.samples > 65535)
            error = "record takes at most 65535 samples";
        break;
    case Command::Batch:
        operands(1, "batch MANIFEST");
        break;
    }
    // The cases above only set `error` and break, so this is where a failed one is kept from
    // yielding an invocation.
    if (error.isEmpty())
        result.invocation = inv;
    return result;
}

QString HelpText() {
    // Nothing ties this text to the parser: options, limits, defaults and exit codes are repeated
    // here and have to be changed along with the code.
    return QStringLiteral(
        "Usage: korva-cli [--port P] [--baud B] [--json] COMMAND [ARGS]\n"
        "The sensor of the KORVA-QZ-Vador tool from a terminal. Options may also follow the command.\n"
        "\n"
        "Commands:\n"
        "  ports                        the serial devices found, with their by-id names\n"
        "  identify                     echo check, firmware text, model and profile; refuses what the\n"
        "                               tool refuses\n"
        "  get --from ram|eeprom [-o FILE]\n"
        "                               both parameter frames into a parameter file (stdout without -o)\n"
        "  put FILE --to ram|eeprom [--dry-run] [--partial] [--no-backup]\n"
        "                               sends a parameter file, reads it back and compares word for word;\n"
        "                               a file read only in part is refused unless --partial is given;\n"
        "                               --dry-run prints what would change and writes nothing; before a\n"
        "                               write to EEPROM, what EEPROM held is saved as a parameter file in\n"
        "                               ~/.local/share/KORVA-QZ-Vador/backups (--no-backup: none)\n"
        "  diff A B                     compares two of: a parameter file, ram, eeprom\n"
        "  monitor [--samples N] [--seconds S]\n"
        "                               run mode's values, one line per cycle; Ctrl-C ends it\n"
        "  record FILE --samples N [--increment S] [--force]\n"
        "                               the data recorder's file; --force replaces an existing file\n"
        "  batch MANIFEST               one line per command: PORT COMMAND [ARGS]; the ports at the same\n"
        "                               time, the lines of one port in turn; checked first: nothing runs\n"
        "                               when a line is wrong\n"
        "\n"
        "Options:\n"
        "  -p, --port P       a port number (the tool's [PORTS] of its settings file, else /dev/ttyS<P-1>),\n"
        "                     a device path (/dev/ttyUSB0, /dev/serial/by-id/...) or a network address\n"
        "                     (tcp://HOST:PORT, rfc2217://HOST:PORT); default: the settings file's port\n"
        "  -b, --baud B       9600, 19200, 38400, 57600 or 115200; default: the settings file's, else 19200\n"
        "      --json         one JSON object (one per line for monitor and batch), also for a usage error;\n"
        "                     its keys are listed in the man page\n"
        "      --settings F   read the port numbers and the default port and baud rate from F instead of\n"
        "                     the tool's settings file\n"
        "  -h, --help         this text\n"
        "      --version      the version\n"
        "\n"
        "Exit codes:\n"
        "  0  success\n"
        "  1  differences found (diff), or the sensor does not hold what put sent\n"
        "  2  usage error (also a manifest with a wrong line, or one that is not text)\n"
        "  3  no answer, port unusable (in use, missing, no permission) or device lost\n"
        "  4  refused sensor (another series, firmware too old or too new)\n"
        "  5  file error (cannot read or write, or read only in part)\n"
        "  6  record stopped by Ctrl-C before its planned samples (the file holds those kept)\n"
        "Messages go to stderr, data to stdout.\n");
}

} // namespace cli
