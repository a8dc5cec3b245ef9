#include "accessibility/accessiblefactory.h"

#include "accessibility/lineeditaccessible.h"
#include "accessibility/replylabelaccessible.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>

QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ReplyLabel"))
        return new ReplyLabelAccessible(qobject_cast<QLabel *>(object));
    // A spin box's own line edit is left to the spin box, as Qt does.
    if (className == QLatin1String("QLineEdit")
        && object->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return new LineEditAccessible(qobject_cast<QLineEdit *>(object));
    if (className == QLatin1String("TForm1") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}
