// The result codes of opening a port: 0 or negative, as every opener of a port returns them.
#pragma once

namespace serial {

// Result codes of opening a port.
enum OpenResult : int {
    OPEN_OK = 0,
    ERR_UNKNOWN_SYSTEM = -1,
    ERR_INVALID_PORT = -2,
    ERR_PORT_NOT_OPEN = -3,
    ERR_IO = -4,
    ERR_NO_PORT = -6,
    ERR_CANNOT_OPEN = -7,
    ERR_INVALID_PARAMETER = -13,
    ERR_TIMEOUT = -99,
};

} // namespace serial
