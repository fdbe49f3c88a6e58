// The recorder file on disk: created new for each recording, appended to one whole line per write, cut back
// to its last whole line when a write fails, and closed with its data flushed. Every failure is kept with
// the step and the system's error number, so that the recorder can say what went wrong.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace recorder {

enum class FileStep { None, Delete, Create, Write, Flush, Close };

struct FileError {
    FileStep step = FileStep::None;
    int error = 0; // errno
};

class RecordFileWriter {
  public:
    RecordFileWriter() = default;
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;
    ~RecordFileWriter(); // closes without reporting

    // Creates the file, which must not exist yet. False when it cannot be created.
    bool Create(const std::string& path);
    // Appends `bytes` with one write (more only if the system takes part of them). On failure the file is
    // cut back to what it held before, and false is returned.
    bool Append(std::string_view bytes);
    // Flushes the data to the disk and closes the file. False when either fails; the file is closed then.
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }
    // Bytes in the file that were written whole.
    std::uint64_t Length() const { return length_; }
    const FileError& LastError() const { return error_; }

  private:
    bool Fail(FileStep step, int error);

    int fd_ = -1;
    std::uint64_t length_ = 0;
    FileError error_;
};

// True when something exists at `path`.
bool FileExists(const std::string& path);
// Removes the file at `path`; false (with `error` set) when it is still there afterwards.
bool DeleteFile(const std::string& path, FileError* error);

// The texts a failure is shown with: the recorder box's short text and the status line's sentence.
std::string FileErrorBoxText(const FileError& error);
std::string FileErrorStatusText(const FileError& error);

} // namespace recorder
