#include "cli/output.h"

#include <QJsonDocument>

#include <cstdio>

namespace cli {

Output::Output(bool json, Sink data, Sink messages, QString port)
    : json_(json), data_(std::move(data)), messages_(std::move(messages)), port_(std::move(port)) {}

void Output::line(const QString& text) const {
    data_(port_.isEmpty() ? text : port_ + '\t' + text);
}

void Output::object(QJsonObject object) const {
    if (!port_.isEmpty())
        object.insert("port", port_);
    data_(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void Output::message(const QString& text) const {
    messages_(port_.isEmpty() ? text : port_ + ": " + text);
}

namespace {

void Write(std::FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void WriteStdout(const QString& line) {
    Write(stdout, line);
}

void WriteStderr(const QString& line) {
    Write(stderr, line);
}

} // namespace cli
