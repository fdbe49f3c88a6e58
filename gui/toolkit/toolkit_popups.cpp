// Toolkit popups: message, yes/no and file selection dialogs, each recorded, with a responder seam that
// answers them in tests instead of a modal dialog.
#include "gui/toolkit/toolkit.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace tk {

namespace {

// A popup over the active window, modal for the whole application.
template <typename Dialog> Dialog* OpenModal(Dialog* dialog) {
    // Must be set before the dialog is shown, because changing the modality of a visible window
    // has no effect until it is hidden and shown again.
    dialog->setWindowModality(Qt::ApplicationModal);
    // open() returns at once instead of running a nested event loop as exec() would, so the answer
    // comes later through the finished signal.
    dialog->open();
    return dialog;
}

// A modal popup that an operation awaits. Its finished signal reaches the operation queued, after a deletion
// on close would have come; so the popup stays until the operation has read its answer, and goes with this.
template <typename Dialog> class AwaitedPopup {
  public:
    // The dialog is on screen as soon as this is constructed. compare() still has time to connect
    // to it before awaiting, since its code does not go back to the event loop in between.
    explicit AwaitedPopup(Dialog* dialog) : dialog_(OpenModal(dialog)) {}
    ~AwaitedPopup() {
        // The pointer is null when the dialog has already been deleted, for instance together with
        // its parent window. deleteLater leaves the deletion to the event loop, so dialog code
        // still on the stack can finish first.
        if (dialog_)
            dialog_->deleteLater();
    }
    // One owner per dialog: a copy that ended first would take the dialog away from the other.
    AwaitedPopup(const AwaitedPopup&) = delete;
    AwaitedPopup& operator=(const AwaitedPopup&) = delete;

    // The dialog's result; Rejected when it went away unanswered.
    QCoro::Task<int> answer() {
        // The cast names the class that declares finished, so one awaiter serves message boxes,
        // file dialogs and the comparison alike.
        const int result = co_await qCoro(static_cast<QDialog*>(dialog_.data()), &QDialog::finished);
        // The dialog is checked again after the wait, because its parent may have been destroyed
        // meanwhile. A caller that sees Accepted may therefore use dialog() without a null check,
        // as long as it does not suspend again first.
        co_return dialog_ ? result : QDialog::Rejected;
    }
    // The dialog, while it is there.
    Dialog* dialog() const { return dialog_.data(); }

  private:
    // Tracks the dialog without owning it alone: the dialog is also a child of the window that was
    // active, which deletes it when it goes.
    QPointer<Dialog> dialog_;
};

// The box is a child of the active window, or has no parent when no window is active. It is
// returned unopened; AwaitedPopup opens it.
QMessageBox* NewBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
                    QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, QString::fromStdString(title), QString::fromStdString(text), buttons,
                                QApplication::activeWindow());
    // Without this Qt guesses the format, and a text holding something like <b> could be shown as
    // markup instead of as typed.
    box->setTextFormat(Qt::PlainText);
    return box;
}

