// A main window built on fake layers, in a temporary program folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "clock.h"
#include "dialogs.h"
#include "platform/capture/capture.h"
#include "platform/capture/fake_capture.h"
#include "program_end.h"
#include "services.h"
#include "sound.h"
#include "velmira.h"

struct CoreFixture : ::testing::Test {
    QTemporaryDir folder;
    tk::FakeClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::FakeSound sound;
    capture::Clipboard clipboard;
    capture::FakeCaptureSystem capture_system{clipboard};
    tk::Services services;
    std::unique_ptr<vp::velmira> win;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        clock.set_auto_advance(0.005);  // every wait ends without real time passing
        clock.set_time_of_day(QTime(13, 4, 56));
        clock.set_date(QDate(2024, 3, 7));
        services.clock = &clock;
        services.dialogs = &dialogs;
        services.program_end = &program_end;
        services.sound = &sound;
        services.capture = &capture_system;
        services.clipboard = &clipboard;
        win = std::make_unique<vp::velmira>(services);
        // Nobody clicks the modal driver list in a test: answer it with its first entry.
        win->driver_list->on_shown = [this] { win->driver_list->Command1->click(); };
        win->program_folder = folder.path();
        win->st.app.app_path = folder.path() + "/";
        win->st.app.screen_colors = 256;
        win->st.audio.sfx_on = true;
    }

    QString activity() const { return win->statusbox->text(); }
    void touch(const QString& name) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};
