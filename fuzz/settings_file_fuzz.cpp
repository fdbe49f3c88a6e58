// Any settings file reads without harm into values the tool can apply as they are: a port of 1..255, a
// baud-rate index of 0..4, geometry only when its keys came in pairs under "Panel max", device paths for
// port numbers 1..255 only.
#include "core/ini.h"
#include "core/settings_values.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ini::Document doc;
    doc.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const settings::SettingsValues v = settings::ReadSettingsValues(doc);
    if (v.comPort)
        FUZZ_CHECK(*v.comPort >= 1 && *v.comPort <= 255);
    if (v.baudIndex)
        FUZZ_CHECK(*v.baudIndex >= 0 && *v.baudIndex <= 4);
    if (v.position || v.size || v.maximize)
        FUZZ_CHECK(v.hasPanelMax);
    if (v.maximize)
        FUZZ_CHECK(!v.position && !v.size);
    for (const auto& [number, device] : v.portMap) {
        FUZZ_CHECK(number >= 1 && number <= 255);
        FUZZ_CHECK(!device.empty());
    }
    return 0;
}
