// The GIF step: a frame marked for publishing, handed to PicCopied, becomes VELCAP01.GIF through the GIF
// server; and the image trace switch.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QWidget>

#include <cmath>
#include <cstdint>

#include "clock.h"
#include "makegif_interface.h"
#include "pump.h"
#include "velmira.h"

namespace vp {

namespace {

const QString kGifName = QStringLiteral("VELCAP01.GIF");
const QString kTraceName = QStringLiteral("qzdiag.bmp");

// In the last five seconds of the day the time of day is about to wrap: the meter is not drawn.
constexpr double kNearMidnight = 86395;
constexpr tk::Colorref kRed = 0x000000FF, kBlue = 0x00FF0000;
constexpr int kStatDigits = 4;

// The server's own error numbers lie just above this base (interface-specific results).
constexpr std::uint32_t kServerErrorBase = 0x80040000u;
constexpr std::int32_t kServerCodeMax = 65534;

struct StageText {
    std::int32_t code;
    const char* text;
};
const StageText kStages[] = {
    {1001, "obtaining image specs"},
    {1002, "obtaining bitmap data"},
    {1012, "interlacing image"},
    {1013, "building color table"},
    {1014, "compressing color"},
};

// The error-log line of an error raised instead of a result (creation or call failed).
QString raised_error_text(std::int32_t number) {
    const auto r = std::int32_t(std::uint32_t(number) - kServerErrorBase);
    if (r >= 1 && r <= kServerCodeMax) {
        QString stage = QStringLiteral("? : %1").arg(r);
        for (const StageText& s : kStages)
            if (s.code == r)
                stage = QString::fromLatin1(s.text);
        return QStringLiteral("Prismel error while ") + stage;
    }
    // A number shows a blank in place of the sign when it is not negative.
    return QStringLiteral("PCC in Prismel #:") + (number < 0 ? QString() : QStringLiteral(" ")) +
           QString::number(number);
}

// Last four digits of "0000" followed by the number.
QString four_digits(std::int32_t n) { return (QStringLiteral("0000") + QString::number(n)).right(kStatDigits); }

// Creates the server object; the result of activation on failure.
HRESULT create_gif_maker(std::shared_ptr<_MakeGIF>& holder) {
    _MakeGIF* object = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_MakeGIF, nullptr, CLSCTX_INPROC_SERVER, IID__MakeGIF,
                                        reinterpret_cast<void**>(&object));
    if (FAILED(hr) || !object)
        return FAILED(hr) ? hr : E_POINTER;
    holder = std::shared_ptr<_MakeGIF>(object, [](_MakeGIF* o) { o->Release(); });
    return S_OK;
}

// The byte array the step owns for one conversion.
struct GifBytes {
    SAFEARRAY* array = nullptr;
    ~GifBytes() { release(); }
    void release() {
        if (array)
            SafeArrayDestroy(array);
        array = nullptr;
    }
    QByteArray bytes() const {
        if (!array || !array->pvData)
            return {};
        return QByteArray(static_cast<const char*>(array->pvData), qsizetype(array->rgsabound[0].cElements));
    }
};

}  // namespace

void velmira::register_gif_server() {
    const QByteArray library = QFile::encodeName(QDir(program_folder).filePath(QStringLiteral(TESSORA_FILE_NAME)));
    const com::Registration outcome = com::ensure_registered(CLSID_MakeGIF, library.toStdString());
    if (SUCCEEDED(outcome.result))
        return;
    statusupd(QStringLiteral("SYS: GIF server not registered: ") + QString::fromLocal8Bit(outcome.why) +
              (outcome.in_process_only ? QStringLiteral("; used from the program folder.") : QString()));
}

