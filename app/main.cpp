#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareProcess();
    QApplication application(argc, argv);
    return RunApplication();
}
