// Counts the events of one type that reach a widget.
#pragma once

#include <QEvent>
#include <QObject>

class Counter : public QObject {
public:
    Counter(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};
