// The history strip and update_history, which shows each published frame in the next of its five slots.
#include "history.h"

#include "clock.h"
#include "platform/viewer/picture_viewer.h"
#include "pump.h"
#include "velmira.h"

namespace vp {

namespace {

// Slot tops in twips: the viewer, and the line of its time and number above it.
struct SlotPlace {
    // Each label line sits 240 twips above its viewer in every slot, for example 300 against 60
    // for the first.
    double viewer_top, label_top;
};
// Index 0 is the slot named and numbered 1; create_history_strip reads entry i for slot i + 1.
constexpr SlotPlace kSlots[kHistorySlots] = {{300, 60}, {1440, 1200}, {2580, 2340}, {3720, 3480}, {4920, 4680}};
constexpr double kViewerLeft = 60, kViewerWidth = 1080, kViewerHeight = 795;
// The widths follow from these: the time label is 60 + 1080 - 240 = 900 twips wide, and the number
// label is 240 - 60 = 180.
constexpr double kTimeLeft = 240, kNumberLeft = 60, kLabelHeight = 195;
// The time ends where the viewer ends; the number sits left of it.
constexpr double kTimeWidth = kViewerLeft + kViewerWidth - kTimeLeft, kNumberWidth = kTimeLeft - kNumberLeft;
constexpr tk::Colorref kNumberColor = 0x0000FFFF;  // yellow
const tk::FontSpec kTimeFont{QStringLiteral("Arial"), 8.25, false, false};
const tk::FontSpec kNumberFont{QStringLiteral("Arial"), 8.25, true, false};
// Each time label shows this until update_history writes the time into its slot.
const char* const kStartTime = "12:00:00 AM";

}  // namespace

// The viewer widget is parented to the parent's client widget, or to nothing when parent is null,
// and becomes this control's widget.
picture_viewer_control::picture_viewer_control(tk::Control* parent, QString name)
    : tk::Control(parent, std::move(name), new viewer::PictureViewer(parent ? parent->client_widget() : nullptr)) {}

viewer::PictureViewer* picture_viewer_control::viewer() const {
    // The cast relies on the widget being the PictureViewer made in the constructor.
    return static_cast<viewer::PictureViewer*>(widget());
}

QString picture_viewer_control::ImageFile() const { return viewer()->ImageFile(); }

bool picture_viewer_control::set_ImageFile(const QString& path) { return viewer()->load(path); }

QString picture_viewer_control::error_text() const { return viewer()->error_text(); }

void velmira::create_history_strip() {
    // Control names count from 1 ("pic1", "tim1", "slot1"), while the pic and tim arrays count
    // from 0; the number labels are not kept.
    for (int i = 0; i < kHistorySlots; ++i) {
        const QString number = QString::number(i + 1);
        auto* view = new picture_viewer_control(m1, QStringLiteral("pic") + number);
        view->move(kViewerLeft, kSlots[i].viewer_top, kViewerWidth, kViewerHeight);
        pic[std::size_t(i)] = view;

        auto* time = new tk::Label(m1, QStringLiteral("tim") + number, QString::fromLatin1(kStartTime));
        time->move(kTimeLeft, kSlots[i].label_top, kTimeWidth, kLabelHeight);
        time->set_alignment(tk::Label::kRight);
        time->set_transparent(true);
        time->set_font(kTimeFont);
        time->set_fore_color(kHistoryOlder);
        tim[std::size_t(i)] = time;

        auto* slot_number = new tk::Label(m1, QStringLiteral("slot") + number, number);
        slot_number->move(kNumberLeft, kSlots[i].label_top, kNumberWidth, kLabelHeight);
        slot_number->set_transparent(true);
        slot_number->set_font(kNumberFont);
        slot_number->set_fore_color(kNumberColor);
    }
}

// The slot is 1-based and is only read. The result stays false unless the picture loaded, and
// nothing is logged when not running.
void velmira::update_history(std::int16_t& slot, bool& result) {
    result = false;
    if (!st.run.running)
        return;
    // Any failure also cancels the publish in progress.
    const auto fail = [&](const QString& why) {
        log_error(why);
        st.run.cancel_publish = true;
        result = false;
    };
    const int k = slot;
    if (k < 1 || k > kHistorySlots) {
        fail(QStringLiteral("History slot %1 does not exist").arg(k));
        return;
    }
    const QString path = st.app.app_path + QStringLiteral("VELCAP01.GIF");
    picture_viewer_control* view = pic[std::size_t(k - 1)];
    if (!view->set_ImageFile(path)) {
        fail(view->error_text());
        return;
    }
    tim[std::size_t(k - 1)]->set_caption(services.clock->time_text());
    // The slot before wraps, so slot 1's previous is 5. Only that one label is whitened, so called
    // in turn exactly one time is red.
    const int previous = k == 1 ? kHistorySlots : k - 1;
    tim[std::size_t(previous - 1)]->set_fore_color(kHistoryOlder);
    tim[std::size_t(k - 1)]->set_fore_color(kHistoryNewest);
    // The turn passes next_slot itself as the slot.
    st.run.next_slot = std::int16_t(k == kHistorySlots ? 1 : k + 1);
    result = true;
    tk::pump();
}

}  // namespace vp
