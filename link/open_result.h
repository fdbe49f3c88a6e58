// The open result code (serial::OpenResult) for the error a serial port reports when it cannot be opened.
#pragma once
#include <QSerialPort>

namespace serial {

int OpenResultForError(QSerialPort::SerialPortError error);

} // namespace serial
