// The help window: one window, reused for every request; closing it only hides it.
#pragma once

#include "platform/help/help.h"

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace help {

class HelpWindow final : public QWidget, public Help {
    Q_OBJECT
public:
    // The window stays a top-level window; `owner` only keeps it above the program's window.
    explicit HelpWindow(QWidget* owner = nullptr);

    // Reads the document again on every call (it may have been replaced) and shows it from its top,
    // or at the anchor "contents" when the document has one.
    bool show_contents(const std::string& path) override;

    QTextBrowser* browser() const { return browser_; }

    static constexpr const char* kContentsAnchor = "contents";

private:
    QTextBrowser* browser_;
};

}  // namespace help
