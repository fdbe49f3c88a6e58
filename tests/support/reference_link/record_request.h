// A sample requested with CMD_RECORD by the older waiting exchanges (tests/support/reference_link), which the
// link tests compare with SensorLink::recordRequest.
#pragma once
#include "core/parameter_set.h"

// Sends CMD_RECORD with frame 0 of `set` as data after flushing both queues, and waits up to 1.5 s for any
// reply. 1 when one came (ReplyStatus tells which), -1 on time-out.
int RequestRecordSample(const params::ParameterSet& set);
