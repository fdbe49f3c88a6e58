// Any parameter file loads without harm; the set it gives is written and read back bit for bit, and
// validation brings every field into its range in one pass (a second pass changes nothing). The report
// names each key at most once, and a read it calls complete leaves validation nothing to change. Whatever
// source section the file holds, written again with the set each of its values stays one value of its key.
#include "core/ini.h"
#include "core/parameter_file.h"
#include "core/parameter_set.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

bool SameFields(const params::ParameterSet& a, const params::ParameterSet& b) {
    std::uint16_t wa[16] = {}, wb[16] = {};
    for (std::uint16_t frame = 0; frame < 2; ++frame) {
        params::PackFrame(a, frame, wa);
        params::PackFrame(b, frame, wb);
        if (std::memcmp(wa, wb, sizeof wa) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose MaxPixel for validation; the rest is the file.
    std::uint16_t maxPixel = 1024;
    if (size >= 2) {
        maxPixel = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
        data += 2;
        size -= 2;
    }
    ini::Document doc;
    doc.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    params::ParameterSet loaded;
    const params::ParameterFileReport report = params::TakeParameters(loaded, doc, maxPixel);
    constexpr std::size_t kKeys = 28;
    FUZZ_CHECK(report.missing.size() + report.unreadable.size() + report.clamped.size() <= kKeys);

    ini::Document again;
    again.Parse(params::ParameterDocument(loaded).Serialize());
    params::ParameterSet reread;
    std::memset(&reread.para0, 0xA5, sizeof reread.para0);
    std::memset(&reread.para1, 0xA5, sizeof reread.para1);
    const params::ParameterFileReport rereport = params::TakeParameters(reread, again, maxPixel);
    FUZZ_CHECK(SameFields(loaded, reread));
    FUZZ_CHECK(rereport.missing.empty() && rereport.unreadable.empty());
    FUZZ_CHECK(rereport.clamped.size() >= report.clamped.size());

    if (const std::optional<params::ParameterFileSource> source = params::ReadParameterFileSource(doc)) {
        ini::Document withSource;
        withSource.Parse(params::ParameterDocument(loaded, *source).Serialize());
        params::ParameterSet beside;
        FUZZ_CHECK(params::TakeParameters(beside, withSource, maxPixel).missing.empty());
        FUZZ_CHECK(SameFields(loaded, beside));
        params::ParameterFileSource expected;
        for (auto field : {&params::ParameterFileSource::model, &params::ParameterFileSource::firmware,
                           &params::ParameterFileSource::memory, &params::ParameterFileSource::written,
                           &params::ParameterFileSource::program})
            if ((*source).*field)
                expected.*field = params::OneLineValue(*((*source).*field));
        const std::optional<params::ParameterFileSource> back = params::ReadParameterFileSource(withSource);
        FUZZ_CHECK(back ? *back == expected : expected == params::ParameterFileSource{});
    }

    const params::ParameterSet taken = loaded;
    params::Validate(loaded, maxPixel);
    if (report.Complete())
        FUZZ_CHECK(SameFields(loaded, taken));
    params::ParameterSet twice = loaded;
    params::Validate(twice, maxPixel);
    FUZZ_CHECK(SameFields(loaded, twice));
    FUZZ_CHECK(loaded.para0.power <= 1000);
    FUZZ_CHECK(loaded.para0.average <= 256);
    FUZZ_CHECK(loaded.para0.lowerTolerance >= 1);
    FUZZ_CHECK(loaded.para1.videoThdFix >= 10 && loaded.para1.videoThdFix <= 950);
    FUZZ_CHECK(loaded.para1.videoThdAuto >= 10 && loaded.para1.videoThdAuto <= 950);
    return 0;
}
