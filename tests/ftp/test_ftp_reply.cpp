// Reply parsing: the RFC 959 formats the control relies on, including the awkward ones servers send.
#include "ftp_reply.h"
#include "socket_errors.h"

#include <gtest/gtest.h>

namespace {

using ftp::ReplyReader;

// Feeds lines and returns the codes and line counts of the replies they complete.
std::vector<std::pair<int, int>> feed(const QStringList& lines)
{
    ReplyReader reader;
    std::vector<std::pair<int, int>> replies;
    for (const QString& line : lines) {
        if (auto reply = reader.add_line(line)) replies.emplace_back(reply->code, int(reply->lines.size()));
    }
    return replies;
}

TEST(FtpReply, AssemblesSingleAndMultiLineReplies)
{
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ(feed({"220 ready"}), (R{{220, 1}}));
    EXPECT_EQ(feed({"220"}), (R{{220, 1}}));
    // Inner lines may start with digits, even another code followed by a blank; only "230 " ends it.
    EXPECT_EQ(feed({"230-Welcome", "220 not the end", "  230 indented", "230 done", "200 next"}),
              (R{{230, 4}, {200, 1}}));
    EXPECT_EQ(feed({"220-", "220 "}), (R{{220, 2}}));
    // Garbage outside a reply is a reply of code 0, which callers treat as a failure.
    EXPECT_EQ(feed({"hello", "2x0 odd"}), (R{{0, 1}, {0, 1}}));
}

TEST(FtpReply, ReadsPassiveAddress)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t ip;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"227 Entering Passive Mode (127,0,0,1,195,80).", true, 0x7F000001u, 195 * 256 + 80},
        {"227 Entering passive mode (10,1,2,3,4,5)", true, 0x0A010203u, 4 * 256 + 5},
        {"227 =192,168,0,9,0,21", true, 0xC0A80009u, 21},  // no brackets at all
        {"227 Entering Passive Mode (127,0,0,1,256,1)", false, 0, 0},
        {"227 Entering Passive Mode (127,0,0,1,0,0)", false, 0, 0},  // port 0 cannot be connected to
        {"227 Entering Passive Mode (127,0,0,1)", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto address = ftp::parse_passive_reply(QString::fromLatin1(c.text));
        ASSERT_EQ(address.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(address->ipv4, c.ip) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
}

// An open multi-line reply is bounded as a whole: a server that never ends it cannot grow it for ever.
TEST(FtpReply, MultiLineReplyBeyondItsBoundIsFlagged)
{
    ReplyReader reader;
    const QString inner = QString(999, QLatin1Char('y'));
    EXPECT_FALSE(reader.add_line("257-" + inner).has_value());
    qsizetype held = 1005;
    while (!reader.overflowed() && held <= ReplyReader::kMaxReplyBytes + 2000) {
        EXPECT_FALSE(reader.add_line(inner).has_value());
        held += 1001;
    }
    EXPECT_TRUE(reader.overflowed());
    EXPECT_GT(held, ReplyReader::kMaxReplyBytes);
    reader.reset();
    EXPECT_FALSE(reader.overflowed());
    EXPECT_EQ(reader.add_line("200 fine")->code, 200);
}

TEST(FtpReply, ReadsExtendedPassivePort)
{
    const struct {
        const char* text;
        int port;  // 0: refused
    } cases[] = {
        {"229 Entering Extended Passive Mode (|||6446|)", 6446},
        {"229 Entering extended passive mode (|||65535|).", 65535},
        {"229 ok (!!!1025!)", 1025},  // any printable delimiter
        {"229 Entering Extended Passive Mode (|||0|)", 0},
        {"229 Entering Extended Passive Mode (|||65536|)", 0},
        {"229 Entering Extended Passive Mode (||6446|)", 0},
        {"229 Entering Extended Passive Mode (|||6446)", 0},
        {"229 Entering Extended Passive Mode (|||x|)", 0},
        {"229 Entering Extended Passive Mode", 0},
        {"229 (1112221)", 0},  // a digit cannot delimit
    };
    for (const auto& c : cases) {
        const auto port = ftp::parse_extended_passive_reply(QString::fromLatin1(c.text));
        EXPECT_EQ(port.value_or(0), c.port) << c.text;
    }
}

TEST(FtpReply, ReadsQuotedFolderWithDoubledQuotes)
{
    EXPECT_EQ(ftp::parse_folder_reply(R"(257 "/pub" is the current directory.)"), QString("/pub"));
    EXPECT_EQ(ftp::parse_folder_reply(R"(257 "/we""ird" is current)"), QString(R"(/we"ird)"));
    EXPECT_EQ(ftp::parse_folder_reply(R"(257 "/a b/""""")"), QString(R"(/a b/"")"));
    EXPECT_EQ(ftp::parse_folder_reply(R"(257 "" empty)"), QString(""));
    EXPECT_FALSE(ftp::parse_folder_reply("257 /pub without quotes").has_value());
    EXPECT_FALSE(ftp::parse_folder_reply(R"(257 "/unterminated)").has_value());
}

// The program ignores socket codes -10000 (0) and 1004; every real failure must end its run.
TEST(FtpSocketErrors, NoFailureMapsToAnIgnoredCode)
{
    for (int e = int(QAbstractSocket::UnknownSocketError); e <= int(QAbstractSocket::TemporaryError) + 2; ++e) {
        const int code = ftp::socket_error_code(QAbstractSocket::SocketError(e));
        EXPECT_NE(code, 0) << e;
        EXPECT_NE(code, -10000) << e;
        EXPECT_NE(code, 1004) << e;
    }
    EXPECT_EQ(ftp::socket_error_code(QAbstractSocket::HostNotFoundError), 1001);
    EXPECT_EQ(ftp::socket_error_code(QAbstractSocket::NetworkError), 51);
}

}  // namespace
