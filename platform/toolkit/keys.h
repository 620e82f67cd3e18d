// Typed keys of controls that have no key handler of their own (forms, picture boxes), and a watch over
// every key the program receives.
#pragma once

#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace tk {

class Control;

// The character code of a typed key (27 for Esc, 13 for Enter), or 0 for a key that types nothing.
int key_ascii_of(const QKeyEvent* e);

// A key held with Alt is a menu or mnemonic key, never text. Keyboards that send AltGr as Ctrl+Alt still type
// their characters, so a key held with Ctrl too is not one.
bool is_menu_key(const QKeyEvent* e);

// Keeps menu keys away from an entry the toolkit does not make itself (the input box's).
void keep_menu_keys_out(QWidget* entry);

// Runs `handler` for every key typed while `control` (or, for a form, any of its controls that leaves the
// key unhandled) has the keyboard. A handler that sets the code to 0 swallows the key.
void watch_key_press(Control& control, std::function<void(int& key_ascii)> handler);

// While it lives, sees every key typed anywhere in the program before its window does.
class AppKeyWatch {
public:
    explicit AppKeyWatch(std::function<void(int& key_ascii)> handler);
    ~AppKeyWatch();
    AppKeyWatch(const AppKeyWatch&) = delete;
    AppKeyWatch& operator=(const AppKeyWatch&) = delete;

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace tk
