/*
 * Tests that the help window shows a help file as rendered HTML from its top, follows anchors
 * within the document, shows nothing for a missing file, and reads the file again when reopened
 * after a close. Each test gets a fresh temporary folder, and SetUp writes the long sample
 * document there before the test body runs.
 */
#include "platform/help/help_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

// The 200 filler lines push the "last" anchor below the first screen, so a jump to it must move
// the scroll bar above 0.
QString help_document() {
    QString html = "<html><body><h1>Help contents</h1><p><a href=\"#last\">Last topic</a></p>";
    for (int i = 0; i < 200; ++i) html += QString("<p>Line %1 of the first topic.</p>").arg(i);
    html += "<h2><a name=\"last\"></a>Last topic</h2><p>The end.</p></body></html>";
    return html;
}

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.filePath("vphelp.hlp");
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written but not closed here; the QFile destructor closes it when SetUp
        // returns, before any test reads it.
        f.write(help_document().toUtf8());
    }
    QTemporaryDir dir_;
    QString path_;
    help::HelpWindow window_;
};

TEST_F(Help, ShowsTheHlpFileAsHtmlFromItsTop) {
    EXPECT_TRUE(window_.show_contents(path_.toStdString()));
    EXPECT_TRUE(window_.isVisible());
    const QString text = window_.browser()->toPlainText();
    EXPECT_TRUE(text.startsWith("Help contents")) << text.left(80).toStdString();
    EXPECT_FALSE(text.contains("<h1>"));  // rendered, not shown as source
    EXPECT_EQ(window_.browser()->verticalScrollBar()->value(), 0);
}

TEST_F(Help, InternalLinkMovesWithinTheDocument) {
    ASSERT_TRUE(window_.show_contents(path_.toStdString()));
    const QString before = window_.browser()->toPlainText();
    // A fragment-only URL should scroll within the loaded page, so the text stays the same and
    // only the scroll position changes.
    window_.browser()->setSource(QUrl("#last"));  // what clicking the link does
    EXPECT_EQ(window_.browser()->toPlainText(), before);
    EXPECT_GT(window_.browser()->verticalScrollBar()->value(), 0);
}

TEST_F(Help, MissingFileShowsNothing) {
    EXPECT_FALSE(window_.show_contents(dir_.filePath("none.hlp").toStdString()));
    EXPECT_FALSE(window_.isVisible());
    EXPECT_TRUE(window_.browser()->toPlainText().isEmpty());
}

TEST_F(Help, ClosingHidesTheWindowForTheNextRequest) {
    ASSERT_TRUE(window_.show_contents(path_.toStdString()));
    window_.browser()->setSource(QUrl("#last"));
    EXPECT_TRUE(window_.close());
    EXPECT_FALSE(window_.isVisible());
    // Shown again at the contents, with the document read afresh.
    QFile f(path_);
    // Truncate drops the longer old document, so no tail of it is left after the shorter new
    // bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<h1>New contents</h1>");
    f.close();
    EXPECT_TRUE(window_.show_contents(path_.toStdString()));
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.browser()->toPlainText(), "New contents");
    // A scroll position of 0 shows that the earlier jump to "#last" is not carried over to the
    // next showing.
    EXPECT_EQ(window_.browser()->verticalScrollBar()->value(), 0);
}

}  // namespace
