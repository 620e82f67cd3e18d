/*
 * Shows modal Qt dialogs for the capture code: one picks an entry from a list, the other edits a
 * set of device controls. Each dialog lives on the stack, with its widgets parented to it, runs
 * through tk::run_modal and is read back only when accepted. On cancel, choose returns -1 and
 * edit_controls returns false, leaving the controls untouched. make_qt_dialog_presenter hands the
 * implementation out behind the DialogPresenter interface.
 */
#include "platform/capture/dialog_presenter.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

#include "modal_dialog.h"

namespace capture {

namespace {

// Wires OK to accept and Cancel to reject, so callers only compare the modal result with
// QDialog::Accepted.
QDialogButtonBox* add_buttons(QDialog& dialog, QLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

class QtDialogPresenter : public DialogPresenter {
public:
    int choose(QWidget* parent, const std::string& title, const std::vector<std::string>& options,
               int current) override {
        QDialog dialog(parent);
        dialog.setWindowTitle(QString::fromStdString(title));
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = new QListWidget(&dialog);
        for (const auto& option : options) list->addItem(QString::fromStdString(option));
        // An out-of-range current selects no row; accepting without picking one then returns
        // currentRow's -1, the same as a cancel.
        if (current >= 0 && current < list->count()) list->setCurrentRow(current);
        layout->addWidget(list);
        add_buttons(dialog, layout);
        // A double-click accepts at once, with the clicked item as the current row.
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
        if (tk::run_modal(dialog) != QDialog::Accepted) return -1;
        return list->currentRow();
    }

    bool edit_controls(QWidget* parent, const std::string& title, std::vector<DeviceControl>& controls) override {
        QDialog dialog(parent);
        dialog.setWindowTitle(QString::fromStdString(title));
        auto* layout = new QVBoxLayout(&dialog);
        auto* form = new QFormLayout;
        layout->addLayout(form);
        // A control whose range is 0..1 is a switch; the rest take numbers.
        std::vector<QWidget*> editors;
        for (const auto& control : controls) {
            const QString label = QString::fromStdString(control.name);
            if (control.minimum == 0 && control.maximum == 1) {
                auto* box = new QCheckBox(&dialog);
                box->setChecked(control.value != 0);
                form->addRow(label, box);
                editors.push_back(box);
            } else {
                auto* spin = new QSpinBox(&dialog);
                spin->setRange(control.minimum, control.maximum);
                spin->setSingleStep(control.step);
                spin->setValue(control.value);
                form->addRow(label, spin);
                editors.push_back(spin);
            }
        }
        add_buttons(dialog, layout);
        // A cancel returns before the write-back loop, so the caller's values stay as they were.
        if (tk::run_modal(dialog) != QDialog::Accepted) return false;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            // qobject_cast recovers which kind of editor was made, so a switch stores exactly 0 or
            // 1.
            if (auto* box = qobject_cast<QCheckBox*>(editors[i])) {
                controls[i].value = box->isChecked() ? 1 : 0;
            } else if (auto* spin = qobject_cast<QSpinBox*>(editors[i])) {
                controls[i].value = spin->value();
            }
        }
        return true;
    }
};

}  // namespace

// The caller owns the returned presenter.
std::unique_ptr<DialogPresenter> make_qt_dialog_presenter() { return std::make_unique<QtDialogPresenter>(); }

}  // namespace capture
