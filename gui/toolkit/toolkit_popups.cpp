// Toolkit popups: message, yes/no and file selection dialogs, each recorded, with a responder seam that
// answers them in tests instead of a modal dialog.
#include "gui/toolkit/toolkit_internal.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace tk {

void SetPopupResponder(PopupResponder responder) {
    gResponder = std::move(responder);
}

const std::vector<PopupRequest>& PopupsShown() {
    return gPopups;
}

void ClearPopupsShown() {
    gPopups.clear();
}

namespace {

// A popup over the active window, modal for the whole application.
template <typename Dialog> Dialog* OpenModal(Dialog* dialog) {
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    return dialog;
}

// The answer of a popup that is awaited: the dialog stays until its answer has been read (its finished
// signal reaches the awaiting operation queued, after a deletion on close would have come), then goes.
template <typename Dialog> QCoro::Task<int> AwaitAnswer(Dialog* dialog) {
    const QPointer<Dialog> alive(dialog);
    const int answer = co_await qCoro(static_cast<QDialog*>(dialog), &QDialog::finished);
    co_return alive ? answer : QDialog::Rejected;
}

QMessageBox* NewBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
                    QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, QString::fromStdString(title), QString::fromStdString(text), buttons,
                                QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

void MessagePopup(const std::string& title, const std::string& text) {
    PopupRequest req{POPUP_MESSAGE, title, text, {}, {}, false};
    gPopups.push_back(req);
    if (gResponder) {
        gResponder(req, nullptr);
        return;
    }
    QMessageBox* box = NewBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose); // nobody awaits it
    OpenModal(box);
}

QCoro::Task<bool> ConfirmPopup(std::string title, std::string text) {
    PopupRequest req{POPUP_CONFIRM, title, text, {}, {}, false};
    gPopups.push_back(req);
    if (gResponder)
        co_return gResponder(req, nullptr) != 0;
    QMessageBox* box =
        OpenModal(NewBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No));
    const int answer = co_await qCoro(box, &QDialog::finished);
    co_return answer == QMessageBox::Yes;
}

QCoro::Task<std::optional<std::string>> FileSelectPopup(std::string directory, std::string defaultName,
                                                        std::string filter, std::string title, bool save) {
    PopupRequest req{POPUP_FILE_SELECT, title, defaultName, directory, filter, save};
    gPopups.push_back(req);
    if (gResponder) {
        std::string chosen;
        if (gResponder(req, &chosen) == 0)
            co_return std::nullopt;
        co_return chosen;
    }
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString::fromStdString(title),
                                   QString::fromStdString(directory), QString::fromStdString(filter));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is the caller's own, so the dialog does not ask again.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(QString::fromStdString(defaultName));
    const QPointer<QFileDialog> alive(OpenModal(dialog));
    const int result = co_await AwaitAnswer(dialog);
    std::optional<std::string> chosen;
    if (alive) {
        if (result == QDialog::Accepted && !alive->selectedFiles().isEmpty())
            chosen = alive->selectedFiles().constFirst().toStdString();
        alive->deleteLater();
    }
    co_return chosen;
}

} // namespace tk
