// The palette's window and layout: every control at its place and size in twips, its tag and its state at start.
#include <cmath>
#include <span>

#include "palette_fixture.h"

namespace {

// One expected control: its name as find() looks it up, and its left, top, width and height in
// twips.
struct Place {
    const char* name;
    double left, top, width, height;
};

// Command buttons, stamp switches and editors, the text box, the tip line and the tab strip.
const Place kPalettePlaces[] = {
    {"screensaver", 60, 60, 360, 330},  {"tlb_fx", 480, 60, 360, 330},     {"Picture31", 900, 60, 360, 330},
    {"Picture33", 1320, 60, 360, 330},  {"Picture38", 1740, 60, 360, 330}, {"tlb_hlp", 2160, 60, 360, 330},
    {"tlb_quit", 2580, 60, 360, 330},   {"Picture34", 60, 420, 360, 330},  {"tlb_pause", 480, 420, 360, 330},
    {"Picture27", 900, 420, 360, 330},  {"Picture11", 1320, 420, 360, 330}, {"Picture35", 1740, 420, 360, 330},
    {"Picture36", 2160, 420, 360, 330}, {"Picture39", 2580, 420, 360, 330}, {"tlb_clear", 60, 780, 360, 330},
    {"tlb_psets", 480, 780, 360, 330},  {"tlb_hold", 900, 780, 360, 330},  {"Picture14", 1320, 780, 360, 330},
    {"tlb_sfx", 1740, 780, 360, 330},   {"tlb_mixer", 2160, 780, 360, 330}, {"Picture8", 2580, 780, 360, 165},
    {"Picture12", 2580, 960, 360, 165},
    {"Picture28", 60, 1140, 360, 330},  {"tlb_both", 480, 1140, 360, 330}, {"Picture29", 900, 1140, 360, 330},
    {"tlb_date", 1320, 1140, 360, 330}, {"tlb_framenum", 1740, 1140, 360, 330}, {"tlb_draw", 2160, 1140, 360, 330},
    {"tlb_pip", 2580, 1140, 360, 330},
    {"txt_c", 60, 1500, 375, 195},      {"both_c", 480, 1500, 375, 195},   {"time_c", 900, 1500, 375, 195},
    {"date_c", 1320, 1500, 375, 195},   {"frame_c", 1740, 1500, 375, 195},
    {"text_f", 60, 1740, 375, 210},     {"both_f", 480, 1740, 375, 210},   {"time_f", 900, 1740, 375, 210},
    {"date_f", 1320, 1740, 375, 210},   {"frame_f", 1740, 1740, 375, 210},
    {"text_p", 60, 1980, 375, 210},     {"both_p", 480, 1980, 375, 210},   {"time_p", 900, 1980, 375, 210},
    {"date_p", 1320, 1980, 375, 210},   {"frame_p", 1740, 1980, 375, 210},
    {"text_r", 60, 2220, 375, 210},     {"both_r", 480, 2220, 375, 210},   {"time_r", 900, 2220, 375, 210},
    {"date_r", 1320, 2220, 375, 210},   {"frame_r", 1740, 2220, 375, 210},
    {"draw_p", 2160, 1500, 375, 930},   {"pip_s", 2580, 1500, 375, 450},   {"pip_p", 2580, 1980, 375, 450},
    {"s_txt", 480, 2520, 2475, 360},    {"tip", 60, 2940, 2895, 255},      {"tabstrip", 60, 3240, 2895, 3375},
};

// Controls on the pages (twips on the page).
const Place kPagePlaces[] = {
    {"Slider3", 1260, 1005, 1335, 225}, {"Slider2", 1260, 1425, 1335, 225}, {"slider1", 1260, 1845, 1335, 225},
    {"auto_on", 1260, 210, 195, 255},   {"on_h", 1140, 900, 375, 255},     {"VScroll1", 1500, 900, 192, 252},
    {"on_m", 1140, 1200, 375, 255},     {"VScroll2", 1500, 1200, 192, 252}, {"on_a", 1800, 900, 615, 195},
    {"on_p", 1800, 1260, 615, 195},     {"off_h", 1140, 1860, 375, 255},   {"VScroll3", 1500, 1860, 192, 252},
    {"off_m", 1140, 2160, 375, 255},    {"VScroll4", 1500, 2160, 192, 252}, {"off_a", 1800, 1860, 615, 195},
    {"off_p", 1800, 2220, 645, 195},
    // Stamp pictures: rows 120 .. 2220, columns 240, 1050, 1860.
    {"Image1", 240, 120, 690, 375},     {"Image8", 1050, 120, 690, 375},   {"Image2", 1860, 120, 690, 375},
    {"picture1", 240, 540, 690, 375},   {"Image4", 1050, 540, 690, 375},   {"Picture24", 1860, 540, 690, 375},
    {"picture10", 240, 960, 690, 375},  {"picture16", 1050, 960, 690, 375}, {"Image3", 1860, 960, 690, 375},
    {"picture25", 240, 1380, 690, 375}, {"Picture9", 1050, 1380, 690, 375}, {"Image6", 1860, 1380, 690, 375},
    {"Picture13", 240, 1800, 690, 375}, {"Picture3", 1050, 1800, 690, 375}, {"Image5", 1860, 1800, 690, 375},
    {"Picture2", 240, 2220, 690, 375},  {"Image9", 1050, 2220, 690, 375},  {"Image7", 1860, 2220, 690, 375},
};

using PaletteLayout = PaletteFixture;

// The form is 3000 twips wide, and a fixed tool border with the close and min/max hints cleared
// leaves the window with no title-bar buttons.
TEST_F(PaletteLayout, WindowIsAFixedToolWindowBesideNothingElse) {
    EXPECT_EQ(bar->form->caption(), "Velmira PRO Controls");
    EXPECT_EQ(bar->form->form_border(), tk::FormBorder::fixed_tool);
    EXPECT_DOUBLE_EQ(bar->form->width(), 3000);
    EXPECT_FALSE(bar->form->widget()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(bar->form->widget()->windowFlags() & Qt::WindowMinMaxButtonsHint);
}

// One body checks both tables, so a control added to either table gets the same name, twips and
// pixel checks. Page controls are measured from their page, not from the form.
TEST_F(PaletteLayout, EveryControlStandsAtItsPlace) {
    for (std::span<const Place> table : {std::span<const Place>(kPalettePlaces), std::span<const Place>(kPagePlaces)}) {
        for (const Place& p : table) {
            const tk::Control* c = find(p.name);
            // ASSERT rather than EXPECT, because a missing control would be dereferenced on the
            // next lines; the name is streamed so the failure says which entry failed.
            ASSERT_NE(c, nullptr) << p.name;
            EXPECT_DOUBLE_EQ(c->left(), p.left) << p.name;
            EXPECT_DOUBLE_EQ(c->top(), p.top) << p.name;
            EXPECT_DOUBLE_EQ(c->width(), p.width) << p.name;
            EXPECT_DOUBLE_EQ(c->height(), p.height) << p.name;
            // And the widget really is there, in pixels (15 twips each).
            const QRect g = c->widget()->geometry();
            // Rounds to the nearest pixel, so sizes that do not divide evenly still match. For
            // example, VScroll1's 192 by 252 twips becomes 12.8 by 16.8, which rounds to 13 by 17,
            // and a 360 by 330 button becomes 24 by 22.
            const auto px = [](double twips) { return int(std::lround(twips / 15)); };
            EXPECT_EQ(g, QRect(px(p.left), px(p.top), px(p.width), px(p.height))) << p.name;
        }
    }
}

// The stamp_pictures array is indexed by stamp number minus one, and its order differs from the
// grid order in kPagePlaces. Stamp 1 is Image1, while stamp 18 is Image9, the last cell of the
// bottom row.
TEST_F(PaletteLayout, StampPicturesAreNumberedByTheirTableNotThePage) {
    const char* by_number[] = {"Image1",    "picture1", "picture10", "Picture3", "Picture9",  "Picture2",
                               "Image2",    "Image3",   "Image4",    "Image5",   "Image6",    "Image7",
                               "Picture13", "picture16", "Picture24", "picture25", "Image8", "Image9"};
    // Runs over stamp numbers 1 to 18. Converting n - 1 to size_t indexes the array and the name
    // table with the same zero-based slot.
    for (int n = 1; n <= 18; ++n) {
        const tk::ImageBox* pic = bar->stamp_pictures[std::size_t(n - 1)];
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->name(), by_number[n - 1]) << n;
        EXPECT_EQ(pic->parent(), bar->tt[2]) << n;
        EXPECT_EQ(pic->border_style(), 1) << n;
        EXPECT_TRUE(pic->stretch()) << n;
    }
    // Only the last stamp, Image9, carries a tag; an ordinary stamp such as picture1 keeps an
    // empty one.
    EXPECT_EQ(bar->Image9->tag, "User defined stamp");
    EXPECT_EQ(bar->picture1->tag, "");
}

TEST_F(PaletteLayout, ImageModeOptionsStandInOrderWithStandardSelected) {
    const std::pair<tk::OptionButton*, const char*> options[] = {
        {bar->im_copy, "Standard"},         {bar->im_and, "Overlay"},       {bar->im_merge2, "Merge image"},
        {bar->im_invert2, "Invert image"}, {bar->im_invert, "Negative start"}, {bar->im_white, "Fill white"},
        {bar->im_black, "Fill black"}};
    // The seven options sit in a column at left 720, 300 twips apart, so their tops run 300, 600,
    // up to 2100.
    double top = 300;
    for (const auto& [option, caption] : options) {
        EXPECT_EQ(option->parent(), bar->tt[3]);
        EXPECT_EQ(option->caption(), caption);
        EXPECT_DOUBLE_EQ(option->left(), 720);
        EXPECT_DOUBLE_EQ(option->top(), top);
        EXPECT_DOUBLE_EQ(option->height(), 315);
        // value() is compared against a bool, so exactly one option, im_copy, may be selected. Any
        // other option that starts selected fails with its caption.
        EXPECT_EQ(option->value(), option == bar->im_copy) << caption;
        top += 300;
    }
}

TEST_F(PaletteLayout, StartStateOfSwitchesEditorsAndTextBox) {
    // A border style of 0 is the off look for these seven stamp switches; an editor at rest uses
    // 1.
    for (tk::PictureBox* sw : {bar->Picture28, bar->tlb_both, bar->Picture29, bar->tlb_date, bar->tlb_framenum,
                               bar->tlb_draw, bar->tlb_pip})
        EXPECT_EQ(sw->border_style(), 0) << sw->name().toStdString();  // every stamp off
    // Each editor is looked up by name and must start hidden. The list repeats the editor block of
    // kPalettePlaces, including draw_p, pip_p and pip_s.
    for (const char* editor : {"txt_c", "both_c", "time_c", "date_c", "frame_c", "text_f", "both_f", "time_f",
                               "date_f", "frame_f", "text_p", "both_p", "time_p", "date_p", "frame_p", "draw_p",
                               "pip_p", "text_r", "both_r", "time_r", "date_r", "frame_r", "pip_s"}) {
        const tk::Control* c = find(editor);
        EXPECT_FALSE(c->visible()) << editor;
        EXPECT_EQ(c->border_style(), 1) << editor;  // the editors' rest look
    }
    // The five colour swatches each start with a fixed back colour, compared as a raw Colorref
    // value.
    const std::pair<tk::PictureBox*, tk::Colorref> swatches[] = {{bar->txt_c, 0x0000FFFF},
                                                                 {bar->both_c, 0x0000FF00},
                                                                 {bar->time_c, 0x0000FF00},
                                                                 {bar->date_c, 0x000000FF},
                                                                 {bar->frame_c, 0x00FF00FF}};
    for (const auto& [swatch, color] : swatches)
        EXPECT_EQ(swatch->back_color(), color) << swatch->name().toStdString();
    // The leading spaces are part of the expected captions, so trimming them would fail these
    // checks.
    EXPECT_EQ(bar->draw_p->caption(), "              Pos");
    EXPECT_EQ(bar->pip_s->caption(), "       Size");
    EXPECT_EQ(bar->text_r->caption(), "Rot");
    EXPECT_EQ(bar->both_f->caption(), "Font");

    EXPECT_FALSE(bar->s_txt->enabled());
    EXPECT_EQ(bar->s_txt->back_color(), 0x00C0C0C0u);
    EXPECT_EQ(bar->tip->caption(), "");
    EXPECT_EQ(bar->tip->back_color(), 0x0000FFFFu);
    EXPECT_FALSE(bar->Picture27->visible());  // "Stop" shows only during a run
    EXPECT_TRUE(bar->Picture34->visible());
    // A holder passes if it is hidden or if its left edge is at or beyond 3000 twips. Since the
    // form is 3000 twips wide, either way it is out of view.
    for (tk::PictureBox* holder : {bar->th1, bar->th2, bar->pauseylo, bar->pausenor, bar->sndon, bar->sndoff,
                                   bar->rotatebox, bar->sizebox})
        EXPECT_TRUE(!holder->visible() || holder->left() >= 3000) << holder->name().toStdString();
    // th1 is one of those holders, and it starts with tag "1".
    EXPECT_EQ(bar->th1->tag, "1");
}

// The displayed values match their controls. updf's "05" matches slider1 at 5, and Slider3 and
// Slider2 stop at 99 and 59. The "9" and "5" captions equal VScroll1 and VScroll3.
TEST_F(PaletteLayout, FrequencyAndAutopilotPagesStartAsDesigned) {
    EXPECT_EQ(bar->updh->caption(), "00");
    EXPECT_EQ(bar->updm->caption(), "00");
    EXPECT_EQ(bar->updf->caption(), "05");
    EXPECT_EQ(bar->Slider3->max(), 99);
    EXPECT_EQ(bar->Slider2->max(), 59);
    EXPECT_EQ(bar->slider1->value(), 5);
    EXPECT_EQ(bar->on_h->caption(), "9");
    EXPECT_EQ(bar->off_h->caption(), "5");
    EXPECT_EQ(bar->VScroll1->value(), 9);
    EXPECT_EQ(bar->VScroll3->value(), 5);
    // The option pairs start as on_a set with on_p clear, and off_p set with off_a clear.
    EXPECT_EQ(bar->on_a->value(), 1);
    EXPECT_EQ(bar->on_p->value(), 0);
    EXPECT_EQ(bar->off_a->value(), 0);
    EXPECT_EQ(bar->off_p->value(), 1);
    // auto_on starts unchecked but enabled, while every time control below starts disabled.
    EXPECT_EQ(bar->auto_on->value(), 0);
    EXPECT_TRUE(bar->auto_on->enabled());
    for (tk::Control* c : std::initializer_list<tk::Control*>{bar->on_h, bar->on_m, bar->off_h, bar->off_m,
                                                              bar->VScroll1, bar->VScroll2, bar->VScroll3,
                                                              bar->VScroll4, bar->on_a, bar->on_p, bar->off_a,
                                                              bar->off_p})
        EXPECT_FALSE(c->enabled()) << c->name().toStdString();
}

// The counters start as zero strings of fixed width: four digits for the colour counts and seven
// for qz_syscolors.
TEST_F(PaletteLayout, StatisticsPageHoldsItsCounters) {
    EXPECT_EQ(bar->k_colors->caption(), "0000");
    EXPECT_EQ(bar->k_colors->fore_color(), 0x00FFFFFFu);
    EXPECT_EQ(bar->k_singletons->caption(), "0000");
    EXPECT_EQ(bar->k_singletons->fore_color(), 0x000000FFu);
    EXPECT_DOUBLE_EQ(bar->k_singletons->font().size, 14.25);
    EXPECT_TRUE(bar->k_singletons->font().bold);
    EXPECT_EQ(bar->qz_syscolors->caption(), "0000000");
    EXPECT_EQ(bar->qz_syscolors->fore_color(), 0x00FFFF00u);
    for (tk::Control* c : std::initializer_list<tk::Control*>{bar->k_colors, bar->k_singletons, bar->qz_syscolors,
                                                              bar->stats_icon})
        EXPECT_EQ(c->parent(), bar->tt[4]);
    // The labels are matched by exact caption, in any order, so trailing spaces such as the one in
    // "contained " matter.
    for (const char* caption : {"Imaging Statistics", "Last image handled by Prismel", "contained ", "colors.",
                                "Pixels were filtered", "The current video mode has", "assigned colors."}) {
        bool found = false;
        // children() can return any control; dynamic_cast yields null for a non-label, and that
        // child is skipped.
        for (tk::Control* c : bar->tt[4]->children())
            if (auto* label = dynamic_cast<tk::Label*>(c); label && label->caption() == caption)
                found = true;
        EXPECT_TRUE(found) << caption;
    }
}

// load_pictures is given the folder path with a trailing slash. Files are named after a control,
// like tlb_quit.bmp, or after a stamp number, like stamp18.bmp, which lands on Image9, stamp 18.
TEST_F(PaletteLayout, PicturesComeFromTheProgramFolderByControlName) {
    // The 24 by 22 pixel size equals the 360 by 330 twip button, so the picture fills the button
    // without scaling.
    QImage face(24, 22, QImage::Format_RGB32);
    face.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(face.save(folder.filePath("tlb_quit.bmp"), "BMP"));
    QImage stamp(46, 25, QImage::Format_RGB32);
    stamp.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(stamp.save(folder.filePath("stamp18.bmp"), "BMP"));
    bar->load_pictures(folder.path() + "/");
    EXPECT_EQ(bar->tlb_quit->picture().size(), QSize(24, 22));
    EXPECT_EQ(bar->Image9->picture().size(), QSize(46, 25));  // kept at its own size, shown stretched
    EXPECT_FALSE(bar->tlb_fx->has_picture());                  // a missing file leaves the control empty
}

}  // namespace
