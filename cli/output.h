// Where korva-cli writes: data to stdout, messages to stderr, each line whole and at once. In a batch each
// sensor's lines carry its port.
#pragma once
#include <QJsonObject>
#include <QString>

#include <functional>

namespace cli {

class Output {
  public:
    using Sink = std::function<void(const QString& line)>;
    Output(bool json, Sink data, Sink messages, QString port = {});

    bool json() const { return json_; }
    // A line of data (text mode).
    void line(const QString& text) const;
    // An object of data (JSON mode), on one line; in a batch it names the port.
    void object(QJsonObject object) const;
    // A message for the user.
    void message(const QString& text) const;

  private:
    bool json_ = false;
    Sink data_;
    Sink messages_;
    QString port_;
};

// Lines to the process's stdout and stderr, flushed as they are written.
void WriteStdout(const QString& line);
void WriteStderr(const QString& line);

} // namespace cli
