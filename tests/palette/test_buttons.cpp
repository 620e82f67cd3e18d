// The palette's behaviour under the pointer: tips, the pressed look, actions on release, the command wiring
// and the tab pages. Events go through the window system, so Qt's own routing picks the control.
#include <QTabBar>

#include <set>
#include <string>

#include "palette_fixture.h"

namespace {

struct Wiring {
    const char* button;
    const char* tip;
    const char* operation;  // empty: the button only shows its pressed look
    bool look_first;        // the rest look is back before the call (else after it)
};

const Wiring kWiring[] = {
    {"screensaver", "Full Screen", "scrsave", false},
    {"tlb_fx", "Stamp effects", "menu_ifx_Click", true},
    {"Picture31", "FTP/Intranet Setup", "menu_setup_Click", true},
    {"Picture33", "Load profile", "menu_lsettings_Click", true},
    {"Picture38", "Save profile", "menu_ssettings_Click", true},
    {"tlb_hlp", "Help", "showhelp", true},
    {"tlb_quit", "Quit", "menu_quit_Click", true},
    {"Picture34", "Run", "menu_run_Click", true},
    {"tlb_pause", "Pause", "pauseall", true},
    {"Picture27", "Stop", "menu_stop_Click", true},
    {"Picture11", "Device select", "menu_dselect_Click", true},
    {"Picture35", "Device source", "menu_source_Click", true},
    {"Picture36", "Device format", "menu_format_Click", true},
    {"Picture39", "Device display", "menu_display_Click", true},
    {"tlb_clear", "Reset imaging effects", "imgreset", false},
    {"tlb_psets", "Imaging presets", "presetz", true},
    {"tlb_hold", "Freeze video ON", "hold_image", false},
    {"Picture14", "Planned function #2", "", true},
    {"tlb_sfx", "Sound effects off", "sfx_picfix", true},
    {"tlb_mixer", "System mixer", "smixer", true},
    {"Picture8", "Volume up", "volup", false},
    {"Picture12", "Volume down", "voldown", false},
};

struct Call {
    std::string operation;
    int border_during_call;
};

struct PaletteButtons : PaletteFixture {
    std::vector<Call> calls;
    tk::PictureBox* current = nullptr;

    void SetUp() override {
        PaletteFixture::SetUp();
        bar->Picture27->show();  // a hidden control takes no clicks
        bar->operation_hook = [this](const char* op) {
            calls.push_back({op, current ? current->border_style() : -1});
        };
    }
    tk::PictureBox* button(const char* name) {
        current = dynamic_cast<tk::PictureBox*>(find(name));
        return current;
    }
};

TEST_F(PaletteButtons, EachButtonCallsItsOperationWithTheLookRestoredInItsOrder) {
    for (const Wiring& w : kWiring) {
        SCOPED_TRACE(w.button);
        calls.clear();
        tk::PictureBox* b = button(w.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->tag, w.tip);
        press(at(b));
        EXPECT_EQ(b->border_style(), 1);  // pressed look
        EXPECT_TRUE(calls.empty());       // nothing runs on the press
        release(at(b));
        EXPECT_EQ(b->border_style(), 0);
        if (*w.operation == '\0') {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].operation, w.operation);
        EXPECT_EQ(calls[0].border_during_call, w.look_first ? 0 : 1);
    }
}

TEST_F(PaletteButtons, ReleaseOutsideTheButtonStillActsAndRestoresTheLook) {
    // Released over another button, over the bare background, and off the window.
    const QPoint elsewhere[] = {at(bar->tlb_quit), background(), QPoint(-20, 500)};
    for (const QPoint& p : elsewhere) {
        calls.clear();
        tk::PictureBox* b = button("tlb_mixer");
        press(at(b));
        release(p);
        EXPECT_EQ(b->border_style(), 0);
        EXPECT_EQ(bar->tlb_quit->border_style(), 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].operation, "smixer");  // the pressed button acts, not the one under the pointer
    }
}

TEST_F(PaletteButtons, AnyMouseButtonActsAlike) {
    for (Qt::MouseButton mb : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        calls.clear();
        tk::PictureBox* b = button("Picture8");
        press(at(b), mb);
        EXPECT_EQ(b->border_style(), 1);
        release(at(b), mb);
        EXPECT_EQ(b->border_style(), 0);
        ASSERT_EQ(calls.size(), 1u) << mb;
        EXPECT_EQ(calls[0].operation, "volup");
    }
}

