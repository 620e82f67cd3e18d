/*
 * Builds a font picker from three lists, a size box and a sample, then opens it on a given choice.
 * Changes to the family or style selection redraw the sample. Typing a size selects the matching
 * listed size and updates the OK button and sample. Picking a listed size writes its text into the
 * box. choice() starts from the opening choice and overrides only what the user changed, so
 * untouched names and sizes come back exactly as given.
 */
#include "font_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "twips.h"

namespace tk {

namespace {

// Row i of the size list is built from entry i here, and size_typed compares a row's size by
// indexing this array, so both must stay in the same order.
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The row index is the Style value: bold adds 2 and italic adds 1, so "Bold Italic" is row 3.
constexpr const char* kStyleNames[] = {"Regular", "Italic", "Bold", "Bold Italic"};
constexpr int kSizeDecimals = 2;
constexpr QSize kFamilyListSize{200, 160}, kStyleListSize{110, 160}, kSizeListSize{60, 130}, kSampleSize{240, 60};

// Sizes are read and written as the user writes numbers, without group separators.
QLocale size_locale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The program's own font list, alphabetically: installed families by plain names, each once, and the
// common names fontconfig maps to them.
QStringList listed_families() {
    QStringList names;
    for (const std::string& name : gdi::installed_font_names())
        names.push_back(QString::fromStdString(name));
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The entry the user chose: a list that only has the focus shows a current entry without choosing it.
int selected_row(const QListWidget* list) {
    // With single selection there is at most one selected index; a list with none selected gives
    // -1.
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void select_row(QListWidget* list, int row) {
    // In single-selection mode, setting the current row also selects it; a row of -1 leaves the
    // list with nothing selected.
    list->clearSelection();
    if (row >= 0)
        list->setCurrentRow(row);
}

int row_named(const QListWidget* list, const QString& name) {
    // The first row matching without regard to case wins; -1 when none does.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QListWidget* make_list(const QStringList& entries, QSize size) {
    auto* list = new QListWidget;
    list->addItems(entries);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(size);
    return list;
}

}  // namespace

FontDialog::FontDialog(const FontChoice& initial, QWidget* parent) : QDialog(parent), initial_(initial) {
    // Filling the lists comes first, because open_on selects rows in them.
    build();
    open_on(initial);
}

void FontDialog::build() {
    setWindowTitle(QStringLiteral("Font"));

    families_ = make_list(listed_families(), kFamilyListSize);
    QStringList styles;
    for (const char* style : kStyleNames)
        styles.push_back(QString::fromLatin1(style));
    styles_ = make_list(styles, kStyleListSize);
    QStringList sizes;
    for (const int size : kListedSizes)
        sizes.push_back(size_locale().toString(size));
    sizes_ = make_list(sizes, kSizeListSize);
    size_ = new QLineEdit;
    // Accepts 1 to 512 with up to two decimals. Being parented to the size box, the validator goes
    // with it.
    auto* validator = new QDoubleValidator(kSmallestSize, kLargestSize, kSizeDecimals, size_);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(size_locale());
    size_->setValidator(validator);

    sample_ = new QLabel(QStringLiteral("AaBbYyZz"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setFixedSize(kSampleSize);
    auto* sample_box = new QGroupBox(QStringLiteral("Sample"));
    (new QVBoxLayout(sample_box))->addWidget(sample_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    const auto add_heading = [&](const QString& text, QWidget* buddy, int column) {
        auto* label = new QLabel(text);
        label->setBuddy(buddy);
        grid->addWidget(label, 0, column);
    };
    add_heading(QStringLiteral("&Font:"), families_, 0);
    add_heading(QStringLiteral("Font st&yle:"), styles_, 1);
    add_heading(QStringLiteral("&Size:"), size_, 2);
    grid->addWidget(families_, 1, 0, 2, 1);
    grid->addWidget(styles_, 1, 1, 2, 1);
    grid->addWidget(size_, 1, 2);
    grid->addWidget(sizes_, 2, 2);
    grid->addWidget(buttons, 0, 3, 3, 1);
    grid->addWidget(sample_box, 3, 1, 1, 3);

    setTabOrder(families_, styles_);
    setTabOrder(styles_, size_);
    setTabOrder(size_, sizes_);
    setTabOrder(sizes_, ok_);
    families_->setFocus();

    // These are connected before open_on runs, so its selections already draw the sample.
    connect(families_, &QListWidget::itemSelectionChanged, this, &FontDialog::update_sample);
    connect(styles_, &QListWidget::itemSelectionChanged, this, &FontDialog::update_sample);
    connect(size_, &QLineEdit::textEdited, this, &FontDialog::size_typed);
    connect(sizes_, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = selected_row(sizes_);
        if (row < 0)
            return;
        // setText does not emit textEdited, so this does not run size_typed again.
        size_->setText(sizes_->item(row)->text());
        update_ok();
        update_sample();
    });
}

// Opens on the face itself when listed, else on the family it draws with ("Arial": Liberation Sans where
// fontconfig knows no "Arial"), else on no family.
void FontDialog::open_on(const FontChoice& initial) {
    int row = row_named(families_, initial.name);
    if (row < 0)
        row = row_named(families_, gdi::installed_family(initial.name));
    // choice() compares against this row to keep the opening name as given while the user leaves
    // the family alone.
    initial_family_row_ = row;
    select_row(families_, row);
    if (row >= 0)
        families_->scrollToItem(families_->item(row), QAbstractItemView::PositionAtTop);
    // For example, bold without italic gives 2 | 0 = 2, the "Bold" row.
    select_row(styles_, (initial.bold ? kBold : kRegular) | (initial.italic ? kItalic : kRegular));
    initial_size_text_ = size_locale().toString(initial.size);
    size_->setText(initial_size_text_);
    // Called directly because setText emits no textEdited; this selects the matching size, sets OK
    // and draws the sample.
    size_typed(initial_size_text_);
}

void FontDialog::size_typed(const QString& text) {
    bool ok = false;
    const double size = size_locale().toDouble(text, &ok);
    int match = -1;
    // The comparison is exact: "12" selects row 4, while "10.5" or unreadable text selects
    // nothing.
    for (int row = 0; ok && row < sizes_->count() && match < 0; ++row)
        if (kListedSizes[row] == size)
            match = row;
    {
        // Blocked so the size list's handler does not rewrite the text the user is typing.
        const QSignalBlocker quiet(sizes_);
        select_row(sizes_, match);
    }
    update_ok();
    update_sample();
}

// Compared as text, so retyping the same number in another form, such as "8.0" for "8", counts as
// touched.
bool FontDialog::size_untouched() const { return size_->text() == initial_size_text_; }

// A size as it opened is kept whatever it is; another must be one the dialog accepts.
void FontDialog::update_ok() { ok_->setEnabled(size_untouched() || size_->hasAcceptableInput()); }

// The sample is drawn with the font the stamps draw with for the same face and style, so it shows what the
// stamp will: the face the name draws with here, unsmoothed.
void FontDialog::update_sample() {
    const FontChoice shown = choice();
    gdi::LogFont log;
    // A size below 1 that still parses, such as 0.5, leaves the font's default height; anything
    // above 512 is drawn at 512.
    if (shown.size >= kSmallestSize)
        log.height = -points_to_pixels(std::min(shown.size, kLargestSize));  // the character height
    log.weight = shown.bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    log.italic = shown.italic;
    log.face_name = shown.name.toStdString();
    sample_->setFont(gdi::font_of(log));
}

FontChoice FontDialog::choice() const {
    FontChoice chosen = initial_;
    const int family = selected_row(families_);
    // If the opening row is still selected, the name is kept as given, even when the list spells
    // it differently or the face came from the family lookup.
    if (family >= 0 && family != initial_family_row_)
        chosen.name = families_->item(family)->text();
    if (const int style = selected_row(styles_); style >= 0) {
        chosen.bold = (style & kBold) != 0;
        chosen.italic = (style & kItalic) != 0;
    }
    // An untouched size is returned exactly, even if its text rounds it.
    if (!size_untouched()) {
        bool ok = false;
        const double size = size_locale().toDouble(size_->text(), &ok);
        // Text that does not parse, such as an empty box, keeps the opening size.
        if (ok)
            chosen.size = size;
    }
    return chosen;
}

}  // namespace tk
