// A hidden file list: the regular files of one folder whose names match a pattern, sorted by name as text.
#pragma once

#include <QString>

#include <vector>

namespace tk {

class FileList {
public:
    FileList(QString name, QString pattern) : pattern(std::move(pattern)), name_(std::move(name)) {}

    const QString& name() const { return name_; }
    QString path;     // the folder
    QString pattern;  // "*.VLP"; matched without regard to letter case

    // Reads the folder again; a missing or unreadable folder lists nothing.
    void refresh();
    int list_count() const { return int(files_.size()); }
    // The file name (without folder) at `index`.
    const QString& list(int index) const { return files_.at(std::size_t(index)); }

private:
    QString name_;
    std::vector<QString> files_;
};

}  // namespace tk
