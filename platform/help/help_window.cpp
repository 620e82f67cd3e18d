#include "platform/help/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace help {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
    setWindowTitle(tr("Help"));
    resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // Links inside the document move within it; nothing leaves the program.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
}

bool HelpWindow::show_contents(const std::string& path) {
    const QString file_name = QString::fromStdString(path);
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString html = QString::fromUtf8(file.readAll());

    // setSource would guess the type from the ".hlp" suffix and show plain text; the document is HTML.
    const QFileInfo info(file_name);
    browser_->clearHistory();
    browser_->setSearchPaths({info.absolutePath()});
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    browser_->setHtml(html);
    browser_->verticalScrollBar()->setValue(0);
    show();
    raise();
    activateWindow();
    // Anchors are laid out once the window has its size.
    browser_->scrollToAnchor(QString::fromLatin1(kContentsAnchor));
    return true;
}

}  // namespace help
