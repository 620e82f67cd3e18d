// The font dialog: a family from the program's font list, a style, a size and a sample of the choice, and
// nothing else (no effects, no writing systems): a stamp keeps only its face, size, bold and italic.
#pragma once

#include <QDialog>

#include "dialogs.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tk {

class FontDialog : public QDialog {
    Q_OBJECT

public:
    // Styles in the order listed: a row is bold * 2 + italic.
    enum Style : int { kRegular = 0, kItalic = 1, kBold = 2, kBoldItalic = 3 };
    static constexpr double kSmallestSize = 1, kLargestSize = 512;

    explicit FontDialog(const FontChoice& initial, QWidget* parent = nullptr);

    // The choice as the dialog shows it. A face or a size the user left as it opened stays exactly as given
    // (a name the list spells otherwise or lacks, a size the list does not hold).
    FontChoice choice() const;

    QListWidget* family_list() const { return families_; }
    QListWidget* style_list() const { return styles_; }
    QLineEdit* size_edit() const { return size_; }
    QListWidget* size_list() const { return sizes_; }
    QLabel* sample() const { return sample_; }
    QPushButton* ok_button() const { return ok_; }

private:
    void build();
    void open_on(const FontChoice& initial);
    void size_typed(const QString& text);
    void update_ok();
    void update_sample();
    bool size_untouched() const;

    FontChoice initial_;
    int initial_family_row_ = -1;
    QString initial_size_text_;
    QListWidget* families_ = nullptr;
    QListWidget* styles_ = nullptr;
    QLineEdit* size_ = nullptr;
    QListWidget* sizes_ = nullptr;
    QLabel* sample_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace tk
