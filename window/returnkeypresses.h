#pragma once

#include <QObject>

class QAbstractButton;

// Return and the keypad's Enter press a focused command button, as Space does: what users of
// such panels reach for. Qt gives buttons outside a dialog only Space.
class ReturnKeyPresses : public QObject {
    Q_OBJECT

public:
    explicit ReturnKeyPresses(QObject *parent = nullptr);

    void watch(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
