// A list of items to act on, each with its icon, its texts and a check box: the user
// unticks what is to be left alone and confirms. The rows come made; the dialog only
// shows them and gives back which are ticked.
#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <vector>

class QTreeWidget;

struct TCheckRow {
    QImage Icon;       // null: no icon
    QStringList Texts; // one per column
    bool Checked = false;
    bool Enabled = true; // an item that cannot be acted on is shown unticked and greyed
};

class TCheckListDialog : public QDialog {
    Q_OBJECT
public:
    TCheckListDialog(QWidget* parent, const QString& title, const QStringList& headers,
                     const std::vector<TCheckRow>& rows);

    // Per row, whether it is ticked.
    std::vector<bool> Checked() const;

private:
    void SetAll(bool checked);

    QTreeWidget* FList;
};
