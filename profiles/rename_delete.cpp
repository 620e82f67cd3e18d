// The right-click menus of the profile and preset lists: a new description for the selected file, or its
// deletion; both end by listing the folder again.
#include <QFile>

#include "dialogs.h"
#include "profile_file.h"
#include "profile_panels.h"
#include "velmira.h"

namespace vp {

namespace {

// Holds everything that differs between the profile list and the preset list, so that rename_entry
// and delete_entry serve both: the list, its files, the panel to hide when the list empties, and
// the message texts. Entry i of `list` belongs to file i of `files`, as fill_file_list fills them.
struct Side {
    tk::ListBox* list;
    tk::FileList* files;
    tk::PictureBox* panel;
    const char* prompt;
    const char* title;
    const char* comma;
    const char* comma_title;
    const char* delete_title;
};

Side profile_side(velmira& w) {
    return {w.prof_select, w.vlpfiles.get(), w.prof_load, "Please enter a new profile name", "Rename Profile",
            "You cannot use commas in a profile definition.", "Velmira Profile Manager", "Delete Velmira Profile"};
}

Side preset_side(velmira& w) {
    return {w.pset_select, w.vlsfiles.get(), w.pset_mgr, "Please enter a new preset name", "Rename Preset",
            "You cannot use commas in a preset definition.", "Velmira Preset Manager", "Delete Velmira Preset"};
}

// The selected entry's file, or "" when nothing is selected.
QString selected_path(velmira& w, const Side& s) {
    // A negative index means nothing is selected. The upper bound is checked against the files
    // rather than the list, so an entry with no file behind it also yields "".
    const int index = s.list->list_index();
    if (index < 0 || index >= s.files->list_count())
        return {};
    // The trimmed name is appended to app_path with no separator added in between.
    return w.st.app.app_path + s.files->list(index).trimmed();
}

void rebuild(velmira& w, const Side& s) {
    // With no files left, the panel is hidden and no index is set. Otherwise the first entry is
    // selected, so a selection always exists after a rename or delete.
    if (fill_file_list(w, s.list, *s.files) == 0) {
        s.panel->hide();  // the panel's waiting handler returns
        return;
    }
    s.list->set_list_index(0);
}

void rename_entry(velmira& w, const Side& s) {
    tk::Dialogs& dialogs = *w.services.dialogs;
    QString answer;
    // Asks again until the answer holds no comma, showing the warning after each refusal. An empty
    // answer also leaves the loop and then ends the rename below.
    for (;;) {
        answer = dialogs.inputbox(QString::fromLatin1(s.prompt), QString::fromLatin1(s.title), QString());
        if (!answer.contains(QLatin1Char(',')))
            break;
        dialogs.msgbox(QString::fromLatin1(s.comma), tk::kOkOnly | tk::kExclamation, QString::fromLatin1(s.comma_title));
    }
    // An empty answer returns before any file is touched and without listing the folder again.
    if (answer.isEmpty())
        return;
    // The path is taken only after the dialogs close, so it names the entry selected when the
    // answer was accepted.
    const QString path = selected_path(w, s);
    if (path.isEmpty())
        return;
    // Every later value is copied as it stands in the file, and the new file replaces the old one only
    // when it is complete.
    std::vector<profiles::Field> fields;
    QByteArray bytes;
    QString why;
    // ok turns false if the read fails or the file has no fields. A formatting failure is also
    // logged with its reason. The read stops at kRenameFieldLimit fields.
    bool ok = profiles::read_raw_fields(path, profiles::kRenameFieldLimit, &fields) && !fields.empty();
    if (ok && !profiles::format_renamed(answer, fields, &bytes, &why)) {
        w.log_error(QStringLiteral("Could not rename ") + path + QStringLiteral(": ") + why);
        ok = false;
    }
    // The write runs only when every earlier step succeeded, because of the short-circuit.
    ok = ok && profiles::write_file_atomically(path, bytes, w.write_ops);
    // One message covers a failed read, format or write, and the list is rebuilt in every case.
    if (!ok)
        dialogs.msgbox(QStringLiteral("An error occurred while renaming the file ") + path, tk::kOkOnly,
                       QStringLiteral("Velmira PRO"));
    rebuild(w, s);
}

void delete_entry(velmira& w, const Side& s) {
    tk::Dialogs& dialogs = *w.services.dialogs;
    // Any answer other than Yes cancels the delete and leaves the list as it is.
    if (dialogs.msgbox(QStringLiteral("Are you sure?"), tk::kYesNo | tk::kQuestion,
                       QString::fromLatin1(s.delete_title)) != tk::kAnswerYes)
        return;
    const QString path = selected_path(w, s);
    if (path.isEmpty())
        return;
    // QFile::remove returns false when the file cannot be removed, for example when it no longer
    // exists. The list is rebuilt afterwards either way.
    if (!QFile::remove(path))
        dialogs.msgbox(QStringLiteral("An error occurred while deleting the file ") + path, tk::kOkOnly,
                       QStringLiteral("Velmira PRO"));
    rebuild(w, s);
}

}  // namespace

// All four handlers differ only in which list and texts they pass.
void velmira::rename_profile_Click() { rename_entry(*this, profile_side(*this)); }
void velmira::rename_preset_Click() { rename_entry(*this, preset_side(*this)); }
void velmira::delete_profile_Click() { delete_entry(*this, profile_side(*this)); }
void velmira::delete_preset_Click() { delete_entry(*this, preset_side(*this)); }

}  // namespace vp
