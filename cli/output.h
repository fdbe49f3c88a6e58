// Where korva-cli writes: data to stdout, messages to stderr, each line whole and at once. In a batch each
// sensor's lines carry its port.
#pragma once
#include <QJsonObject>
#include <QString>

#include <functional>

namespace cli {

class Output {
  public:
    // Writes text that carries its own line ends.
    using Sink = std::function<void(const QString& text)>;
    Output(bool json, Sink data, Sink messages, QString port = {});

    bool json() const { return json_; }
    // A line of data (text mode).
    void line(const QString& text) const;
    // Text of whole lines, as it is (a file's content); in a batch each of its lines carries the port.
    void text(const QString& lines) const;
    // An object of data (JSON mode), on one line; in a batch it names the port.
    void object(QJsonObject object) const;
    // A message for the user.
    void message(const QString& text) const;
    // In JSON mode, `result` with how the run ended: its exit code, whether that is success, and the error
    // when there is one.
    void outcome(QJsonObject result, int exitCode, const QString& error = {}) const;

  private:
    bool json_ = false;
    Sink data_;
    Sink messages_;
    QString port_;
};

// Text to the process's stdout and stderr, flushed as it is written.
void WriteStdout(const QString& line);
void WriteStderr(const QString& line);

} // namespace cli
