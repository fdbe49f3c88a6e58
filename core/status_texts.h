// The texts the tool shows on its status lines, in the recorder's status box, in the connection dialog's
// hint line and in its popups, each written once here; callers name a text by what it reports.
#pragma once
#include <cstdint>
#include <string>

// Maps a key for a report to the fixed English text shown for it, so wording can change here
// without touching the code that shows it. A caller picks a Msg value and passes it to Text, whose
// switch hands back a string literal; nothing is allocated and no state is kept. Some texts are
// whole sentences, while others are fragments that the caller completes with names, numbers or
// paths. Texts that need a run-time part inside them come as std::string from the functions
// declared after Text.
enum class Msg {
    // Opening the serial port.
    PortOpened,
    UnknownSystemError,
    InvalidPortNumber,
    PortNotOpen,
    UnknownIoError,
    NoSerialPort,
    CannotOpenPort,
    InvalidParameter,
    // One of several timeouts with their own wording: this one reads just "Timeout", ReplyTimeout
    // names RS-232 and LineTimeout the RS232 line. Using one for another would change what the
    // user is told has failed.
    OpenTimeout,
    SerialPortError,
    // Network serial servers.
    ServerClosed,
    ServerNoAnswer,
    ServerRefused,
    ServerNotFound,
    ServerFailed,
    ServerAddressInvalid,
    // Tells the user that a baud rate chosen in the tool has no effect on this connection, because
    // the server sets it.
    FixedLineSettings,
    ServerFieldsInvalid,
    // The line and its replies.
    ReplyTimeout,
    LineTimeout,
    LineOk,
    DummyByteWritten,
    DummyByteNotWritten,
    // Connecting and identifying the sensor.
    InitPort,
    EchoOk,
    EchoNotSync,
    WaitingForFirmware,
    FirmwareNotRead,
    HardwareNotRead,
    // The short form of the version advice, on one line; OlderFirmwarePopup says the same in two
    // lines for a popup. UseNewerVersion and NewerFirmwarePopup form the second such pair.
    UseOlderVersion,
    UseNewerVersion,
    NoAnswerHint,
    NoDeviceHint,
    TryBaudRateChange,
    BaudRateChangeTimeout,
    BaudRateChanged,
    NoSensor,
    // Popups: titles, then texts.
    AttentionTitle,
    // The three attention titles differ in capitals and in the space before the exclamation marks,
    // so replacing one with another changes what is shown.
    AttentionCapsTitle,
    AttentionCapsSpacedTitle,
    ParameterFileSaveTitle,
    ParameterFileOpenTitle,
    ParameterFileReadInPartTitle,
    RecorderFileTitle,
    MxHardwarePopup,
    PyHardwarePopup,
    OlderFirmwarePopup,
    NewerFirmwarePopup,
    ParameterFileExists,
    RecorderFileExists,
    OutputFileExists,
    UncoverLightSection,
    // Parameters.
    Transmit,
    WaitingForParameterFrame,
    ParameterFrameReceived,
    TransmitFrame0,
    TransmitFrame1,
    TransmissionOk,
    // The three outcomes of a read-back are kept apart: same values, other values, and no answer.
    // The last says only that the sensor's content is unknown, not that the write failed.
    ReadBackHoldsWhatWasSent,
    // A fragment ending in a space, so the first field name can follow directly; shown alone it
    // would be an unfinished sentence.
    ReadBackHoldsOtherValues,
    ReadBackNotAnswered,
    CompareTitle,
    CompareEepromHeading,
    CompareNothingDiffers,
    CompareFieldColumn,
    CompareEepromColumn,
    CompareWriteColumn,
    // The text starts with a space because the number is put before it: 12 gives "12 further
    // fields unchanged."
    CompareUnchanged,
    CompareWriteButton,
    CompareCancelButton,
    CompareCloseButton,
    CompareReadNotAnswered,
    NothingWrittenToEeprom,
    // The long form, ending in a colon and a line break so that the path and the reason start on a
    // new line. EepromBackupFailedStatus is the complete sentence on one line and takes nothing
    // after it.
    EepromBackupFailed,
    CompareFromFile,
    // Joined with CompareSensorModel around two model names: for models A and B the result reads
    // "Attention: the file comes from another model: A (the sensor: B)". The closing bracket is in
    // neither text, so the caller has to add it.
    CompareOtherModel,
    CompareSensorModel,
    EepromBackupFailedStatus,
    ParametersNotSavedToFile,
    ParametersSavedToFile,
    ParametersFileSaveFailed,
    ParametersNotReadFromFile,
    ParametersReadFromFile,
    SlopeOutOfRange,
    // Video.
    VideoBlockTimeout,
    VideoBlockReceived,
    VideoBlockTooLong,
    // This text reports a value saved in EEPROM, whereas CalibrationInRam reports values active in
    // RAM. RAM loses its content without power and EEPROM keeps it, so the two wordings must not
    // be swapped.
    AutoThresholdSaved,
    // Procedures.
    ObjectiveTypeChanging,
    ObjectiveTypeChanged,
    SetpointTaught,
    ResettingExtremes,
    ExtremesReset,
    CalibrationStarting,
    CalibrationActive,
    NoWidthAccepted,
    CalibrationSaving,
    CalibrationInRam,
    CalibrationStopped,
    // The recorder: status box, then status line.
    RecorderLineBusyBox,
    // Written in capitals like the status box texts, although its name lacks the Box ending that
    // marks most of them.
    WaitingForTrigger,
    RecordingNotPossibleBox,
    AppendingBox,
    // Completed, timeout, stopped and line busy each exist twice: the Box form in capitals for the
    // status box, the form without Box as a sentence for the status line.
    RecorderCompletedBox,
    RecorderTimeoutBox,
    RecorderStoppedBox,
    RecorderWriteErrorBox,
    RecorderFileErrorBox,
    RecorderCompleted,
    RecorderTimeout,
    RecorderStopped,
    RecorderLineBusy,