TEST_F(PaletteButtons, EditorsFlattenOnPressAndStampPicturesSpringBack) {
    bar->time_r->show();
    press(at(bar->time_r));
    EXPECT_EQ(bar->time_r->border_style(), 0);  // stays pressed: the rotation editor's release decides
    release(at(bar->time_r));
    bar->time_r->set_border_style(1);

    bar->tabstrip->select(3);
    press(at(bar->Picture9), Qt::RightButton);
    EXPECT_EQ(bar->Picture9->border_style(), 0);
    release(background(), Qt::RightButton);
    EXPECT_EQ(bar->Picture9->border_style(), 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PaletteButtons, StampSwitchesKeepTheirBorderUnderThePointer) {
    // The switch's border is its stamp's state: pressing shows no pressed look of its own.
    press(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 0);
    release(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 1);  // the toggle, not the pointer, decides: now on
    EXPECT_TRUE(bar->date_c->visible());
    press(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 1);
    release(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 0);
    EXPECT_FALSE(bar->date_c->visible());
}

TEST_F(PaletteButtons, TipLineFollowsThePointer) {
    move_to(at(bar->tlb_hlp));
    EXPECT_EQ(bar->tip->caption(), "Help");
    move_to(background());
    EXPECT_EQ(bar->tip->caption(), "");

    bar->time_f->show();
    move_to(at(bar->time_f));
    EXPECT_EQ(bar->tip->caption(), "Time font");
    bar->s_txt->set_enabled(true);  // as while the text stamp is on
    move_to(at(bar->s_txt));
    EXPECT_EQ(bar->tip->caption(), "Enter your text");
    move_to(at(bar->tlb_pip));
    EXPECT_EQ(bar->tip->caption(), "Picture in picture");

    // Controls without a tip leave the line as it is.
    bar->tabstrip->select(3);
    for (const QPoint& p : {at(bar->Image4), at(bar->tabstrip, {5, 5}), at(bar->Picture6), at(bar->tip)}) {
        move_to(p);
        EXPECT_EQ(bar->tip->caption(), "Picture in picture");
    }

    // A tag changed at run time shows at the next move.
    bar->tlb_hold->tag = "Freeze video OFF";
    move_to(at(bar->tlb_hold));
    EXPECT_EQ(bar->tip->caption(), "Freeze video OFF");
}

TEST(PaletteCommands, TableCoversEveryCommandButtonOnce) {
    std::set<std::string> names;
    for (const auto& c : vp::toolbar::commands()) {
        names.insert(c.name);
        EXPECT_EQ(c.call == nullptr, c.order == vp::toolbar::Order::look_only) << c.name;
    }
    std::set<std::string> expected;
    for (const Wiring& w : kWiring)
        expected.insert(w.button);
    EXPECT_EQ(names, expected);
}

using PaletteTabs = PaletteFixture;

TEST_F(PaletteTabs, SelectedTabBringsItsPageToTheFront) {
    const auto front_page = [this] {
        // The page the user sees in the middle of the tab strip's client area.
        const QPoint p = at(bar->tt[0]);
        QWidget* w = bar->form->client_widget()->childAt(bar->form->client_widget()->mapFrom(bar->form->widget(), p));
        for (std::size_t i = 0; i < bar->tt.size(); ++i)
            if (w && (w == bar->tt[i]->widget() || bar->tt[i]->widget()->isAncestorOf(w)))
                return int(i);
        return -1;
    };
    EXPECT_EQ(front_page(), 0);
    EXPECT_EQ(bar->tabstrip->tab_tip(1), "Image update frequency");
    EXPECT_EQ(bar->tabstrip->tab_tip(5), "Imaging statistics");
    for (int tab : {4, 1, 5, 3, 2}) {
        // Clicking the tab itself, as the user does.
        auto* tabs = bar->tabstrip->widget()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        const QPoint c = tabs->tabRect(tab - 1).center();
        QTest::mouseClick(window(), Qt::LeftButton, {}, tabs->mapTo(bar->form->widget(), c));
        EXPECT_EQ(bar->tabstrip->selected(), tab);
        EXPECT_LE(tabs->tabRect(tab - 1).right(), tabs->width() - 1) << "every tab within the strip";
        EXPECT_EQ(front_page(), tab - 1) << tab;
        for (tk::PictureBox* page : bar->tt)
            EXPECT_TRUE(page->visible());  // pages are stacked, never hidden
    }
}

}  // namespace

namespace {

// Without the recording hook the buttons reach the real operations.
using PaletteOperations = PaletteFixture;

TEST_F(PaletteOperations, ButtonsReachTheOperationsTheyName) {
    const auto click = [this](tk::Control* c) {
        press(at(c));
        release(at(c));
    };
    win->st.audio.vol_left = win->st.audio.vol_right = 0x8000;
    click(bar->Picture12);
    EXPECT_LT(win->st.audio.vol_left, 0x8000);  // volume down
    const auto lowered = win->st.audio.vol_left;
    click(bar->Picture8);
    EXPECT_GT(win->st.audio.vol_left, lowered);  // volume up

    ASSERT_TRUE(win->st.audio.sfx_on);
    click(bar->tlb_sfx);
    EXPECT_FALSE(win->st.audio.sfx_on);
    EXPECT_EQ(bar->tlb_sfx->tag, "Sound effects on");

    click(bar->tlb_hold);
    EXPECT_TRUE(win->st.capture.frozen);
    EXPECT_EQ(bar->tlb_hold->border_style(), 0);

    // "Planned function #2" changes nothing but its look.
    const QString activity_before = activity();
    click(bar->Picture14);
    EXPECT_EQ(activity(), activity_before);
    EXPECT_EQ(bar->Picture14->border_style(), 0);
}

}  // namespace
