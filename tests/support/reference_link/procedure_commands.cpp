/*
 * Runs each sensor procedure as one transaction on the shared gLink.frameWords: data words are
 * placed there first where the command needs them, and a calibration reply is read back from the
 * same buffer.
 */
#include "support/reference_link/procedure_commands.h"

#include "core/frame_codec.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/transaction.h"

#include <algorithm>
#include <iterator>

namespace {

bool Exchange(std::uint16_t command, std::uint16_t argument, WrittenText written) {
    return RunTransaction({.command = command,
                           .argument = argument,
                           .awaited = frame::REPLY_GENERIC,
                           .writtenText = written}) == 1;
}

} // namespace

bool SendTeachCommand(const std::uint16_t* para0Words, WrittenText written) {
    std::copy(para0Words, para0Words + frame::kDataWords, gLink.frameWords);
    return Exchange(frame::CMD_TEACH, 0, written);
}

bool SendResetExtremesCommand(WrittenText written) {
    return Exchange(frame::CMD_RESET_MAXMIN, 0, written);
}

std::optional<CalibrationSlopes>
SendCalibrationCommand(CalibrationArgument argument, const CalibrationSlopes& slopes, WrittenText written) {
    if (argument == CALIBRATION_SAVE) {
        // The slopes fill words 0-3 only, so without this fill words 4 and up would still carry
        // the previous exchange's data.
        std::fill(std::begin(gLink.frameWords), std::end(gLink.frameWords), 0);
        PutSlopeWords(slopes, gLink.frameWords);
    }
    if (!Exchange(frame::CMD_CALIBRATION, argument, written))
        return std::nullopt;
    // The receive handler decodes replies into the same buffer, so these are the words received
    // and no longer those sent.
    return SlopesFromWords(gLink.frameWords);
}

bool SendObjectiveCommand(std::uint16_t objectiveType) {
    return Exchange(frame::CMD_OBJECTIVE, objectiveType, nullptr);
}
