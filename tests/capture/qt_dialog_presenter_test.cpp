// The modal Qt dialogs, answered by a timer as a user would.
#include "platform/capture/dialog_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace capture;

namespace {

// Runs `act` on the modal dialog once it is open; polls with a bound so a missing dialog cannot hang.
void when_dialog_open(std::function<void(QDialog&)> act) {
    // The timer is on the heap and deletes itself through deleteLater, so it keeps firing after
    // this function returns and while the modal dialog's own event loop runs inside choose or
    // edit_controls.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) act(*dialog);
        // The timer stops after the first tick that finds a dialog, or after 200 ticks of 10 ms
        // (about two seconds) if none ever opens.
        if (dialog || ++*tries > 200) timer->deleteLater();
    });
    timer->start(10);
}

TEST(QtDialogPresenter, ListReturnsTheChosenRowOrMinusOneWhenCancelled) {
    auto presenter = make_qt_dialog_presenter();
    const std::vector<std::string> sizes{"160x120", "320x240", "640x480"};

    // The callback is armed before choose because choose blocks inside the dialog until the
    // callback accepts or rejects it.
    when_dialog_open([](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        // The last argument to choose, 1, preselects the second row ("320x240"); the callback then
        // moves to row 2, which choose returns on accept.
        EXPECT_EQ(list->currentRow(), 1);
        list->setCurrentRow(2);
        dialog.accept();
    });
    EXPECT_EQ(presenter->choose(nullptr, "Video Format", sizes, 1), 2);

    when_dialog_open([](QDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(presenter->choose(nullptr, "Video Format", sizes, 1), -1);
}

TEST(QtDialogPresenter, ControlEditorWritesBackOnlyWhenAccepted) {
    auto presenter = make_qt_dialog_presenter();
    std::vector<DeviceControl> controls{{1, "Brightness", 0, 255, 1, 128, 100}, {2, "Auto Gain", 0, 1, 1, 1, 0}};

    when_dialog_open([](QDialog& dialog) {
        // 300 is above the Brightness maximum of 255, so an accepted edit stores 255.
        dialog.findChild<QSpinBox*>()->setValue(300);  // clamped to the control's range
        dialog.findChild<QCheckBox*>()->setChecked(true);
        dialog.reject();
    });
    // A rejected dialog returns false and leaves the vector unchanged, even though its widgets
    // were changed.
    EXPECT_FALSE(presenter->edit_controls(nullptr, "Video Source", controls));
    EXPECT_EQ(controls[0].value, 100);

    when_dialog_open([](QDialog& dialog) {
        dialog.findChild<QSpinBox*>()->setValue(300);
        dialog.findChild<QCheckBox*>()->setChecked(true);
        dialog.accept();
    });
    ASSERT_TRUE(presenter->edit_controls(nullptr, "Video Source", controls));
    EXPECT_EQ(controls[0].value, 255);
    EXPECT_EQ(controls[1].value, 1);
}

}  // namespace
