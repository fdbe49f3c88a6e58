/*
 * Writes a recording through a POSIX file descriptor. Create must succeed before Append, and Close
 * ends the recording and reports whether the data reached the disk. A failure in any of them is
 * stored in error_ and stays there until the next Create. FileExists and DeleteFile serve the step
 * before, since Create refuses a path that is already taken.
 */
#include "core/record_file_writer.h"

#include "core/status_texts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recorder {

RecordFileWriter::~RecordFileWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Returns false so that a caller can record the failure and leave in one statement.
bool RecordFileWriter::Fail(FileStep step, int error) {
    error_ = {step, error};
    return false;
}

bool RecordFileWriter::Create(const std::string& path) {
    // A file still open from an earlier recording is closed without a flush or a report.
    if (fd_ >= 0)
        ::close(fd_);
    error_ = {};
    length_ = 0;
    // O_EXCL: the header must be the file's beginning, and a link placed there is not followed.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return Fail(FileStep::Create, errno);
    return true;
}

bool RecordFileWriter::Append(std::string_view bytes) {
    if (fd_ < 0)
        return Fail(FileStep::Write, EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so ENOSPC is reported in its place.
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            // A line cut in the middle would be read as a sample: the file ends at its last whole line.
            if (done > 0)
                while (::ftruncate(fd_, static_cast<off_t>(length_)) != 0 && errno == EINTR) {
                }
            return Fail(FileStep::Write, err);
        }
        done += static_cast<std::size_t>(n);
    }
    // Grows only after all bytes are written, which makes it the point to cut back to: with 100
    // bytes in the file and 30 of 50 new ones taken, the file returns to 100.
    length_ += bytes.size();
    return true;
}

bool RecordFileWriter::Close() {
    // Without an open file the answer depends on the last error: false after a failed Create, true
    // if nothing has gone wrong.
    if (fd_ < 0)
        return error_.step == FileStep::None;
    const int fd = fd_;
    // Cleared first, so that neither a second Close nor the destructor closes the same descriptor
    // again.
    fd_ = -1;
    const bool synced = ::fdatasync(fd) == 0 || errno == EINVAL; // EINVAL: a file that cannot be synced
    // Saved at once because close may overwrite errno.
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!synced)
        return Fail(FileStep::Flush, syncError);
    // On Linux the descriptor is already released when close reports EINTR, so this counts as
    // closed.
    if (!closed && closeError != EINTR)
        return Fail(FileStep::Close, closeError);
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing, just as it does for
    // O_EXCL in Create.
    return ::lstat(path.c_str(), &st) == 0;
}

bool DeleteFile(const std::string& path, FileError* error) {
    // A file that was not there to begin with counts as deleted.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    if (error)
        *error = {FileStep::Delete, errno};
    return false;
}

std::string FileErrorBoxText(const FileError& error) {
    return Text(error.step == FileStep::Write ? Msg::RecorderWriteErrorBox : Msg::RecorderFileErrorBox);
}

std::string FileErrorStatusText(const FileError& error) {
    const char* what = "file error";
    switch (error.step) {
    case FileStep::Delete:
        what = "old file not deleted";
        break;
    case FileStep::Create:
        what = "file not created";
        break;
    case FileStep::Write:
        what = "file write failed";
        break;
    case FileStep::Flush:
        what = "file not flushed";
        break;
    case FileStep::Close:
        what = "file not closed";
        break;
    case FileStep::None:
        break;
    }
    return std::string("Data-Recorder error - ") + what + ": " + std::strerror(error.error);
}

} // namespace recorder