    // Must stay last: no enumerator has an explicit value, so they number from 0 and this one
    // equals how many stand before it. A new text inserted further up shifts the values after it,
    // so the numbers are unfit for storing in files.
    Count // the number of texts, not a text
};

// Being constexpr, it can also be used in constant expressions. The pointer refers to a string
// literal, which lives as long as the program, so callers may keep it and must not free it. The
// result is not null for any argument.
constexpr const char* Text(Msg m) {
    switch (m) {
    case Msg::PortOpened:
        return "RS232-Init successful!";
    case Msg::UnknownSystemError:
        return "Unknown system error";
    case Msg::InvalidPortNumber:
        return "Invalid port number";
    case Msg::PortNotOpen:
        return "Port is not open";
    case Msg::UnknownIoError:
        return "Unknown I/0 error";
    case Msg::NoSerialPort:
        return "No serial port found";
    case Msg::CannotOpenPort:
        return "Cannot open port";
    case Msg::InvalidParameter:
        return "Invalid parameter";
    case Msg::OpenTimeout:
        return "Timeout";
    case Msg::SerialPortError:
        return "RS-232 error!";

    case Msg::ServerClosed:
        return "The serial server closed the connection.";
    case Msg::ServerNoAnswer:
        return "No answer from the serial server.";
    case Msg::ServerRefused:
        return "The serial server refused the connection.";
    case Msg::ServerNotFound:
        return "Serial server not found: check the host name.";
    case Msg::ServerFailed:
        return "The connection to the serial server failed.";
    case Msg::ServerAddressInvalid:
        // Both forms need a host and a port. Plain TCP carries only the data bytes, while RFC 2217
        // adds commands for the serial line's settings.
        return "A network port reads tcp://HOST:PORT or rfc2217://HOST:PORT.";
    case Msg::FixedLineSettings:
        return "The server's line settings are fixed: its baud rate is set on the server.";
    case Msg::ServerFieldsInvalid:
        // A TCP port number has 16 bits, hence the upper limit of 65535; 0 is not a port one can
        // connect to.
        return "Enter the server's host name or IP address and its TCP port (1 to 65535).";

    case Msg::ReplyTimeout:
        return "Timeout-RS-232...";
    case Msg::LineTimeout:
        return "Timeout RS232-Line!";
    case Msg::LineOk:
        return "Line Ok!";
    case Msg::DummyByteWritten:
        return "Writing RS-232 dummy byte ok!";
    case Msg::DummyByteNotWritten:
        return "Error transmit dummy byte!";

    case Msg::InitPort:
        return "Init RS-232-COM-Port ...";
    case Msg::EchoOk:
        return "Echo Check - Line Ok!";
    case Msg::EchoNotSync:
        // The sync byte is spelled out in the literal, so this text does not follow a change of
        // the protocol's constant.
        return "read error - not sync byte 0xAA!";
    case Msg::WaitingForFirmware:
        return "Waiting for firmware info ...";
    case Msg::FirmwareNotRead:
        return "Error reading firmware-info!";
    case Msg::HardwareNotRead:
        return "Error reading HARDWARE-info!";
    case Msg::UseOlderVersion:
        return "Please use KORVA-QZ-Vador Version 1.x or 2.x !";
    case Msg::UseNewerVersion:
        // The version limit is plain text here and again in NewerFirmwarePopup; change both
        // together, or the status line and the popup disagree.
        return "Please use KORVA-QZ-Vador Version > 3.18 !";
    case Msg::NoAnswerHint:
        return "No answer from the sensor: check the cable, the port number and the baud rate.";
    case Msg::NoDeviceHint:
        return "The device does not exist: pick one found on this computer or type its path.";
    case Msg::TryBaudRateChange:
        return "Try to change baudrate...";
    case Msg::BaudRateChangeTimeout:
        return "Timeout: changing RS-232-baudrate...";
    case Msg::BaudRateChanged:
        return "Baudrate-change OK!";
    case Msg::NoSensor:
        return "No sensor connected! - Please CONNECT.";

    case Msg::AttentionTitle:
        return "Attention !!!";
    case Msg::AttentionCapsTitle:
        return "ATTENTION!";
    case Msg::AttentionCapsSpacedTitle:
        return "ATTENTION !";
    case Msg::ParameterFileSaveTitle:
        return "KORVA-QZ-Series Parameter File";
    case Msg::ParameterFileOpenTitle:
        return "KORVA-QZ-Series-Parameter-File";
    case Msg::ParameterFileReadInPartTitle:
        return "Parameter file read in part";
    case Msg::RecorderFileTitle:
        return "KORVA-Series Recorder-File:";
    case Msg::MxHardwarePopup:
        return "Incompatible hardware detected!\nPlease use KORVA-MX-Vador software version!";
    case Msg::PyHardwarePopup:
        return "Incompatible hardware detected!\nPlease use KORVA-PY-Vador software version!";
    case Msg::OlderFirmwarePopup:
        // The two adjacent literals are joined into one string, so a comma between them would
        // break the return statement. The line break inside the first splits the popup into two
        // lines.
        return "Incompatible or older firmware detected!\n"
               "Please use KORVA-QZ-Vador software version 1.x or 2.x !";
    case Msg::NewerFirmwarePopup:
        return "Incompatible or newer firmware detected!\n"
               "Please use KORVA-QZ-Vador software version > 3.18!";
    case Msg::ParameterFileExists:
        return "Parameter-File already exists - overwrite ?";
    case Msg::RecorderFileExists:
        return "File already exist - overwrite ?";
    case Msg::OutputFileExists:
        return "Output-File already exist! - Overwrite ?";
    case Msg::UncoverLightSection:
        return "Laser-Light measureing section must be uncovered!";

    case Msg::Transmit:
        return "Transmit...";
    case Msg::WaitingForParameterFrame:
        return "Waiting for parameter-frame ...";
    case Msg::ParameterFrameReceived:
        return "Parameter-frame received! - Line Ok!";
    case Msg::TransmitFrame0:
        return "Transmit para0 - Line Ok!";
    case Msg::TransmitFrame1:
        return "Transmit para1 - Line Ok!";
    case Msg::TransmissionOk:
        return "Transmission successful - Line Ok!";
    case Msg::ReadBackHoldsWhatWasSent:
        return "Read back: the sensor holds what was sent - Line Ok!";
    // Followed by the fields the sensor holds otherwise, as the pages name them.
    case Msg::ReadBackHoldsOtherValues:
        return "Read back: the sensor holds other values for ";
    case Msg::ReadBackNotAnswered:
        return "Read back: no answer - what the sensor holds is not known!";
    case Msg::CompareTitle:
        return "COMPARE BEFORE WRITING THE EEPROM";
    case Msg::CompareEepromHeading:
        return "The sensor's EEPROM holds other values than those to be written in these fields:";
    case Msg::CompareNothingDiffers:
        return "The sensor's EEPROM holds these values already: there is nothing to write.";
    case Msg::CompareFieldColumn:
        return "Field";
    case Msg::CompareEepromColumn:
        return "Sensor's EEPROM";
    case Msg::CompareWriteColumn:
        return "To be written";
    // After the number of fields that do not differ.
    case Msg::CompareUnchanged:
        return " further fields unchanged.";
    case Msg::CompareWriteButton:
        return "WRITE";
    case Msg::CompareCancelButton:
        return "CANCEL";
    case Msg::CompareCloseButton:
        return "CLOSE";
    case Msg::CompareReadNotAnswered:
        return "No answer reading the EEPROM for the compare - nothing written!";
    case Msg::NothingWrittenToEeprom:
        return "Nothing written to the EEPROM.";
    // Followed by the file's name and what its source section says.
    case Msg::CompareFromFile:
        return "The values to be written were loaded from ";
    // Followed by the file's model, then the sensor's.
    case Msg::CompareOtherModel:
        return "Attention: the file comes from another model: ";
    // Followed by the sensor's model and ")".
    case Msg::CompareSensorModel:
        return " (the sensor: ";
    // Followed by the backup's path and the system's reason.
    case Msg::EepromBackupFailed:
        return "The sensor's EEPROM could not be backed up, so nothing was written to it:\n";
    case Msg::EepromBackupFailedStatus:
        return "Nothing written: the EEPROM backup could not be saved!";
    case Msg::ParametersNotSavedToFile:
        return "Parameter not saved to file!";
    case Msg::ParametersSavedToFile:
        return "Parameter saved to file!";
    case Msg::ParametersFileSaveFailed:
        return "Parameter saving to file failed!";
    case Msg::ParametersNotReadFromFile:
        return "Parameter not read from file!";
    case Msg::ParametersReadFromFile:
        return "Parameter read from file!";
    case Msg::SlopeOutOfRange:
        // A slope is held as micrometres per pixel x 1024 in 32 bits. 4194303 gives 4294966272 and
        // fits, but 4194304 gives 4294967296, one more than the largest value, and
        // SlopeFromMicrometres returns nothing. The same holds for a negative value or one that is
        // not a number.
        return "Slope out of range: parameters not taken!";

    case Msg::VideoBlockTimeout:
        // The 64 is part of the wording in all three block texts; a change of the block length has
        // to be made in each of them by hand.
        return "Timeout-RS-232 while reading 64 data-words!";
    case Msg::VideoBlockReceived:
        return "Data[64] block received!";
    case Msg::VideoBlockTooLong:
        return "More than 64 data-words !";
    case Msg::AutoThresholdSaved:
        return "Auto video-threshold saved in EEPROM!";

    case Msg::ObjectiveTypeChanging:
        return "Change macro-objective-type...";
    case Msg::ObjectiveTypeChanged:
        return "Macro-objective-type change successful!";
    case Msg::SetpointTaught:
        return "New setpoint value teached!";
    case Msg::ResettingExtremes:
        return "Reset Max/Min values...";
    case Msg::ExtremesReset:
        return "Reset of analog-output Max/Min OK!";
    case Msg::CalibrationStarting:
        return "Starting calibration...";
    case Msg::CalibrationActive:
        return "Calibration activated!";
    case Msg::NoWidthAccepted:
        return "No width accepted: calibration values not saved!";
    case Msg::CalibrationSaving:
        return "Save calibration values...";
    case Msg::CalibrationInRam:
        return "New Calibration values in activated in RAM!";
    case Msg::CalibrationStopped:
        return "Calibration stopped successfully!";

    case Msg::RecorderLineBusyBox:
        return "DATA-RECORDER: RS-232-BUSY ...";
    case Msg::WaitingForTrigger:
        return "WAITING FOR EXT.-TRIGGER ...";
    case Msg::RecordingNotPossibleBox:
        return "DATA-RECORDING NOT POSSIBLE!";
    case Msg::AppendingBox:
        return "APPEND TO DATA-FILE...";
    case Msg::RecorderCompletedBox:
        return "DATA-RECORDER COMPLETED!";
    case Msg::RecorderTimeoutBox:
        return "DATA-REC. ERROR - TIMEOUT!";
    case Msg::RecorderStoppedBox:
        return "DATA-RECORDER STOPPED!";
    case Msg::RecorderWriteErrorBox:
        return "DATA-REC. ERROR - WRITE!";
    case Msg::RecorderFileErrorBox:
        return "DATA-REC. ERROR - FILE!";
    case Msg::RecorderCompleted:
        return "Data-Recorder completed successfully!";
    case Msg::RecorderTimeout:
        return "Data-Recorder error - rs232 timeout!";
    case Msg::RecorderStopped:
        return "Data-Recorder stopped!";
    case Msg::RecorderLineBusy:
        return "Data-Recorder not started - RS-232 line busy!";

    // Listed although it has no text, so that the switch names every enumerator. With no default
    // label, a compiler that warns about unhandled enumerators can point out a new Msg value that
    // was given no case.
    case Msg::Count:
        break;
    }
    // Reached for Count and for a number cast to Msg that matches no enumerator. The empty string
    // keeps the result a valid C string; running off the end of the function without a return
    // would be undefined behaviour.
    return "";
}

// Texts built from parts.
// The connection dialog's hint when the device's group denies access.
std::string NoAccessHint(const std::string& group);
// The popup when the settings file at `path` cannot be written.
std::string SettingsNotWrittenText(const std::string& path);
// The StatusLine while a recording runs, with the number of samples taken.
std::string RecorderActiveText(std::int32_t samples);
