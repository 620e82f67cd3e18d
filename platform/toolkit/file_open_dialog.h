// The file-open dialog: Qt's own, whose detail columns are made as wide as what they show.
#pragma once

#include <QFileDialog>

#include "dialogs.h"

class QTreeView;

namespace tk {

class FileOpenDialog : public QFileDialog {
    Q_OBJECT

public:
    // How long showing the dialog waits for its folder's listing, so that it opens as wide as its columns need.
    static constexpr int kListingWaitMs = 500;

    explicit FileOpenDialog(const FileFilter& filter, QWidget* parent = nullptr);

    // The list of files with their details (name, size, type, date).
    QTreeView* details() const;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Widens each column to what it shows; returns how much wider the dialog must be to show them all.
    int fit_columns();
    void widen(int missing, bool placed);

    bool listed_ = false;
};

}  // namespace tk
