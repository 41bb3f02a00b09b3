/*
 * Shows ready-made TCheckRow values as a modal list of checkable rows and reports which are
 * ticked. The constructor turns each row into one top-level tree item, in order, and adds OK,
 * Cancel and two action buttons that call SetAll to tick or untick every enabled row. After exec,
 * Checked reads the states back in the same order, so entry i of its result answers rows[i].
 */
#include "app/CheckListDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TCheckListDialog::TCheckListDialog(QWidget* parent, const QString& title,
                                   const QStringList& headers, const std::vector<TCheckRow>& rows)
    : QDialog(parent), FList(new QTreeWidget(this)) {
    setWindowTitle(title);
    setObjectName("CheckListDialog");
    FList->setObjectName("CheckList");
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels(headers);
    FList->setIconSize(QSize(32, 32));
    for (const TCheckRow& row : rows) {
        auto* item = new QTreeWidgetItem(FList, row.Texts);
        if (!row.Icon.isNull())
            item->setIcon(0, QIcon(QPixmap::fromImage(row.Icon)));
        // Every item carries a check box, but only rows with Enabled also get ItemIsEnabled. A
        // disabled row is greyed and cannot be toggled by the user.
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
        if (row.Enabled)
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        // A disabled row starts unticked even when its Checked is true. This matches the default
        // TDialogs::CheckList, so both report the same state for such a row.
        item->setCheckState(0, row.Checked && row.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* all = buttons->addButton(tr("全选"), QDialogButtonBox::ActionRole);
    QPushButton* none = buttons->addButton(tr("全不选"), QDialogButtonBox::ActionRole);
    connect(all, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    resize(760, 480);
}

std::vector<bool> TCheckListDialog::Checked() const {
    std::vector<bool> checked;
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        checked.push_back(FList->topLevelItem(i)->checkState(0) == Qt::Checked);
    return checked;
}

void TCheckListDialog::SetAll(bool checked) {
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FList->topLevelItem(i);
        // Disabled rows are skipped, so tick-all never ticks a row the constructor left unticked.
        if (item->flags() & Qt::ItemIsEnabled)
            item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}
