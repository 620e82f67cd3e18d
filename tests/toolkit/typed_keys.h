// Keys as the display sends them, with the text each carries, for entries that must tell typing from menu
// keys: a key held with Alt is a menu key and types nothing, whatever text it carries.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <vector>

struct TypedKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;  // what the display says the key types
    bool types;        // whether the entry takes that text
};

inline const std::vector<TypedKey>& typed_keys() {
    static const std::vector<TypedKey> keys = {
        {"Letter", Qt::Key_X, Qt::NoModifier, "x", true},
        {"AltLetter", Qt::Key_O, Qt::AltModifier, "o", false},
        {"AltShiftLetter", Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier, "C", false},
        {"AltDigit", Qt::Key_1, Qt::AltModifier, "1", false},
        {"AltSpace", Qt::Key_Space, Qt::AltModifier, " ", false},
        {"AltEnter", Qt::Key_Return, Qt::AltModifier, "\r", false},
        // AltGr as keyboards send it with Ctrl+Alt: the character it makes types.
        {"AltGrCharacter", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@", true},
        {"ShiftLetter", Qt::Key_Y, Qt::ShiftModifier, "Y", true},
    };
    return keys;
}

// Presses and releases the key on `w`, as the display delivers it.
inline void send_key(QWidget* w, const TypedKey& k) {
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, QString::fromLatin1(k.text));
    QApplication::sendEvent(w, &release);
}

// What typing every key of the table gives.
inline QString text_of_typed_keys() {
    QString text;
    for (const TypedKey& k : typed_keys())
        if (k.types)
            text += QString::fromLatin1(k.text);
    return text;
}
