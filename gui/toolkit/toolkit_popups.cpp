// Toolkit popups: message, yes/no and file selection dialogs, each recorded, with a responder seam that
// answers them in tests instead of a modal dialog.
#include "gui/toolkit/toolkit_internal.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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

void MessagePopup(const std::string& title, const std::string& text) {
    PopupRequest req{POPUP_MESSAGE, title, text, {}, {}, false};
    gPopups.push_back(req);
    if (gResponder) {
        gResponder(req, nullptr);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int ConfirmPopup(const std::string& title, const std::string& text) {
    PopupRequest req{POPUP_CONFIRM, title, text, {}, {}, false};
    gPopups.push_back(req);
    if (gResponder)
        return gResponder(req, nullptr) ? 1 : 0;
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int FileSelectPopup(const std::string& directory, const std::string& defaultName, const std::string& filter,
                    const std::string& title, bool save, std::string* path) {
    PopupRequest req{POPUP_FILE_SELECT, title, defaultName, directory, filter, save};
    gPopups.push_back(req);
    std::string chosen;
    int result = 0;
    if (gResponder) {
        result = gResponder(req, &chosen) ? 1 : 0;
    } else {
        const QString start = QString::fromStdString(directory) + "/" + QString::fromStdString(defaultName);
        const QString filt = QString::fromStdString(filter);
        // The overwrite question is the caller's own, so the dialog does not ask again.
        const QString file =
            save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                                start, filt, nullptr, QFileDialog::DontConfirmOverwrite)
                 : QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                                start, filt);
        chosen = file.toStdString();
        result = file.isEmpty() ? 0 : 1;
    }
    if (result && path)
        *path = chosen;
    return result;
}

} // namespace tk
