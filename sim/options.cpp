/*
 * Turns text into simulator options, for the command line at the start and for control lines at
 * run time. Both ways end in one table that maps a setting's name to a setter; the setter checks
 * the text and stores the value in an Options object. A setter that refuses its text leaves the
 * options as they were, and the caller words the error message. The paths for link, log and
 * control stand outside the table, so only the command line can set them.
 */
#include "sim/options.h"

#include <charconv>
#include <cstring>
#include <functional>

namespace sim {

namespace {

// Accepts a decimal number that fills the whole text: "12x", "+5", " 7" and "0x10" are refused,
// and so is a number too large for long. `out` is written only on success, so callers keep their
// value after a failure.
bool ToLong(const std::string& text, long min, long max, long& out) {
    long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < min || v > max)
        return false;
    out = v;
    return true;
}

using Setter = std::function<bool(const std::string&, Options&)>;

// Makes a setter for one 16-bit hardware word. The range check up to 65535 comes before the cast,
// so no value is cut to its low bits.
Setter Word(std::uint16_t Hardware::*field) {
    return [field](const std::string& v, Options& o) {
        long n = 0;
        if (!ToLong(v, 0, 0xFFFF, n))
            return false;
        o.sensor.hw.*field = static_cast<std::uint16_t>(n);
        return true;
    };
}

// The class of the member pointer picks among the three overloads: Options itself, its faults or
// its sensor part. `min` and `max` must lie within T, because the cast after the check does not
// test again.
template <typename T> Setter Number(T Options::*field, long min, long max) {
    return [field, min, max](const std::string& v, Options& o) {
        long n = 0;
        if (!ToLong(v, min, max, n))
            return false;
        o.*field = static_cast<T>(n);
        return true;
    };
}

template <typename T> Setter Number(T Faults::*field, long min, long max) {
    return [field, min, max](const std::string& v, Options& o) {
        long n = 0;
        if (!ToLong(v, min, max, n))
            return false;
        o.faults.*field = static_cast<T>(n);
        return true;
    };
}

template <typename T> Setter Number(T SensorConfig::*field, long min, long max) {
    return [field, min, max](const std::string& v, Options& o) {
        long n = 0;
        if (!ToLong(v, min, max, n))
            return false;
        o.sensor.*field = static_cast<T>(n);
        return true;
    };
}

// Takes a function instead of a member pointer, since the flags lie at different depths in
// Options. Only "0" and "1" pass; "true" or an empty text is refused.
Setter Flag(std::function<bool&(Options&)> field) {
    return [field](const std::string& v, Options& o) {
        if (v != "0" && v != "1")
            return false;
        field(o) = v == "1";
        return true;
    };
}

// One row of the table. `set` returns false for a text it refuses.
struct Setting {
    const char* name;
    bool flag; // on the command line without a value, meaning 1
    Setter set;
};

// The table is built on the first call and lives until the program ends, so the returned pointer
// stays valid. Names must match exactly; an unknown one gives nullptr.
const Setting* FindSetting(const std::string& name) {
    static const Setting kSettings[] = {
        {"baud", false, Number(&Options::baud, 1, 4000000)},
        {"line-time", true, Flag([](Options& o) -> bool& { return o.lineTime; })},
        {"ignore-tool-baud", true, Flag([](Options& o) -> bool& { return o.ignoreToolBaud; })},
        {"log-times", true, Flag([](Options& o) -> bool& { return o.logTimes; })},
        {"family", false, Word(&Hardware::family)},
        {"model-code", false, Word(&Hardware::modelCode)},
        {"max-pixel", false, Word(&Hardware::maxPixel)},
        {"range-word", false, Word(&Hardware::rangeWord)},
        {"firmware-version", false, Word(&Hardware::firmwareVersion)},
        {"scale-word", false, Word(&Hardware::scaleWord)},
        {"hw-code", false, Word(&Hardware::replyCode)},
        {"hw-word", false,
         [](const std::string& v, Options& o) {
             // "6=2048" puts 2048 in word 6 of the hardware reply, whose words run from 0 to 17.
             // Entries pile up and the model applies them in order after its regular words, so the
             // last one for an index wins.
             const auto eq = v.find('=');
             long index = 0, value = 0;
             if (eq == std::string::npos || !ToLong(v.substr(0, eq), 0, 17, index) ||
                 !ToLong(v.substr(eq + 1), 0, 0xFFFF, value))
                 return false;
             o.sensor.hw.overrides.emplace_back(static_cast<int>(index), static_cast<std::uint16_t>(value));
             return true;
         }},
        // "ram:F:K=V", "eeprom:F:K=V" or "both:F:K=V": word K (0..14) of frame F (0, 1) starts as V.
        {"param", false,
         [](const std::string& v, Options& o) {
             // For "eeprom:1:5=7" c1 is 6, c2 is 8 and eq is 10, which gives frame 1, word 5 and
             // value 7. A missing separator hands npos on to the later searches, so the one test
             // of eq covers all three.
             const auto c1 = v.find(':');
             const auto c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
             const auto eq = c2 == std::string::npos ? c2 : v.find('=', c2 + 1);
             if (eq == std::string::npos)
                 return false;
             const std::string memory = v.substr(0, c1);
             // The SensorModel constructor reads this number: 0 presets RAM only, 1 EEPROM only, 2
             // both. -1 marks an unknown name and is refused below.
             const int mem = memory == "ram" ? 0 : memory == "eeprom" ? 1 : memory == "both" ? 2 : -1;
             long frame = 0, word = 0, value = 0;
             if (mem < 0 || !ToLong(v.substr(c1 + 1, c2 - c1 - 1), 0, 1, frame) ||
                 !ToLong(v.substr(c2 + 1, eq - c2 - 1), 0, 14, word) ||
                 !ToLong(v.substr(eq + 1), 0, 0xFFFF, value))
                 return false;
             o.sensor.paramPresets.push_back(
                 {mem, static_cast<int>(frame), static_cast<int>(word), static_cast<std::uint16_t>(value)});
             return true;
         }},
        {"firmware-text", false,
         [](const std::string& v, Options& o) {
             o.sensor.firmwareText = v;
             return true;
         }},
        {"firmware-bytes", false, Number(&SensorConfig::firmwareBytes, -1, 4096)},
        {"echo-sync", false,
         [](const std::string& v, Options& o) {
             if (v == "word0")
                 o.sensor.echoSync = EchoSync::Word0;
             else if (v == "word1")
                 o.sensor.echoSync = EchoSync::Word1;
             else if (v == "none")
                 o.sensor.echoSync = EchoSync::None;
             else
                 return false;
             return true;
         }},
        {"record-code", false, Number(&SensorConfig::recordCode, 0, 0xFFFF)},
        {"answer-bytes", false, Number(&SensorConfig::answerBytes, 0, 4096)},
        {"short-block", false, Number(&SensorConfig::blockBytes, 0, 4096)},
        {"stray-before-block", true, Flag([](Options& o) -> bool& { return o.sensor.strayBeforeBlock; })},
        {"run-reply-to-read", true, Flag([](Options& o) -> bool& { return o.sensor.runReplyToRead; })},
        {"discard-writes", true, Flag([](Options& o) -> bool& { return o.sensor.discardWrites; })},
        {"read-reply-word0", false, Number(&SensorConfig::readReplyWord0, -1, 0xFFFF)},
        {"read-reply-word1", false, Number(&SensorConfig::readReplyWord1, -1, 0xFFFF)},
        {"silent", true, Flag([](Options& o) -> bool& { return o.faults.silent; })},
        {"late-ms", false, Number(&Faults::lateMs, 0, 600000)},
        {"split-ms", false, Number(&Faults::splitMs, 0, 600000)},
        {"stop-after", false, Number(&Faults::stopAfter, -1, 1L << 30)},
        {"garbage", false, Number(&Faults::garbage, 0, 4096)},
        {"garbage-inside", false, Number(&Faults::garbageInside, 0, 4096)},
        {"garbage-inside-at", false, Number(&Faults::garbageInsideAt, -1, 4096)},
        {"garbage-between", false, Number(&Faults::garbageBetween, 0, 4096)},
        {"unsolicited-record-ms", false, Number(&Faults::unsolicitedRecordMs, 0, 3600000)},
        {"trigger-ms", false, Number(&Options::triggerMs, 0, 3600000)},
        {"seed", false, Number(&Faults::seed, 0, 0xFFFFFFFFL)},
        {"ignore-command", false, Number(&Faults::ignoreCommand, -1, 0xFFFF)},
    };
    for (const Setting& s : kSettings)
        if (name == s.name)
            return &s;
    return nullptr;
}

} // namespace

