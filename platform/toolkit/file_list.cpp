#include "file_list.h"

#include <QDir>

#include <algorithm>

namespace tk {

void FileList::refresh() {
    files_.clear();
    if (path.isEmpty())
        return;
    // Files only: folders, FIFOs, sockets and devices are not listed; neither are hidden (temporary) files.
    const QStringList names = QDir(path).entryList({pattern}, QDir::Files, QDir::NoSort);
    files_.assign(names.begin(), names.end());
    std::sort(files_.begin(), files_.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

}  // namespace tk
