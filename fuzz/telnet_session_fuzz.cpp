// The Telnet client session over any bytes a server may send, in any split: the first byte of the input
// chooses where the rest is cut into packets. Whatever arrives, the data out equals that of the whole input
// fed at once, neither data nor replies outgrow the input, and escaped data decodes back to itself.
#include "core/telnet_codec.h"
#include "fuzz_check.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 17;
    const std::uint8_t* in = data + 1;
    const std::size_t n = size - 1;

    telnet::Session whole(true);
    whole.Start();
    telnet::Bytes wholeData, wholeReply;
    whole.Feed(in, n, wholeData, wholeReply);
    FUZZ_CHECK(wholeData.size() <= n);
    FUZZ_CHECK(wholeReply.size() <= n);

    telnet::Session split(true);
    split.Start();
    telnet::Bytes splitData, splitReply;
    for (std::size_t at = 0; at < n; at += step) {
        const std::size_t piece = at + step <= n ? step : n - at;
        split.Feed(in + at, piece, splitData, splitReply);
    }
    FUZZ_CHECK(splitData == wholeData);
    FUZZ_CHECK(splitReply == wholeReply);
    FUZZ_CHECK(split.comPortAgreed() == whole.comPortAgreed());
    FUZZ_CHECK(split.replies(telnet::CPC_SET_BAUDRATE) == whole.replies(telnet::CPC_SET_BAUDRATE));

    telnet::Bytes wire;
    telnet::AppendEscaped(in, n, wire);
    telnet::Decoder decoder;
    telnet::Bytes back;
    std::vector<telnet::Event> events;
    decoder.Feed(wire.data(), wire.size(), back, events);
    FUZZ_CHECK(back == telnet::Bytes(in, in + n));
    FUZZ_CHECK(events.empty());
    return 0;
}
