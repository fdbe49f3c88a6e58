// The sensor's end of the serial line: a pseudo-terminal pair whose slave side the tool opens.
#pragma once
#include <string>
#include <termios.h>

namespace sim {

// Baud rate of a termios speed constant, 0 for B0 or an unknown constant.
int SpeedToBaud(speed_t speed);
// termios speed constant of a baud rate, or B0 when there is none.
speed_t BaudToSpeed(int baud);

class PtyLine {
  public:
    PtyLine() = default;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;
    ~PtyLine();

    // Opens the pair, puts the slave in raw mode at `baud` and keeps a slave descriptor open, so that
    // the master never reads EIO when the tool closes its side.
    bool Open(int baud, std::string& error);
    int master() const { return master_; }
    const std::string& slaveName() const { return slaveName_; }
    // The speed that the tool has set on the line (tcsetattr on its side), 0 when unknown.
    int ToolBaud() const;
    // Drops what waits unread on the tool's side, as a line does when nobody listens.
    void DropToolInput() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

// Points `link` at `target`, replacing an existing symbolic link (but no other kind of file).
bool ReplaceSymlink(const std::string& target, const std::string& link, std::string& error);

} // namespace sim
