// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareProcess();
    QApplication application(argc, argv);
    return RunApplication();
}
