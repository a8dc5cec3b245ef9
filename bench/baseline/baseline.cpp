// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The floor for start-up and memory: a bare Qt window with the panel's controls at the panel's
// places, and nothing else (no socket, no handlers, no fonts or styles of its own).
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.setFixedSize(407, 189);
    window.move(192, 107);
    auto *group1 = new QGroupBox(QStringLiteral("IP  ESP8266"), &window);
    group1->setGeometry(20, 8, 365, 49);
    (new QLineEdit(QStringLiteral("192.168.4.1"), group1))->setGeometry(28, 16, 193, 21);
    auto *group2 = new QGroupBox(QStringLiteral("COMMAND"), &window);
    group2->setGeometry(20, 80, 365, 93);
    (new QLabel(group2))->setGeometry(13, 56, 3, 16);
    const struct {
        const char *caption;
        int x, y;
    } buttons[] = {{"GET TEMP", 16, 124}, {"RELE1ON", 12, 24}, {"RELE1OFF", 92, 24},
        {"RELE2OFF", 284, 24}, {"RELE2ON", 208, 24}};
    for (const auto &b : buttons)
        (new QPushButton(QString::fromLatin1(b.caption), group2))->setGeometry(b.x, b.y, 69, 25);
    window.show();
    return QApplication::exec();
}
