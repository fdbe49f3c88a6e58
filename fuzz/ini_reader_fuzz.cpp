// Any text reads without harm, and what the reader makes of it survives writing and reading again: the
// written text of a document read back is written out the same, and every lookup gives the same value.
#include "core/ini.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

const char* const kSections[] = {"", "PARA0", "PARA1", "CONNECTION", "APPLICATION", "PORTS", "HARDWAREINFO"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ini::Document first;
    first.Parse(text);
    const std::string written = first.Serialize();
    ini::Document second;
    second.Parse(written);
    FUZZ_CHECK(second.Serialize() == written);

    for (const char* section : kSections) {
        const auto keys = first.Keys(section);
        FUZZ_CHECK(keys == second.Keys(section));
        for (const std::string& key : keys) {
            const auto value = first.GetString(section, key);
            FUZZ_CHECK(value.has_value());
            FUZZ_CHECK(value == second.GetString(section, key));
            const auto number = first.GetInt(section, key);
            FUZZ_CHECK(number == second.GetInt(section, key));
            if (number)
                FUZZ_CHECK(ini::ParseInt(std::to_string(*number)) == number);
        }
    }

    // Copying a section carries every key with its value.
    ini::Document copy;
    if (copy.CopySection(first, "PORTS")) {
        for (const std::string& key : first.Keys("PORTS"))
            FUZZ_CHECK(copy.GetString("PORTS", key) == first.GetString("PORTS", key));
    }
    return 0;
}
