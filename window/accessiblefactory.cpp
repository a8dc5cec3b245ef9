// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/accessiblefactory.h"

#include "accessibility/lineeditaccessible.h"
#include "accessibility/replylabelaccessible.h"
#include "window/replylabel.h"
#include "window/unit1.h"

#include <QAccessibleWidget>
#include <QLineEdit>

QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    if (auto *label = qobject_cast<ReplyLabel *>(object))
        return new ReplyLabelAccessible(label);
    // A spin box's own line edit is left to the spin box, as Qt does.
    if (className == QLatin1String("QLineEdit")
        && object->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return new LineEditAccessible(qobject_cast<QLineEdit *>(object));
    if (auto *form = qobject_cast<TForm1 *>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}