void velmira::PicCopied_Change() {
    // A preview frame changes nothing here. The flag is cleared before any pump, so a frame that a nested
    // handler assigns meanwhile is not converted.
    if (!st.run.make_gif)
        return;
    st.run.make_gif = false;
    gif_written = false;
    // The old picture goes first: after a failed conversion there is no file to show or send.
    const QString gif_path = st.app.app_path + kGifName;
    QFile::remove(gif_path);
    GifBytes buffer;

    const auto hourglass = [this](bool on) {
        if (on)
            form->widget()->setCursor(Qt::WaitCursor);
        else
            form->widget()->unsetCursor();
    };
    // Errors raised instead of a result, from creating the server to the end of the call.
    const auto raised = [&](HRESULT number) {
        hourglass(false);
        log_error(raised_error_text(number));
        set_status_text(QStringLiteral("Prismel Imaging Error!"));
    };

    // Created at the first conversion and kept; a server that cannot be created is tried again next time.
    if (!st.capture.gif_maker) {
        const HRESULT hr = create_gif_maker(st.capture.gif_maker);
        if (FAILED(hr))
            return raised(hr);
    }
    _MakeGIF* maker = st.capture.gif_maker.get();
    if (const HRESULT hr = maker->put_Interlaced(VARIANT_FALSE); FAILED(hr))
        return raised(hr);

    status->set_panel_picture(panel_conversion, pics.g_prismel);
    set_status_text(QStringLiteral("Prismel is Processing..."));
    tk::pump();

    const bool meter_on = services.clock->seconds_since_midnight() <= kNearMidnight;
    const double meter_start = services.clock->monotonic();

    // The image trace keeps the frame as it went into the conversion; a failed save is not reported.
    if (menu("menu_prsm_dump")->checked()) {
        const QString trace_path = st.app.app_path + kTraceName;
        statusupd(QStringLiteral("000: Enabling TRACE"));
        statusupd(QStringLiteral("000: Saving TRACE PICTURE ..."));
        if (PicCopied->picture().save(trace_path, "BMP"))
            statusupd(QStringLiteral("000: Saved to ") + trace_path);
    }

    hourglass(true);
    auto dc = std::int32_t(PicCopied->hdc());
    auto bitmap = std::int32_t(PicCopied->image_handle());
    std::int32_t result = 0;
    const HRESULT call = maker->MakeGIF(&dc, &bitmap, &buffer.array, &result);
    if (FAILED(call))
        return raised(call);
    hourglass(false);

    // Conversion meter: a hundredth of its width per whole second the conversion took.
    if (meter_on) {
        // Whole seconds on the monotonic clock: never negative, whatever the time of day does meanwhile.
        const double elapsed = std::max(0.0, services.clock->monotonic() - meter_start);
        const int s = int(std::floor(elapsed));
        kload->cls();
        kload->set_fore_color(kRed);
        const double bar = std::floor(kload->width() / 100 * s);
        kload->line(0, 0, bar, kload->height(), kRed, tk::PictureBox::LineKind::filled_box);
        kload->current_x = 0;
        kload->current_y = 0;
        kload->set_fore_color(kBlue);
        kload->print(QStringLiteral("   %1%").arg(s));
    }

    // A failed conversion writes nothing; panel 4 keeps the converting picture until the next step.
    if (result != 0) {
        statusupd(QStringLiteral("ERR: Prismel ERROR - See error log!"));
        log_error(QStringLiteral("Prismel Imaging Error #:") + QString::number(result));
        set_status_text(QStringLiteral("Prismel Imaging Error!"));
        return;
    }

    set_status_text(QString());
    std::int32_t colors = 0, singletons = 0;
    maker->get_BMPColors(&colors);
    maker->get_Singletons(&singletons);
    toolbar->k_colors->set_caption(four_digits(colors));
    toolbar->k_singletons->set_caption(four_digits(singletons));
    status->set_panel_picture(panel_conversion, pics.g_prssave);

    // Written beside the old name and renamed into place, so a reader never sees half a picture; a failed
    // write leaves neither the file nor the temporary one.
    QSaveFile out(gif_path);
    const QByteArray bytes = buffer.bytes();
    buffer.release();
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) {
        gif_written = true;
    } else {
        const QString reason = out.errorString();
        out.cancelWriting();
        log_error(QStringLiteral("Could not write ") + gif_path + QStringLiteral(": ") + reason);
    }
    status->set_panel_picture(panel_conversion, pics.blank);
}

void velmira::menu_prsm_dump_Click() {
    tk::MenuItem* item = menu("menu_prsm_dump");
    item->set_checked(!item->checked());
}

}  // namespace vp
