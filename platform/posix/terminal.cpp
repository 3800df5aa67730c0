// Terminal modes for the run: raw key input on standard input, and no output
// post-processing on any terminal we write to, since the programs write CR LF themselves.
#include <termios.h>
#include <unistd.h>

#include "platform/posix/host.hpp"

namespace plat::host {
namespace {

struct Saved {
    int fd;
    termios mode;
};
Saved saved[3];
volatile int saved_count = 0;

void save_and_set(int fd, bool raw_input) {
    termios mode;
    if (!isatty(fd) || tcgetattr(fd, &mode) != 0) return;
    saved[saved_count].fd = fd;
    saved[saved_count].mode = mode;
    saved_count = saved_count + 1;
    mode.c_oflag &= ~OPOST;
    if (raw_input) {
        mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        mode.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
    }
    tcsetattr(fd, TCSANOW, &mode);
}

}  // namespace

void terminal_open(Keys keys) {
    save_and_set(0, keys == Keys::raw);
    save_and_set(1, false);
    save_and_set(2, false);
}

// Restores in reverse order: when the three are one terminal, its first saved mode wins.
void terminal_restore() {
    for (int i = saved_count - 1; i >= 0; --i) tcsetattr(saved[i].fd, TCSADRAIN, &saved[i].mode);
    saved_count = 0;
}

}  // namespace plat::host
