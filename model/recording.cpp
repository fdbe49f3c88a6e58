/*
 * Gathers what a recording needs before its first sample, taking the date and time texts from one
 * start time, then creates its file and writes the header.
 */
#include "model/recording.h"

#include <csignal>

namespace model {

PreparedRecording PrepareRecording(std::uint16_t mode, double increment, std::uint16_t sampleCount,
                                   const params::ParameterSet& set, std::uint16_t modelCode,
                                   const QDateTime& start) {
    PreparedRecording r;
    r.header = {recorder::DateText(start.date().year(), start.date().month(), start.date().day()),
                recorder::TimeText(start.time().hour(), start.time().minute(), start.time().second()),
                mode,
                increment,
                sampleCount,
                set.para1.umSlope,
                set.para1.umSlopeWidth};
    r.plan = recorder::PlanFor(mode, increment, sampleCount);
    r.widthLine = recorder::IsWidthLine(modelCode);
    return r;
}

bool BeginRecordFile(recorder::RecordFileWriter& writer, const std::string& path,
                     const recorder::HeaderInfo& header) {
    // The setting holds for the whole process. It comes before Create so that the header's own
    // write is covered too; a failed Create skips the Append.
    std::signal(SIGXFSZ, SIG_IGN);
    return writer.Create(path) && writer.Append(recorder::HeaderText(header));
}

} // namespace model
