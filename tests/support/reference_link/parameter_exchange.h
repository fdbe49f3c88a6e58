// Moving the ParameterSet between the tool and the sensor's RAM or EEPROM, one frame per transaction.
#pragma once
#include "core/memory_target.h"
#include "core/parameter_set.h"

#include <cstdint>

// Copies PARA0 (frame 0) or PARA1 (any other value) of `set` into FrameWords[0..14].
void LoadFrameWords(const params::ParameterSet& set, std::uint16_t frame);
// Copies FrameWords[0..14] into PARA0 or PARA1 of `set`.
void StoreFrameWords(params::ParameterSet& set, std::uint16_t frame);

struct ExchangeReply {
    int result = -1;          // 1 when the sensor answered, -1 on time-out
    const char* statusText{}; // the new status text
};
// Fetches frame `frame` from RAM or EEPROM (`target`) into `set`; `set` is untouched on a time-out.
ExchangeReply FetchParameterFrame(params::ParameterSet& set, int target, std::uint16_t frame);
// Sends frame `frame` of `set` to EEPROM (target MEMORY_EEPROM) or RAM (anything else).
ExchangeReply SendParameterFrame(const params::ParameterSet& set, int target, std::uint16_t frame);
