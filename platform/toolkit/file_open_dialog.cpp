#include "file_open_dialog.h"

#include <QEventLoop>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace tk {

FileOpenDialog::FileOpenDialog(const FileFilter& filter, QWidget* parent)
    : QFileDialog(parent, filter.title, filter.folder, filter.filter) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Every folder the user opens is fitted again as its listing comes in.
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this, [this] {
            listed_ = true;
            widen(fit_columns(), isVisible());
        });
}

QTreeView* FileOpenDialog::details() const { return findChild<QTreeView*>(); }

// The listing comes from a thread of its own: it is awaited a short while before the dialog is first shown.
void FileOpenDialog::setVisible(bool visible) {
    if (visible && !listed_) {
        QEventLoop wait;
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
        if (auto* model = findChild<QFileSystemModel*>())
            connect(model, &QFileSystemModel::directoryLoaded, &wait, &QEventLoop::quit);
        bound.start(kListingWaitMs);
        wait.exec();
        listed_ = true;
    }
    QFileDialog::setVisible(visible);
}

// Laid out but not yet placed: the dialog is centred at the width it is given here.
void FileOpenDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        widen(fit_columns(), false);
    QFileDialog::showEvent(event);
}

int FileOpenDialog::fit_columns() {
    QTreeView* view = details();
    if (!view)
        return 0;
    const QAbstractItemView* rows = view;  // what each column shows, which the tree view keeps to itself
    QHeaderView* header = view->header();
    int columns = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int shown = std::max(rows->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (shown > header->sectionSize(c))
            header->resizeSection(c, shown);
        columns += header->sectionSize(c);
    }
    // Room for a vertical scroll bar is kept, whether the list has one yet or not.
    const int needed = columns + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
    return std::max(0, needed - view->width());
}

// Within the screen's work area; a dialog already placed keeps its centre where it can.
void FileOpenDialog::widen(int missing, bool placed) {
    if (missing <= 0)
        return;
    const QRect area = screen()->availableGeometry();
    const int frame = frameGeometry().width() - width();
    QRect wider = geometry();
    wider.setWidth(std::min(width() + missing, area.width() - frame));
    if (!placed) {
        resize(wider.size());
        return;
    }
    wider.moveCenter(geometry().center());
    wider.moveLeft(std::clamp(wider.left(), area.left(), area.right() + 1 - wider.width() - frame));
    setGeometry(wider);
}

}  // namespace tk
