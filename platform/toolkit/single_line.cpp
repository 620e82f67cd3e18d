#include "single_line.h"

#include <QLineEdit>
#include <QValidator>

namespace tk {

namespace {

// Line breaks to blanks in `text`, moving `pos` with the characters before it.
void join_lines(QString& text, int& pos) {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return;
    QString out;
    out.reserve(text.size());
    int new_pos = pos;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
            if (++i < pos)
                --new_pos;  // two characters before the caret became one
        } else {
            out += c == QLatin1Char('\r') || c == QLatin1Char('\n') ? QLatin1Char(' ') : c;
        }
    }
    text = out;
    pos = new_pos;
}

// A line edit adopts what validate() leaves in its text, whoever changed it (typing, paste, drop,
// setText), before it reports the text to its change signals.
class SingleLine final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        join_lines(input, pos);
        return Acceptable;
    }
};

}  // namespace

QString single_line(const QString& text) {
    QString out = text;
    int pos = 0;
    join_lines(out, pos);
    return out;
}

void keep_single_line(QLineEdit* edit) { edit->setValidator(new SingleLine(edit)); }

}  // namespace tk
