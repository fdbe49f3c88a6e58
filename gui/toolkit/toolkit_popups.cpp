// Toolkit popups: message, yes/no and file selection dialogs, each recorded, with a responder seam that
// answers them in tests instead of a modal dialog.
#include "gui/toolkit/toolkit.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace tk {

namespace {

// A popup over the active window, modal for the whole application.
template <typename Dialog> Dialog* OpenModal(Dialog* dialog) {
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    return dialog;
}

// A modal popup that an operation awaits. Its finished signal reaches the operation queued, after a deletion
// on close would have come; so the popup stays until the operation has read its answer, and goes with this.
template <typename Dialog> class AwaitedPopup {
  public:
    explicit AwaitedPopup(Dialog* dialog) : dialog_(OpenModal(dialog)) {}
    ~AwaitedPopup() {
        if (dialog_)
            dialog_->deleteLater();
    }
    AwaitedPopup(const AwaitedPopup&) = delete;
    AwaitedPopup& operator=(const AwaitedPopup&) = delete;

    // The dialog's result; Rejected when it went away unanswered.
    QCoro::Task<int> answer() {
        const int result = co_await qCoro(static_cast<QDialog*>(dialog_.data()), &QDialog::finished);
        co_return dialog_ ? result : QDialog::Rejected;
    }
    // The dialog, while it is there.
    Dialog* dialog() const { return dialog_.data(); }

  private:
    QPointer<Dialog> dialog_;
};

QMessageBox* NewBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
                    QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, QString::fromStdString(title), QString::fromStdString(text), buttons,
                                QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

QCoro::Task<> Popups::message(std::string title, std::string text) {
    PopupRequest req{POPUP_MESSAGE, title, text, {}, {}, false};
    shown_.push_back(req);
    if (responder_) {
        responder_(req, nullptr);
        co_return;
    }
    AwaitedPopup popup(NewBox(QMessageBox::Warning, title, text, QMessageBox::Ok));
    co_await popup.answer();
}

QCoro::Task<bool> Popups::confirm(std::string title, std::string text) {
    PopupRequest req{POPUP_CONFIRM, title, text, {}, {}, false};
    shown_.push_back(req);
    if (responder_)
        co_return responder_(req, nullptr) != 0;
    AwaitedPopup popup(NewBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No));
    const int answer = co_await popup.answer();
    co_return answer == QMessageBox::Yes;
}

QCoro::Task<std::optional<std::string>> Popups::selectFile(std::string directory, std::string defaultName,
                                                           std::string filter, std::string title, bool save) {
    PopupRequest req{POPUP_FILE_SELECT, title, defaultName, directory, filter, save};
    shown_.push_back(req);
    if (responder_) {
        std::string chosen;
        if (responder_(req, &chosen) == 0)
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
    AwaitedPopup popup(dialog);
    const int result = co_await popup.answer();
    if (result != QDialog::Accepted || popup.dialog()->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return popup.dialog()->selectedFiles().constFirst().toStdString();
}

} // namespace tk