// A flag needs its 0 or 1 spelled out here; the short form without a value exists only in
// ParseCommandLine().
bool ApplySetting(const std::string& name, const std::string& value, Options& opts, std::string& error) {
    const Setting* s = FindSetting(name);
    if (s == nullptr) {
        error = "unknown setting '" + name + "'";
        return false;
    }
    if (!s->set(value, opts)) {
        error = "bad value '" + value + "' for " + name;
        return false;
    }
    return true;
}

// Blanks around the line and between name and value are dropped, those inside the value stay:
// "firmware-text  AB 12 \r" sets the text "AB 12". `name` is filled in before the value is
// checked, so it can be set even when the result is false; an empty line leaves it alone.
bool ApplyControlLine(const std::string& line, Options& opts, std::string& name, std::string& error) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        error = "empty command";
        return false;
    }
    const auto nameEnd = text.find_first_of(" \t", begin);
    name = text.substr(begin, nameEnd - begin);
    // Stays empty when the line holds only a name. Flags and numbers refuse that, while
    // firmware-text takes it as an empty text.
    std::string value;
    if (nameEnd != std::string::npos) {
        const auto valueBegin = text.find_first_not_of(" \t", nameEnd);
        if (valueBegin != std::string::npos)
            value = text.substr(valueBegin);
    }
    return ApplySetting(name, value, opts, error);
}

