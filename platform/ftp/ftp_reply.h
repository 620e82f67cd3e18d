// Reading FTP replies: assembling multi-line replies and taking apart the replies whose text the client
// needs (227 passive address, 229 extended passive port, 257 working folder).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace ftp {

struct Reply {
    int code = 0;
    QStringList lines;  // every line as received, without the line end

    QString text() const { return lines.join(QStringLiteral("\r\n")); }
    bool preliminary() const { return code >= 100 && code < 200; }  // 1yz
    bool completed() const { return code >= 200 && code < 300; }    // 2yz
    bool intermediate() const { return code >= 300 && code < 400; } // 3yz
    bool negative() const { return code >= 400; }                   // 4yz, 5yz
};

// Collects reply lines until a reply is complete. RFC 959: a single-line reply is "123 text"; a
// multi-line reply starts "123-text" and ends with the first line that begins with the same code and a
// blank ("123 text"); lines in between may hold anything.
class ReplyReader {
public:
    // Bounds on what a server may make the client hold: one line (without its line end), and the lines
    // of one multi-line reply together. Real replies are far shorter; beyond them a server is broken or
    // hostile, and the session is ended as a protocol failure.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    static constexpr qsizetype kMaxReplyBytes = 1024 * 1024;

    // Adds one received line; returns the reply it completes, if any. A line that cannot start a reply
    // (no three-digit code) outside a multi-line reply becomes a reply of code 0, which every caller
    // treats as a protocol failure.
    std::optional<Reply> add_line(const QString& line);
    void reset()
    {
        pending_ = {};
        pending_bytes_ = 0;
    }
    // The open multi-line reply has grown past kMaxReplyBytes.
    bool overflowed() const { return pending_bytes_ > kMaxReplyBytes; }

private:
    std::optional<Reply> pending_;  // an open multi-line reply
    qsizetype pending_bytes_ = 0;   // its size so far
};

struct PassiveAddress {
    std::uint32_t ipv4 = 0;
    std::uint16_t port = 0;
};

// RFC 959 227 reply: "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)"; the address is h1.h2.h3.h4 and
// the port p1 * 256 + p2. Servers vary the text around the numbers, so only the six numbers are read.
std::optional<PassiveAddress> parse_passive_reply(const QString& text);

// RFC 2428 229 reply: "229 Entering Extended Passive Mode (|||port|)", where the delimiter may be any
// printable character and the address fields are empty. Only the port is carried.
std::optional<std::uint16_t> parse_extended_passive_reply(const QString& text);

// RFC 959 257 reply: 257 "<folder>" comment, where a quote inside the folder name is doubled.
std::optional<QString> parse_folder_reply(const QString& text);

}  // namespace ftp
