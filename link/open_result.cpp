/*
 * Turns the error a QSerialPort reports into one of the negative result codes, several port errors
 * sharing one code.
 */
#include "link/open_result.h"

namespace serial {

int OpenResultForError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return ERR_NO_PORT;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return ERR_CANNOT_OPEN;
    case QSerialPort::UnsupportedOperationError:
        return ERR_INVALID_PARAMETER;
    case QSerialPort::TimeoutError:
        return ERR_TIMEOUT;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        return ERR_IO;
    // NoError lands here too, so ask only after a failed open.
    default:
        return ERR_UNKNOWN_SYSTEM;
    }
}

} // namespace serial