// Applies the options from left to right, so a repeated single value is replaced by the later one.
// After a failure `opts` keeps what was applied before the bad argument.
bool ParseCommandLine(int argc, const char* const* argv, Options& opts, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
        arg.erase(0, 2);
        std::string value;
        bool hasValue = false;
        // Splits at the first '=' only, so "--hw-word=6=2048" gives the name "hw-word" and the
        // value "6=2048".
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        std::string* path = arg == "link"      ? &opts.link
                            : arg == "log"     ? &opts.log
                            : arg == "control" ? &opts.control
                                               : nullptr;
        // Exists only on the command line; a control line says "line-time 0" instead. With a value
        // attached it falls through and is refused as unknown.
        if (arg == "no-line-time" && !hasValue) {
            opts.lineTime = false;
            continue;
        }
        const Setting* s = path != nullptr ? nullptr : FindSetting(arg);
        if (path == nullptr && s == nullptr) {
            error = "unknown option --" + arg;
            return false;
        }
        // A flag does not take the next argument: "--silent 0" turns silence on and then fails on
        // the stray "0", while "--silent=0" turns it off.
        if (s != nullptr && s->flag && !hasValue) {
            s->set("1", opts);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = "option --" + arg + " needs a value";
                return false;
            }
            // Taken as it stands, even with a leading dash, so "--stop-after -1" works.
            value = argv[++i];
        }
        if (path != nullptr) {
            *path = value;
        } else if (!s->set(value, opts)) {
            error = "bad value '" + value + "' for --" + arg;
            return false;
        }
    }
    // Tested after the loop, as --link may stand anywhere; "--link=" with nothing behind it counts
    // as missing too.
    if (opts.link.empty()) {
        error = "--link PATH is required";
        return false;
    }
    return true;
}

// Written by hand, not built from the table, so a new setting has to be added here as well to show
// up in the help.
const char* UsageText() {
    return "usage: korva-sensor-sim --link PATH [--log FILE] [--control FIFO] [--baud N] [--no-line-time]\n"
           "  [--ignore-tool-baud] [--log-times] [--family N] [--model-code N] [--max-pixel N] [--range-word "
           "N]\n"
           "  [--firmware-version N] [--scale-word N] [--hw-code N] [--hw-word K=V] [--param "
           "ram|eeprom|both:F:K=V] [--firmware-text TEXT]\n"
           "  [--firmware-bytes N] [--echo-sync word0|word1|none] [--record-code N] [--silent]\n"
           "  [--answer-bytes N] [--late-ms N] [--split-ms N] [--stop-after N] [--garbage N] [--seed N]\n"
           "  [--garbage-inside N] [--garbage-inside-at N] [--garbage-between N] [--ignore-command N]\n"
           "  [--discard-writes]\n"
           "  [--unsolicited-record-ms N] [--stray-before-block] [--short-block N] [--run-reply-to-read]\n"
           "  [--read-reply-word0 N] [--read-reply-word1 N] [--trigger-ms N]\n";
}

} // namespace sim
