/*
 * Implements the dialog interface with Qt's standard modal boxes, each parented to FParent. Their
 * results are mapped onto the interface's conventions: an empty string or std::nullopt for a
 * cancel, and TAnswer for three-way questions. The base TDialogs::CheckList shows nothing and
 * returns the rows' own starting states, so an implementation that does not override it still gets
 * an answer. ConfirmDlg and ConfirmOrCancelDlg route through any TDialogs and fill in a caption
 * when none is given.
 */
#include "app/Dialogs.h"

#include "app/ColorDialog.h"
#include "app/QtColor.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

bool QtDialogs::YesNo(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    FParent);
    return box.exec() == QMessageBox::Yes;
}

TAnswer QtDialogs::YesNoCancel(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, FParent);
    // Escape presses Cancel. That result, like any result other than Yes or No, ends as
    // TAnswer::Cancel below.
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        return TAnswer::Yes;
    if (answer == QMessageBox::No)
        return TAnswer::No;
    return TAnswer::Cancel;
}

QString QtDialogs::SaveFileName(const QString& title, const QString& fileName,
                                const QString& filter, bool confirmOverwrite) {
    QFileDialog::Options options;
    // The flag is set only when the caller asks for no overwrite question; otherwise Qt's own
    // question stays on.
    if (!confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(FParent, title, fileName, filter, nullptr, options);
}

QString QtDialogs::FolderName(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(FParent, title, start);
}

std::optional<pictavo::TColor> QtDialogs::PickColor(pictavo::TColor initial) {
    const QColor picked = QColorDialog::getColor(ToQColor(initial), FParent);
    // getColor returns an invalid colour when the user cancels, and that becomes nullopt here.
    if (!picked.isValid())
        return std::nullopt;
    return FromQColor(picked);
}

bool QtDialogs::PickBackgroundColor(const pictavo::platform::IconHandle& icon,
                                    pictavo::TColor& color) {
    // The global-scope qualifier reaches the free function rather than this member of the same
    // name. Its colour step is passed this object's PickColor, so that choice also goes through
    // the interface.
    return ::PickBackgroundColor(FParent, icon, color,
                                 [this](pictavo::TColor initial) { return PickColor(initial); });
}

QString QtDialogs::OpenFileName(const QString& title, const QString& start, const QString& filter) {
    return QFileDialog::getOpenFileName(FParent, title, start, filter);
}

void QtDialogs::About(const QString& title, const QString& text) {
    QMessageBox::about(FParent, title, text);
}

void QtDialogs::ShowError(const QString& text) {
    QMessageBox::critical(FParent, "Pictavo", text);
}

std::optional<QString> QtDialogs::TextInput(const QString& title, const QString& label,
                                            const QString& text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(FParent, title, label, QLineEdit::Normal, text, &ok);
    // ok is false only on cancel. An accepted empty text is returned as an empty string, not
    // nullopt.
    if (!ok)
        return std::nullopt;
    return answer;
}

std::optional<std::vector<bool>> TDialogs::CheckList(const QString&, const QStringList&,
                                                    const std::vector<TCheckRow>& rows) {
    std::vector<bool> checked;
    // No box is shown. A row counts as ticked only if it is both checked and enabled, as the real
    // dialog would start.
    for (const TCheckRow& row : rows)
        checked.push_back(row.Checked && row.Enabled);
    return checked;
}

std::optional<std::vector<bool>> QtDialogs::CheckList(const QString& title,
                                                      const QStringList& headers,
                                                      const std::vector<TCheckRow>& rows) {
    TCheckListDialog dialog(FParent, title, headers, rows);
    // Cancel or closing the dialog yields nullopt. On OK the states are read while the dialog
    // object still exists.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Checked();
}

namespace {

QString ConfirmationCaption(const QString& caption) {
    return caption.isEmpty() ? QStringLiteral("Confirmation") : caption;
}

} // namespace

bool ConfirmDlg(TDialogs& dialogs, const QString& text, const QString& caption) {
    // Both helpers share the caption fallback, so any TDialogs implementation always receives a
    // non-empty caption.
    return dialogs.YesNo(text, ConfirmationCaption(caption));
}

TAnswer ConfirmOrCancelDlg(TDialogs& dialogs, const QString& text, const QString& caption) {
    return dialogs.YesNoCancel(text, ConfirmationCaption(caption));
}
