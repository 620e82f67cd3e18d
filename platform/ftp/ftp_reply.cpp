/*
 * Builds FTP replies from single received lines and pulls numbers and names out of reply text.
 * `add_line` holds an open multi-line reply in `pending_` until the line with the same code and a
 * blank arrives. It counts bytes as it goes but does not stop growth itself; the caller checks
 * `overflowed()` after each line. The parse functions read 227, 229 and 257 reply text and return
 * nullopt on any malformed field.
 */
#include "ftp_reply.h"

#include <QRegularExpression>

namespace ftp {

namespace {

// The code of a line that starts a reply ("123 " or "123-" or a bare "123"), or -1.
int leading_code(const QString& line, QChar* separator)
{
    if (line.size() < 3) return -1;
    for (int i = 0; i < 3; ++i) {
        const char16_t c = line[i].unicode();
        if (c < u'0' || c > u'9') return -1;
    }
    // A bare "123" with nothing after it counts as having a blank, so it can end a reply or stand
    // alone as one.
    const QChar sep = line.size() > 3 ? line[3] : QLatin1Char(' ');
    if (sep != QLatin1Char(' ') && sep != QLatin1Char('-')) return -1;
    *separator = sep;
    return line.left(3).toInt();
}

}  // namespace

std::optional<Reply> ReplyReader::add_line(const QString& line)
{
    QChar sep;
    const int code = leading_code(line, &sep);
    if (pending_) {
        pending_->lines.append(line);
        // The +2 counts the CR LF that was stripped from the line.
        pending_bytes_ += line.size() + 2;
        // Inside a multi-line reply, lines with another code or a dash are kept as text:
        // "211-Features", " MDTM", "211 End" yields code 211 with three lines.
        if (code == pending_->code && sep == QLatin1Char(' ')) {
            Reply done = std::move(*pending_);
            reset();
            return done;
        }
        return std::nullopt;
    }
    if (code < 0) return Reply{0, {line}};
    if (sep == QLatin1Char('-')) {
        pending_ = Reply{code, {line}};
        pending_bytes_ = line.size() + 2;
        return std::nullopt;
    }
    return Reply{code, {line}};
}

std::optional<PassiveAddress> parse_passive_reply(const QString& text)
{
    static const QRegularExpression six(
        QStringLiteral(R"((\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3}))"));
    // Skipping the first three characters keeps the reply code's own digits from being read as h1.
    const auto match = six.match(text.mid(3));
    if (!match.hasMatch()) return std::nullopt;
    int n[6];
    for (int i = 0; i < 6; ++i) {
        n[i] = match.captured(i + 1).toInt();
        // The pattern allows up to 999 per field, so larger values are refused here.
        if (n[i] > 255) return std::nullopt;
    }
    PassiveAddress address;
    address.ipv4 = (std::uint32_t(n[0]) << 24) | (std::uint32_t(n[1]) << 16) | (std::uint32_t(n[2]) << 8) |
                   std::uint32_t(n[3]);
    // For example, p1 = 4 and p2 = 1 give 4 * 256 + 1 = 1025.
    address.port = std::uint16_t(n[4] * 256 + n[5]);
    if (address.port == 0) return std::nullopt;
    return address;
}

std::optional<std::uint16_t> parse_extended_passive_reply(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('), 3);
    if (open < 0 || open + 1 >= text.size()) return std::nullopt;
    const QChar delimiter = text[open + 1];
    if (delimiter.unicode() < 33 || delimiter.unicode() > 126 || delimiter.isDigit()) return std::nullopt;
    // (d d d port d): three delimiters, the digits, the closing delimiter and ")".
    const qsizetype close = text.indexOf(QLatin1Char(')'), open);
    if (close < 0) return std::nullopt;
    const QString inner = text.mid(open + 1, close - open - 1);
    const QStringList fields = inner.split(delimiter);
    // "(|||6446|)" gives the inner text "|||6446|", which splits into "", "", "", "6446", "".
    if (fields.size() != 5 || !fields[0].isEmpty() || !fields[4].isEmpty()) return std::nullopt;
    bool ok = false;
    const uint port = fields[3].toUInt(&ok);
    if (!ok || port == 0 || port > 65535) return std::nullopt;
    return std::uint16_t(port);
}

std::optional<QString> parse_folder_reply(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    if (open < 0) return std::nullopt;
    QString folder;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('"')) {
            folder.append(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            folder.append(QLatin1Char('"'));
            ++i;
        } else {
            return folder;
        }
    }
    return std::nullopt;  // no closing quote
}

}  // namespace ftp
