// Single-line entries (a text box without multi-line, the input box) hold one line. A line break that enters
// one, by a paste, a drop or the program, becomes a blank: the whole pasted text stays and is never written
// across lines of a file.
#pragma once

#include <QString>

class QLineEdit;

namespace tk {

// Each CR LF, CR and LF becomes one blank.
QString single_line(const QString& text);

// Everything that enters `edit` from now on passes through single_line; the caret keeps its place.
void keep_single_line(QLineEdit* edit);

}  // namespace tk
