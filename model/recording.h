// A recording prepared as the recorder does it, for the window and korva-cli alike: its file's header from
// the sensor's parameter set and the time of the start, the plan of its samples and the form of its lines,
// and the file begun with that header.
#pragma once
#include "core/parameter_set.h"
#include "core/record_file_writer.h"
#include "core/recorder_file.h"

#include <QDateTime>

#include <cstdint>
#include <string>

namespace model {

struct PreparedRecording {
    recorder::HeaderInfo header;
    recorder::RecordingPlan plan;
    bool widthLine = false; // the model writes width lines
};

// A recording in transfer mode `mode` of `set` (its slopes go into the header) by a sensor of `modelCode`,
// started at `start`.
PreparedRecording PrepareRecording(std::uint16_t mode, double increment, std::uint16_t sampleCount,
                                   const params::ParameterSet& set, std::uint16_t modelCode,
                                   const QDateTime& start);

// Creates the recorder file at `path` with the header: false, with the writer's error, when it cannot be
// made or take the header. From here on a write beyond a file-size limit fails and is reported instead of
// ending the program.
bool BeginRecordFile(recorder::RecordFileWriter& writer, const std::string& path,
                     const recorder::HeaderInfo& header);

} // namespace model
