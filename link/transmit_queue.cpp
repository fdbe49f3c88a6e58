/*
 * Asks the tty driver through ioctl() what is still unsent; a refused request becomes -1 or an
 * empty optional.
 */
#include "link/transmit_queue.h"

#include <sys/ioctl.h>

namespace serial {

int DriverOutputBytes(int fd) {
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
}

std::optional<bool> TransmitterEmpty(int fd) {
    unsigned int lsr = 0;
    if (::ioctl(fd, TIOCSERGETLSR, &lsr) != 0)
        return std::nullopt;
    return (lsr & TIOCSER_TEMT) != 0;
}

} // namespace serial
