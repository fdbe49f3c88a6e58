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

// A popup over the active window, modal for the whole application, deleted once it has closed.
template <typename Dialog> Dialog* OpenModal(Dialog* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    return dialog;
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
    OpenModal(NewBox(QMessageBox::Warning, title, text, QMessageBox::Ok));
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
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (result != QDialog::Accepted || !alive || alive->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return alive->selectedFiles().constFirst().toStdString();
}

} // namespace tk
