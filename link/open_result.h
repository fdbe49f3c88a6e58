// The result code of opening a serial port for the error the port reports when it cannot be opened.
#pragma once
#include "core/open_result.h"

#include <QSerialPort>

namespace serial {

int OpenResultForError(QSerialPort::SerialPortError error);

} // namespace serial
