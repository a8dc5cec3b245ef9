#include "accessibility/liveregion.h"

#include <QAccessible>
#include <QWidget>

void MakeLiveRegion(QWidget *) { }

void AnnounceLiveRegion(QWidget *widget)
{
    // Orca speaks a notification when it shows, whatever has the focus; Qt 6.4 has no event that
    // just asks for something to be spoken. The widget stays on screen meanwhile.
    QAccessibleEvent shown(widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
