// The main window on fakes, with the real sealing layer (its key in the temporary folder) and helpers that
// answer overlay panels from inside their waits.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <functional>

#include "fixture.h"
#include "profile_file.h"
#include "pump.h"
#include "sealing.h"

struct ProfilesFixture : CoreFixture {
    std::unique_ptr<seal::SodiumSealer> sealer;

    void SetUp() override {
        CoreFixture::SetUp();
        sealer = std::make_unique<seal::SodiumSealer>((folder.path() + "/key/velpro/seal.key").toStdString());
        services.sealer = sealer.get();
        // The window as start-up leaves it: fonts listed, stamps at their start values, a driver connected.
        win->load_step();
    }
    // A second start of the program on the same folder and key.
    // The start-up offers the loader or the preset manager when files exist: the user closes it.
    void restart() {
        win.reset();
        CoreFixture::SetUp();
        services.sealer = sealer.get();
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] {
            win->prof_load->hide();
            win->pset_mgr->hide();
        });
        closer.start(1);
        win->load_step();
    }

    // Shown and active, so clicks and focus go where they go for the user.
    void show_active() {
        win->form->show();
        QApplication::setActiveWindow(win->form->widget());
        tk::pump();
    }

    QByteArray file(const QString& name) const {
        QFile f(folder.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList files(const QString& pattern) const {
        return QDir(folder.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // Runs `opener` (which waits on its panel) while `inside` runs from the event loop; a watchdog hides
    // every panel after a bound so a failing case cannot hang. Returns whether the opener came back by itself.
    bool run_panel(const std::function<void()>& opener, const std::function<void()>& inside) {
        bool fired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            fired = true;
            for (tk::Control* p : {win->prof_save, win->prof_load, win->pset_mgr})
                p->hide();
        });
        watchdog.start(5000);
        QTimer::singleShot(0, [&] { inside(); });
        opener();
        return !fired;
    }

    // The user's right click on entry `row` of a list.
    static void right_click(tk::ListBox* list, int row) {
        auto* w = static_cast<QListWidget*>(list->widget());
        const QPoint at = w->visualItemRect(w->item(row)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, w->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->viewport()->mapToGlobal(at), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &release);
    }

    // The user's double click on entry `row`.
    static void double_click(tk::ListBox* list, int row) {
        auto* w = static_cast<QListWidget*>(list->widget());
        const QPoint at = w->visualItemRect(w->item(row)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, w->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w->viewport(), &e);
        }
    }

    int msgboxes_with(const QString& text) const {
        int n = 0;
        for (const auto& c : dialogs.calls)
            n += c.kind == "msgbox" && c.text == text ? 1 : 0;
        return n;
    }
};
