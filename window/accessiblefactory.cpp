#include "window/accessiblefactory.h"

#include "window/addressfieldaccessible.h"
#include "window/replylabel.h"
#include "window/replylabelaccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>

QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ReplyLabel"))
        return new ReplyLabelAccessible(qobject_cast<ReplyLabel *>(object));
    if (className == QLatin1String("QLineEdit"))
        return new AddressFieldAccessible(qobject_cast<QLineEdit *>(object));
    if (className == QLatin1String("TForm1") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}
