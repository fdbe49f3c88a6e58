/*
 * Formats results and messages and passes them, line ends included, to two sinks given at
 * construction. With a port set, text lines get it as a prefix and JSON objects as a key;
 * outcome() goes through object() and so gets it too.
 */
#include "cli/output.h"

#include "cli/exit_codes.h"

#include <QJsonDocument>

#include <cstdio>

namespace cli {

Output::Output(bool json, Sink data, Sink messages, QString port)
    : json_(json), data_(std::move(data)), messages_(std::move(messages)), port_(std::move(port)) {}

void Output::line(const QString& text) const {
    data_((port_.isEmpty() ? text : port_ + '\t' + text) + '\n');
}

void Output::text(const QString& lines) const {
    if (port_.isEmpty()) {
        data_(lines);
        return;
    }
    // The final line end would otherwise yield a line with only the port. For port "3",
    // "a\r\nb\r\n" becomes "3\ta\n3\tb\n".
    for (const QString& l : lines.split('\n', Qt::SkipEmptyParts))
        line(QString(l).remove('\r'));
}

void Output::object(QJsonObject object) const {
    if (!port_.isEmpty())
        object.insert("port", port_);
    data_(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
}

void Output::outcome(QJsonObject result, int exitCode, const QString& error) const {
    // Callers needn't test the mode: in text mode this writes nothing.
    if (!json_)
        return;
    result.insert("exit", exitCode);
    result.insert("ok", exitCode == kSuccess);
    if (!error.isEmpty())
        result.insert("error", error);
    object(std::move(result));
}

void Output::message(const QString& text) const {
    messages_((port_.isEmpty() ? text : port_ + ": " + text) + '\n');
}

namespace {

void Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Without the flush, output to a pipe would wait in the buffer.
    std::fflush(stream);
}

} // namespace

void WriteStdout(const QString& text) {
    Write(stdout, text);
}

void WriteStderr(const QString& text) {
    Write(stderr, text);
}

} // namespace cli