// The comparison's dialog: the heading, a table of the fields that differ, the footer and its buttons.
QDialog* NewCompareDialog(const std::string& title, const CompareView& view) {
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QString::fromStdString(view.heading), dialog);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    // With no differing rows the table is left out, and the heading and footer stand alone.
    if (!view.rows.empty()) {
        auto* table = new QTableWidget(static_cast<int>(view.rows.size()), 3, dialog);
        table->setObjectName("compareTable");
        table->setHorizontalHeaderLabels({QString::fromStdString(view.fieldTitle),
                                          QString::fromStdString(view.firstTitle),
                                          QString::fromStdString(view.secondTitle)});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        for (int r = 0; r < static_cast<int>(view.rows.size()); ++r) {
            const CompareRow& row = view.rows[static_cast<std::size_t>(r)];
            table->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(row.name)));
            table->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(row.first)));
            table->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(row.second)));
        }
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        // Read after the columns are fitted to their contents. Columns of 500 pixels in all give a
        // minimum of 540; columns of 1000 give min(900, 1040) = 900, and the table scrolls when it
        // gets no more room.
        table->setMinimumWidth(std::min(900, table->horizontalHeader()->length() + 40));
        layout->addWidget(table);
    }
    if (!view.footer.empty()) {
        auto* footer = new QLabel(QString::fromStdString(view.footer), dialog);
        footer->setTextFormat(Qt::PlainText);
        layout->addWidget(footer);
    }
    auto* buttons = new QDialogButtonBox(dialog);
    // An empty acceptText makes the dialog view-only: it has just the reject button, and compare()
    // then returns false whatever the answer.
    if (!view.acceptText.empty()) {
        QPushButton* accept =
            buttons->addButton(QString::fromStdString(view.acceptText), QDialogButtonBox::AcceptRole);
        accept->setObjectName("compareAcceptButton");
    }
    QPushButton* reject =
        buttons->addButton(QString::fromStdString(view.rejectText), QDialogButtonBox::RejectRole);
    reject->setObjectName("compareRejectButton");
    // The default has to be set explicitly, since a button box without one makes its first accept
    // button the default when it is shown.
    reject->setDefault(true); // Return does not write
    // The box only reports which role was clicked. These connections end the dialog, which emits
    // the finished signal that AwaitedPopup waits for.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

} // namespace

// Flattens the comparison into the text that is recorded. Heading "Changed", a row Gain with 1 and
// 2, and footer "Write?" give three lines: "Changed", "Gain: 1 -> 2", "Write?". Column titles and
// button texts are not part of it.
std::string CompareText(const CompareView& view) {
    std::string text = view.heading;
    for (const CompareRow& row : view.rows)
        text += "\n" + row.name + ": " + row.first + " -> " + row.second;
    if (!view.footer.empty())
        text += "\n" + view.footer;
    return text;
}

// The title and view are taken by value, because the coroutine outlives the caller's expression
// and needs its own copies. closer may be null; otherwise its closingSignal, a string in the form
// the SIGNAL macro makes, rejects the open dialog.
QCoro::Task<bool> Popups::compare(std::string title, CompareView view, const QObject* closer,
                                  const char* closingSignal) {
    PopupRequest req{POPUP_COMPARE, title, CompareText(view), {}, {}, false};
    // Recorded before anyone answers, so the list holds the request even while the responder runs.
    shown_.push_back(req);
    // Any nonzero reply accepts, but a view without acceptText still yields false, just as the
    // dialog would.
    if (responder_)
        co_return responder_(req, nullptr) != 0 && !view.acceptText.empty();
    AwaitedPopup popup(NewCompareDialog(title, view));
    // The string form of connect is needed because the signal is known only by name at run time.
    // Qt drops the connection when either object is destroyed.
    if (closer && closingSignal)
        QObject::connect(closer, closingSignal, popup.dialog(), SLOT(reject()));
    const int answer = co_await popup.answer();
    co_return answer == QDialog::Accepted && !view.acceptText.empty();
}

// Completes once the box is closed. How it was closed does not matter, so the responder's reply is
// ignored too.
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
    // Only Yes counts as consent: No, Escape and a box that went away with its parent all give
    // false.
    co_return answer == QMessageBox::Yes;
}

// Gives the chosen path, or nullopt when the user cancels. With a responder, a zero reply means
// cancel; any other reply returns the string it filled in, even an empty one.
QCoro::Task<std::optional<std::string>> Popups::selectFile(std::string directory, std::string defaultName,
                                                           std::string filter, std::string title, bool save) {
    // The default name goes into the request's text field, followed by the directory, the filter
    // and the save flag.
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
    // Saving may name a file that does not exist yet; opening accepts only one that does.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is the caller's own, so the dialog does not ask again.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(QString::fromStdString(defaultName));
    AwaitedPopup popup(dialog);
    const int result = co_await popup.answer();
    // The result is tested first: the dialog pointer can be null when the answer is Rejected, and
    // the short circuit then keeps it from being used.
    if (result != QDialog::Accepted || popup.dialog()->selectedFiles().isEmpty())
        co_return std::nullopt;
    // The path is copied out before popup is destroyed and schedules the dialog's deletion.
    co_return popup.dialog()->selectedFiles().constFirst().toStdString();
}

} // namespace tk
