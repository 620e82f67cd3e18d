// Every caption of every window shows whole: each label, option, check box, button and tab is measured in the
// font it is drawn with against the size its control was given, and a label that grows with its text stays
// clear of its neighbour.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <string>
#include <vector>

#include "common_controls.h"
#include "fixture.h"
#include "toolbar.h"

namespace {

struct Captions : CoreFixture {
    std::vector<std::string> cut;

    // Each line as the label draws it, broken at its blanks.
    static QSize text_size(const tk::Label* label) {
        const QFontMetrics fm(label->widget()->font());
        const QStringList lines = label->shown_text().split(QLatin1Char('\n'));
        QSize need(0, int(lines.size()) * fm.height());
        for (const QString& line : lines)
            need.setWidth(std::max(need.width(), fm.horizontalAdvance(line)));
        return need;
    }

    // Where the text stands in the label's parent, placed by the label's alignment.
    static QRect text_rect(const tk::Label* label) {
        const auto* w = static_cast<const QLabel*>(label->widget());
        return QStyle::alignedRect(Qt::LeftToRight, w->alignment(), text_size(label), w->geometry());
    }

    void check_label(tk::Label* label, const QString& caption) {
        const QString was = label->caption();
        label->set_caption(caption);
        const QWidget* w = label->widget();
        const QSize need = text_size(label);
        if (need.width() > w->width() || need.height() > w->height())
            report(label, caption, need, w->size());
        label->set_caption(was);
    }

    // A label showing `caption` and its neighbour on the same parent draw their texts apart.
    void check_apart(tk::Label* label, const QString& caption, const tk::Label* neighbour) {
        const QString was = label->caption();
        label->set_caption(caption);
        if (text_rect(label).intersects(text_rect(neighbour)))
            cut.push_back(label->name().toStdString() + " \"" + caption.toStdString() + "\" runs into " +
                          neighbour->name().toStdString());
        label->set_caption(was);
    }

    void check_button(const tk::Control* c) {
        const auto* w = static_cast<const QAbstractButton*>(c->widget());
        if (w->text().isEmpty())
            return;
        const QFontMetrics fm(w->font());
        QSize room = w->size();
        QSize need(fm.horizontalAdvance(w->text()), fm.height());
        if (dynamic_cast<const tk::CommandButton*>(c)) {
            QStyleOptionButton opt;
            opt.initFrom(w);
            opt.rect = w->rect();
            room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w).size();
        } else {
            need.setWidth(w->sizeHint().width());  // indicator, spacing and text
        }
        if (need.width() > room.width() || need.height() > room.height())
            report(c, w->text(), need, room);
    }

    void check_tabs(const tk::TabStrip* strip) {
        const QFontMetrics fm(strip->font().to_qfont());
        for (int i = 1; i <= strip->tab_count(); ++i) {
            const QRect r = strip->tab_rect(i);
            const QString caption = QString::number(i);
            if (r.right() >= strip->widget()->width())
                report(strip, "tab " + caption + " outside the strip", r.size(), strip->widget()->size());
        }
    }

    void walk(tk::Control* c) {
        if (auto* label = dynamic_cast<tk::Label*>(c); label && !label->caption().isEmpty())
            check_label(label, label->caption());
        if (dynamic_cast<tk::CommandButton*>(c) || dynamic_cast<tk::OptionButton*>(c) ||
            dynamic_cast<tk::CheckBox*>(c))
            check_button(c);
        if (auto* strip = dynamic_cast<tk::TabStrip*>(c))
            check_tabs(strip);
        for (tk::Control* child : c->children())
            walk(child);
    }

    void report(const tk::Control* c, const QString& caption, QSize need, QSize room) {
        cut.push_back(c->name().toStdString() + " \"" + caption.toStdString() + "\" needs " +
                      std::to_string(need.width()) + "x" + std::to_string(need.height()) + " px, has " +
                      std::to_string(room.width()) + "x" + std::to_string(room.height()));
    }
};

TEST_F(Captions, EveryCaptionOfEveryWindowFitsItsControl) {
    win->do_tabstrip();
    for (tk::Form* form : {win->form.get(), win->toolbar->form.get(), win->driver_list->form.get()})
        walk(form);
    // Texts the program puts into labels later: the longest mode name, a large picture size and the widest
    // angle, which must not reach the degree sign beside it.
    check_label(win->tmode, QStringLiteral("INTRANET"));
    check_label(win->ssize, QStringLiteral("1280x1024"));
    const tk::Label* degree_sign = nullptr;
    for (const tk::Control* c : win->toolbar->rotatebox->children())
        if (c->name() == QLatin1String("rotdegs_sign"))
            degree_sign = dynamic_cast<const tk::Label*>(c);
    ASSERT_NE(degree_sign, nullptr);
    check_apart(win->toolbar->rotdegs, QStringLiteral("360"), degree_sign);
    EXPECT_TRUE(cut.empty()) << [&] {
        std::string all;
        for (const std::string& line : cut)
            all += line + "\n";
        return all;
    }();
}

// The tabs are as wide as their captions: a strip too narrow for all of them puts them on two rows, and the
// row of the selected tab lies next to the pages.
TEST_F(Captions, TabsShowTheirWholeCaptionsOnRows) {
    win->do_tabstrip();
    tk::TabStrip* strip = win->toolbar->tabstrip;
    const QFontMetrics fm(strip->font().to_qfont());
    const char* captions[] = {"Frequency", "Autopilot", "Images", "Image Mode", "Prismel"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_GT(strip->tab_rect(i).width(), fm.horizontalAdvance(QString::fromLatin1(captions[i - 1]))) << i;
    ASSERT_EQ(strip->tab_rows(), 2);
    // Pages fill exactly the client area below the two rows.
    EXPECT_DOUBLE_EQ(strip->client_height(), win->toolbar->tt[0]->height());
    EXPECT_DOUBLE_EQ(strip->client_top(), strip->top() + 2 * tk::TabStrip::kTabRowTwips);
    const int bottom_row = strip->tab_rect(1).top();
    EXPECT_GT(bottom_row, 0);
    strip->select(4);
    EXPECT_EQ(strip->tab_rect(4).top(), bottom_row);
    EXPECT_EQ(strip->tab_rect(1).top(), 0);
}

}  // namespace
